#include "core/processor/FloatingPointModeGuard.h"
#include "core/processor/VelmoraAudioProcessor.h"
#include "engine/voice/VelmoraVoice.h"

#include <cmath>

namespace Halvorn
{
namespace
{
// A note-on of a MIDI message's raw bytes (a note-on of velocity 0 ends a note).
bool isNoteOn (const juce::MidiMessageMetadata& event) noexcept
{
    return event.numBytes >= 3 && (event.data[0] & 0xf0) == 0x90 && event.data[2] != 0;
}
}

void VelmoraAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const FloatingPointModeGuard floatingPointMode;

    // Requests are being run for a stopped host right now; this block must not touch the
    // state meanwhile, nor wait. Its events go to the next block instead.
    std::unique_lock<std::mutex> exclusion (blockExclusion, std::try_to_lock);

    if (! exclusion.owns_lock())
    {
        buffer.clear();
        holdMidiForNextBlock (midiMessages, true);
        return;
    }

    const int numSamples = buffer.getNumSamples();
    const auto& midi = withHeldMidi (midiMessages);
    startBlock (numSamples);

    auto& controllerMap = state.getMidiControl();
    midiProcessor.process (midi, numSamples, juce::AudioProcessor::getSampleRate(), controllerMap, automationManager, *this);

    // The voice writes output channels 0 and 1; a host that offers fewer gets silence, while
    // the voice plays the block elsewhere.
    if (buffer.getNumChannels() < 2)
    {
        buffer.clear();
        renderAndFade (scratchFor (numSamples), midi);
        return;
    }

    renderAndFade (buffer, midi);
}

void VelmoraAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const FloatingPointModeGuard floatingPointMode;

    // With no inputs, whatever the host's buffer holds is not ours to pass on.
    buffer.clear();

    std::unique_lock<std::mutex> exclusion (blockExclusion, std::try_to_lock);

    if (! exclusion.owns_lock())
    {
        holdMidiForNextBlock (midiMessages, false);
        return;
    }

    // Hosts go on automating a bypassed plug-in: what they and the editor asked for is
    // applied as in any block, so nothing piles up for the block that ends the bypass. A
    // program chosen meanwhile is switched to over silence, so the window's choice holds.
    const int numSamples = buffer.getNumSamples();
    const auto& midi = withHeldMidi (midiMessages);
    startBlock (numSamples);
    state.getProgramChangeManager().process (scratchFor (numSamples));
    endNotesWithoutRendering (buffer, midi);
}

void VelmoraAudioProcessor::startBlock (int numSamples)
{
    lastBlockStartMillis.store (juce::Time::getMillisecondCounter());

    // Everything other threads asked for since the last block takes effect here.
    audioQueue.synchronize();
    ++requestDrains;

    followHostTempo();
    automationManager.process (this, numSamples);
}

void VelmoraAudioProcessor::renderAndFade (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midiMessages)
{
    // During a program switch the block is rendered in parts that end where the fade step
    // announces the program or loads a value, and the voice hears of it before the next part:
    // a switch sounds the same whatever blocks the host renders in.
    auto& programChangeManager = state.getProgramChangeManager();
    const int numSamples = buffer.getNumSamples();

    for (int start = 0;;)
    {
        const int length = programChangeManager.samplesUntilNextLoad (numSamples - start);
        const bool lastPart = start + length >= numSamples;

        {
            const juce::ScopedLock lock (synthesizer.getLock());

            if (lastPart)
                synthesizer.renderNextBlock (buffer, midiMessages, start, length);
            else
                synthesizer.renderPartOfBlock (buffer, midiMessages, start, length);
        }

        programChangeManager.process (buffer, start, length);
        start += length;

        if (lastPart)
            return;

        // The values just loaded reach the voice through "Audio".
        audioQueue.synchronize();
    }
}

