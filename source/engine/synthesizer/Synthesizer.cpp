#include "engine/synthesizer/Synthesizer.h"

#include <algorithm>

namespace
{
/** Room on the held-note stack, reserved up front. A stream of note-ons without their
    note-offs cannot grow the stack past it: the oldest entry gives way, so the audio
    thread never allocates. */
constexpr size_t kHeldNotesReserve = 256;

/** Controller numbers with a meaning of their own. */
constexpr int kSustainPedalController = 64;
constexpr int kSostenutoPedalController = 66;
constexpr int kSoftPedalController = 67;
constexpr int kAllSoundOffController = 120;
constexpr int kAllNotesOffController = 123;

/** A pedal controller value at or above this counts as pedal down. */
constexpr int kPedalDownThreshold = 64;

/** Velocity passed when a voice returns to a key that is still held. */
constexpr float kReturnToHeldNoteVelocity = 100.0f;

/** Scales a 7-bit MIDI velocity to 0..1. */
constexpr float kVelocityScale = 1.0f / 127.0f;
}

Synthesizer::Synthesizer()
{
    std::fill (std::begin (lastPitchWheel), std::end (lastPitchWheel), kPitchWheelCentre);
    heldNotes.reserve (kHeldNotesReserve);
}

Synthesizer::~Synthesizer() = default;

int Synthesizer::lastPitchWheelFor (int channel) const noexcept
{
    // The dispatch only passes channels 1 to 16; anything else reads a centred wheel rather
    // than memory outside the table.
    jassert (channel >= 1 && channel <= kNumMidiChannels);

    if (channel < 1 || channel > kNumMidiChannels)
        return kPitchWheelCentre;

    return lastPitchWheel[channel - 1];
}

void Synthesizer::noteOn (int channel, int note, float velocity)
{
    const juce::ScopedLock sl (lock);

    const int pitchWheel = lastPitchWheelFor (channel);

    for (int i = sounds.size(); --i >= 0;)
    {
        auto* sound = sounds.getUnchecked (i).get();

        if (! (sound->appliesToNote (note) && sound->appliesToChannel (channel)))
            continue;

        if (heldNotes.empty())
        {
            for (int j = voices.size(); --j >= 0;)
            {
                auto* voice = voices.getUnchecked (j);

                if (voice->playingNote == note && voice->isPlayingChannel (channel))
                    voice->stopNote (true);
            }

            if (auto* voice = findFreeVoice (sound, stealNotes))
            {
                if (voice->playingSound != nullptr)
                    voice->stopNote (false);

                voice->startNote (note, velocity, sound, pitchWheel);
                voice->playingNote = note;
                voice->noteOnTime = ++noteOnCounter;
                voice->playingSound = sound;
                voice->keyIsDown = true;
                voice->sostenutoDown = false;
            }
        }
        else
        {
            // Legato: retune whatever sounds, restarting nothing.
            for (int j = voices.size(); --j >= 0;)
            {
                auto* voice = voices.getUnchecked (j);
                voice->updateNote (note, velocity, sound, pitchWheel);
                voice->playingNote = note;
                voice->playingSound = sound;
            }
        }
    }

    if (heldNotes.size() >= kHeldNotesReserve)
        heldNotes.erase (heldNotes.begin());

    heldNotes.push_back (note);
}

void Synthesizer::noteOff (int channel, int note, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);

    const auto firstHeld = std::find (heldNotes.begin(), heldNotes.end(), note);

    if (firstHeld != heldNotes.end())
        heldNotes.erase (firstHeld);

    for (int i = voices.size(); --i >= 0;)
    {
        auto* voice = voices.getUnchecked (i);
        auto* sound = voice->playingSound.get();

        if (sound == nullptr || ! (sound->appliesToNote (note) && sound->appliesToChannel (channel)))
            continue;

        if (heldNotes.empty())
        {
            if (voice->playingNote != note)
                continue;

            voice->keyIsDown = false;

            if (! (sustainDown[channel] || voice->sostenutoDown))
                voice->stopNote (allowTailOff);
        }
        else
        {
            // Back to the most recent key still held, whichever key went up.
            const int mostRecentHeld = heldNotes.back();
            voice->updateNote (mostRecentHeld, kReturnToHeldNoteVelocity, sound, lastPitchWheelFor (channel));
            voice->playingNote = mostRecentHeld;
        }
    }
}

