#pragma once

#include <juce_core/juce_core.h>

/** A kind of sound a voice can play; the synthesizer shares its sounds with the voices
    that play them through counted references. */
class SynthesizerSound : public juce::ReferenceCountedObject
{
public:
    /** A counted reference to a sound. */
    using Ptr = juce::ReferenceCountedObjectPtr<SynthesizerSound>;

    /** Sounds are deleted when their last reference goes. */
    ~SynthesizerSound() override = default;

    /** True if this sound should be played for the given MIDI note number. */
    virtual bool appliesToNote (int note) = 0;

    /** True if this sound should be played on the given MIDI channel (1 to 16). */
    virtual bool appliesToChannel (int channel) = 0;
};
