#pragma once

#include "core/threads/CallQueue.h"
#include "core/threads/Listeners.h"
#include "engine/parameters/ProgramChangeListener.h"
#include "core/threads/ReadWriteMutex.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace Halvorn
{
class PluginProcessorState;

/** Switches programs without clicks, inside the audio block: the output fades out as the
    square of a straight 15 ms ramp, the new program is announced at the first silent
    sample, its program parameters are loaded one every ten samples while the output stays
    silent, and the output fades back in over 15 ms.

    At 44.1 kHz a switch from rest takes 662 samples of fade-out, 1,201 silent samples and
    661 samples of fade-in. Its progress lives in the manager, so only the number of samples
    counts, never the block size. The switch runs on the "Audio" queue's thread; other
    threads reach it through setTargetProgram, which posts there. */
class ProgramChangeManager
{
public:
    /** Sample rate assumed until the host gives one. */
    static constexpr float kDefaultSampleRate = 44100.0f;
    /** Length of the fade-out and of the fade-in, in milliseconds. */
    static constexpr float kFadeMilliseconds = 15.0f;
    /** Samples between two program parameters loaded during the silent part. */
    static constexpr int kSamplesPerParameterLoad = 10;

    /** Builds a manager at rest on program 0 that loads into owner's parameter objects and
        is bound to queue (the "Audio" queue). */
    ProgramChangeManager (PluginProcessorState& owner, vf::CallQueue& queue);

    virtual ~ProgramChangeManager();

    /** Starts a switch to program: at once on the bound queue's thread, otherwise posted there. */
    void setTargetProgram (int program);

    /** Starts a switch to program, or retargets the one in progress; the fade goes on from
        the level reached, so a switch during another one never jumps. */
    void setTargetProgramInternal (int program);

    /** Records program as current without a fade (a direct selection); when it differs from
        the target, a switch in progress ends at once. */
    void setCurrentProgramInternal (int program);

    /** Registers listener on listenerQueue and tells it alone the target program: directly
        when listenerQueue is the bound queue, otherwise posted to it. Takes no lock the audio
        block uses; a switch announced during the registration may be told twice. */
    void addListener (ProgramChangeListener* listener, vf::CallQueue& listenerQueue);

    /** Drops one registration of listener. */
    void removeListener (ProgramChangeListener* listener);

    /** Stores the host's sample rate; a rate that is not a positive finite number is ignored.
        Called by the processor while no block runs. */
    void setSampleRate (float newSampleRate) noexcept;

    /** The sample rate the fades are timed with. */
    float getSampleRate() const noexcept
    {
        return sampleRate.load();
    }

    /** The program being switched to, or the program recorded last; any thread, no lock. */
    int getTargetProgram() const;

    /** True while a switch is in progress. */
    bool isFading() const;

    /** True while a switch to program is in progress: the state accepts an announcement only
        then, so that a selection made meanwhile is not undone by a stale announcement. */
    bool isSwitchingTo (int program) const;

    /** The fade step: scales channels 0 and 1 during a switch, announces the program at the
        first silent sample and loads the program parameters. Runs on the audio thread after
        rendering; at rest it only takes and releases the lock. */
    virtual void process (juce::AudioBuffer<float>& buffer);

    /** The fade step over numSamples samples of buffer from startSample on. */
    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    /** How many of the next available samples may be rendered before the fade step changes the
        voice's settings: during a switch, the program is announced or a value loaded at the last
        of them, and the samples after it are to be rendered with what that changed. At rest,
        all of them. Audio thread only. */
    int samplesUntilNextLoad (int available) const;

private:
    float fadeStep() const noexcept;
    /** Announces the target to the listeners, again while calls they ran retargeted it;
        false when one of them ended the switch. */
    bool announceAndCheckStillSwitching();
    void loadNextParameter();

    // Changed only on the audio thread, under the lock; atomic so that other threads may read
    // them without taking the lock, which the audio block would then wait for.
    std::atomic<int> program{ 0 };
    float gain = 1.0f;
    float gainStep = 0.0f;
    std::atomic<bool> fading{ false };
    int nextParameter = 0;
    int sampleCounter = 0;
    // Counts targets and direct selections, so the announcement can tell that one arrived
    // while its listeners ran.
    std::uint32_t switchGeneration = 0;
    vf::ReadWriteMutex lock;
    vf::Listeners<ProgramChangeListener> listeners;
    PluginProcessorState& owner;
    vf::CallQueue& queue;
    std::atomic<float> sampleRate{ kDefaultSampleRate };

    JUCE_DECLARE_NON_COPYABLE (ProgramChangeManager)
};

}