juce::AudioBuffer<float>& VelmoraAudioProcessor::scratchFor (int numSamples)
{
    // Sized in prepareToPlay; only a host that breaks its promised block size makes it grow.
    scratchBuffer.setSize (2, numSamples, false, false, true);
    scratchBuffer.clear();
    return scratchBuffer;
}

void VelmoraAudioProcessor::holdMidiForNextBlock (const juce::MidiBuffer& midi, bool withNoteOns)
{
    // At the start of the next block, in the order they came.
    for (const auto event : midi)
        if (withNoteOns || ! isNoteOn (event))
            heldMidi.addEvent (event.data, event.numBytes, 0);
}

const juce::MidiBuffer& VelmoraAudioProcessor::withHeldMidi (const juce::MidiBuffer& midi)
{
    if (heldMidi.isEmpty())
        return midi;

    mergedMidi.clear();
    mergedMidi.addEvents (heldMidi, 0, -1, 0);
    heldMidi.clear();

    for (const auto event : midi)
        mergedMidi.addEvent (event.data, event.numBytes, event.samplePosition);

    return mergedMidi;
}

void VelmoraAudioProcessor::endNotesWithoutRendering (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    // A bypassed instrument starts no note, but a note or pedal released meanwhile must not
    // hang once the bypass ends: every other event reaches the synthesiser, which renders
    // nothing for a block of no samples.
    noteEndingMidi.clear();

    for (const auto event : midi)
        if (! isNoteOn (event))
            noteEndingMidi.addEvent (event.data, event.numBytes, 0);

    if (noteEndingMidi.isEmpty())
        return;

    const juce::ScopedLock lock (synthesizer.getLock());
    synthesizer.renderNextBlock (buffer, noteEndingMidi, 0, 0);
}

bool VelmoraAudioProcessor::runRequestsIfIdle (int idleMilliseconds)
{
    const auto idleFor = [this]
    { return juce::Time::getMillisecondCounter() - lastBlockStartMillis.load(); };

    if (idleFor() < (juce::uint32) juce::jmax (0, idleMilliseconds))
        return false;

    const std::lock_guard<std::mutex> exclusion (blockExclusion);

    // A block may have run while the lock was waited for.
    if (idleFor() < (juce::uint32) juce::jmax (0, idleMilliseconds))
        return false;

    const FloatingPointModeGuard floatingPointMode;
    audioQueue.synchronizeForOwner();
    finishProgramSwitchWithoutBlocks();
    ++requestDrains;
    return true;
}

void VelmoraAudioProcessor::finishProgramSwitchWithoutBlocks()
{
    auto& programChange = state.getProgramChangeManager();

    // The switch runs its course on silence, one block's worth per drain as in blocks, so
    // the program chosen is announced (while the switch still runs, as the state expects)
    // and loaded after the edits made before it. A second of samples is far more than the
    // longest switch takes (two 15 ms fades and one program parameter every ten samples).
    constexpr int silentBlockSize = 256;
    juce::AudioBuffer<float> silence (2, silentBlockSize);
    const int maxBlocks = (int) std::ceil (programChange.getSampleRate() / (float) silentBlockSize);

    for (int block = 0; block < maxBlocks && programChange.isFading(); ++block)
    {
        audioQueue.queue ([&programChange, &silence]
                          {
                              silence.clear();
                              programChange.process (silence); });
        audioQueue.synchronizeForOwner();
    }
}

void VelmoraAudioProcessor::followHostTempo()
{
    double bpm = kDefaultTempo;

    if (auto* playHead = getPlayHead())
        if (const auto position = playHead->getPosition())
            if (const auto hostBpm = position->getBpm())
                bpm = *hostBpm;

    // Compared once limited: a host tempo outside the limits is the same tempo every block.
    const double limited = std::isnan (bpm) ? kMinTempo : juce::jlimit (kMinTempo, kMaxTempo, bpm);

    if (tempo == limited)
        return;

    tempo = limited;

    if (auto* voice = synthesizer.getCurrentVoice())
        voice->tempoChanged ((float) tempo);
}

}