void Synthesizer::allNotesOff (int channel, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);

    heldNotes.clear();

    for (int i = voices.size(); --i >= 0;)
    {
        auto* voice = voices.getUnchecked (i);

        if (channel <= 0 || voice->isPlayingChannel (channel))
            voice->stopNote (allowTailOff);
    }

    sustainDown.clear();
}

void Synthesizer::handlePitchWheel (int channel, int value)
{
    const juce::ScopedLock sl (lock);

    for (int i = voices.size(); --i >= 0;)
    {
        auto* voice = voices.getUnchecked (i);

        if (channel <= 0 || voice->isPlayingChannel (channel))
            voice->pitchWheelMoved (value);
    }
}

void Synthesizer::handleController (int channel, int controller, int value)
{
    switch (controller)
    {
        case kSustainPedalController:
            handleSustainPedal (channel, value >= kPedalDownThreshold);
            break;
        case kSostenutoPedalController:
            handleSostenutoPedal (channel, value >= kPedalDownThreshold);
            break;
        case kSoftPedalController:
            handleSoftPedal (channel, value >= kPedalDownThreshold);
            break;
        default:
            break;
    }

    const juce::ScopedLock sl (lock);

    for (int i = voices.size(); --i >= 0;)
    {
        auto* voice = voices.getUnchecked (i);

        if (channel <= 0 || voice->isPlayingChannel (channel))
            voice->controllerMoved (controller, value);
    }
}

void Synthesizer::handleSustainPedal (int channel, bool down)
{
    const juce::ScopedLock sl (lock);

    if (down)
    {
        sustainDown.setBit (channel);
        return;
    }

    for (int i = voices.size(); --i >= 0;)
    {
        auto* voice = voices.getUnchecked (i);

        if (voice->isPlayingChannel (channel) && ! voice->keyIsDown)
            voice->stopNote (true);
    }

    sustainDown.clearBit (channel);
}

void Synthesizer::handleSostenutoPedal (int channel, bool down)
{
    const juce::ScopedLock sl (lock);

    for (int i = voices.size(); --i >= 0;)
    {
        auto* voice = voices.getUnchecked (i);

        if (! voice->isPlayingChannel (channel))
            continue;

        // Lifting the pedal leaves the flag set; the voice's next fresh note clears it.
        if (down)
            voice->sostenutoDown = true;
        else if (voice->sostenutoDown)
            voice->stopNote (true);
    }
}

void Synthesizer::handleSoftPedal (int, bool)
{
    const juce::ScopedLock sl (lock);
}

SynthesizerVoice* Synthesizer::findFreeVoice (SynthesizerSound* sound, bool steal) const
{
    const juce::ScopedLock sl (lock);

    for (int i = voices.size(); --i >= 0;)
    {
        auto* voice = voices.getUnchecked (i);

        if (voice->playingNote < 0 && voice->canPlaySound (sound))
            return voice;
    }

    if (! steal)
        return nullptr;

    // The oldest start wins; of equally old ones, the highest index.
    SynthesizerVoice* oldest = nullptr;

    for (int i = voices.size(); --i >= 0;)
    {
        auto* voice = voices.getUnchecked (i);

        if (voice->canPlaySound (sound) && (oldest == nullptr || voice->noteOnTime < oldest->noteOnTime))
            oldest = voice;
    }

    return oldest;
}

void Synthesizer::addVoice (SynthesizerVoice* newVoice)
{
    const juce::ScopedLock sl (lock);
    voices.add (newVoice);
}

void Synthesizer::addSound (SynthesizerSound* newSound)
{
    const juce::ScopedLock sl (lock);
    sounds.add (newSound);
}

