#include "core/processor/FloatingPointModeGuard.h"
#include "core/processor/VelmoraAudioProcessor.h"
#include "engine/voice/VelmoraVoice.h"

#include <cmath>

namespace Halvorn
{
void VelmoraAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const FloatingPointModeGuard floatingPointMode;

    // Requests are being run for a stopped host right now; this block must not touch the
    // state meanwhile, nor wait.
    std::unique_lock<std::mutex> exclusion (blockExclusion, std::try_to_lock);

    if (! exclusion.owns_lock())
    {
        buffer.clear();
        return;
    }

    lastBlockStartMillis.store (juce::Time::getMillisecondCounter());

    // Everything other threads asked for since the last block takes effect here.
    audioQueue.synchronize();
    ++requestDrains;

    followHostTempo();

    const int numSamples = buffer.getNumSamples();
    automationManager.process (this, numSamples);

    auto& controllerMap = state.getMidiControl();
    midiProcessor.process (midiMessages, numSamples, juce::AudioProcessor::getSampleRate(), controllerMap, automationManager, *this);

    // The voice writes output channels 0 and 1; a host that offers fewer gets silence.
    if (buffer.getNumChannels() < 2)
    {
        buffer.clear();
        return;
    }

    renderAndFade (buffer, midiMessages);
}

void VelmoraAudioProcessor::renderAndFade (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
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

void VelmoraAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // With no inputs, whatever the host's buffer holds is not ours to pass on. Requests stay
    // queued until the host processes again.
    buffer.clear();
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

    if (tempo == bpm)
        return;

    tempo = std::isnan (bpm) ? kMinTempo : juce::jlimit (kMinTempo, kMaxTempo, bpm);

    if (auto* voice = synthesizer.getCurrentVoice())
        voice->tempoChanged ((float) tempo);
}

}