void Synthesizer::setSampleRate (double newRate)
{
    if (newRate == sampleRate)
        return;

    const juce::ScopedLock sl (lock);

    allNotesOff (0, false);
    sampleRate = newRate;

    for (int i = voices.size(); --i >= 0;)
        voices.getUnchecked (i)->sampleRate = newRate;
}

void Synthesizer::renderNextBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midiData, int startSample, int numSamples)
{
    renderWithEvents (output, midiData, startSample, numSamples, true);
}

void Synthesizer::renderPartOfBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midiData, int startSample, int numSamples)
{
    renderWithEvents (output, midiData, startSample, numSamples, false);
}

void Synthesizer::renderWithEvents (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midiData, int startSample, int numSamples, bool endsTheBlock)
{
    const juce::ScopedLock sl (lock);

    jassert (numSamples >= 0);
    numSamples = std::max (numSamples, 0);

    // An event at or after the block's end would otherwise wait for a block that never sees it
    // (a lost note-off leaves a note stuck), so it is dispatched at the last sample instead,
    // after the events genuinely there. An empty block renders nothing but still dispatches.
    // A part with more of the block after it leaves those events to the later parts.
    const int lastSample = startSample + numSamples - 1;
    const int end = startSample + numSamples;

    for (auto it = midiData.findNextSamplePosition (startSample); it != midiData.cend(); ++it)
    {
        const auto event = *it;

        if (! endsTheBlock && event.samplePosition >= end)
            break;

        const int position = numSamples > 0 ? std::min (event.samplePosition, lastSample) : startSample;
        const int pieceLength = position - startSample;

        if (pieceLength > 0)
        {
            renderVoices (output, startSample, pieceLength);
            startSample += pieceLength;
            numSamples -= pieceLength;
        }

        dispatch (event);
    }

    if (numSamples > 0)
        renderVoices (output, startSample, numSamples);
}

void Synthesizer::renderVoices (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    for (int i = voices.size(); --i >= 0;)
        voices.getUnchecked (i)->renderNextBlock (output, startSample, numSamples);
}

void Synthesizer::dispatch (const juce::MidiMessageMetadata& event)
{
    // Raw bytes rather than a juce::MidiMessage, which could allocate for long system messages.
    // Every message acted on has two data bytes; one cut short is ignored like any unknown one.
    if (event.numBytes < 3)
        return;

    const int status = event.data[0];
    const int channel = (status & 0x0f) + 1;
    const int data1 = event.data[1];
    const int data2 = event.data[2];

    // A data byte with its top bit set is a status byte: the message was cut short by
    // another, and its values (note 255, velocity 2.0) mean nothing.
    if (((data1 | data2) & 0x80) != 0)
        return;

    switch (status & 0xf0)
    {
        case 0x90:
            if (data2 > 0)
                noteOn (channel, data1, (float) data2 * kVelocityScale);
            else
                noteOff (channel, data1, true);
            break;

        case 0x80:
            noteOff (channel, data1, true);
            break;

        case 0xb0:
            if (data1 == kAllNotesOffController || data1 == kAllSoundOffController)
                allNotesOff (channel, true);
            else
                handleController (channel, data1, data2);
            break;

        case 0xe0:
        {
            // 14-bit position, least significant 7 bits first.
            const int value = data1 + 128 * data2;
            lastPitchWheel[channel - 1] = value;
            handlePitchWheel (channel, value);
            break;
        }

        default:
            break;
    }
}

int Synthesizer::getNumVoices() const
{
    const juce::ScopedLock sl (lock);
    return voices.size();
}

SynthesizerVoice* Synthesizer::getVoice (int index) const
{
    const juce::ScopedLock sl (lock);
    return voices[index];
}

int Synthesizer::getNumSounds() const
{
    const juce::ScopedLock sl (lock);
    return sounds.size();
}

SynthesizerSound* Synthesizer::getSound (int index) const
{
    const juce::ScopedLock sl (lock);
    return sounds[index].get();
}

double Synthesizer::getSampleRate() const
{
    const juce::ScopedLock sl (lock);
    return sampleRate;
}
