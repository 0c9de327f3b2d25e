#pragma once

#include "core/threads/CallQueue.h"
#include "core/threads/ConcurrentState.h"
#include "engine/parameters/VelmoraParameterIndex.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Halvorn
{
/** Merges the change gestures of the editor's controls and of the learnt MIDI controllers
    into one begin and one end per parameter as the host sees them.

    Every gesture open on a parameter is counted; the host hears the begin when the count
    leaves 0 and the end when it returns to 0. A controller mapping has no natural end, so
    its gesture ends by itself half a second after the last mapped change. The counts and
    timers change only on the "Audio" queue's thread; other threads post there. */
class AutomationManager
{
public:
    /** Told of the gestures the host is to hear. A processor that implements it decides how
        the host is told; any other processor has its parameter objects tell the host. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** A gesture begins on a host parameter. */
        virtual void hostGestureBegan (int index) = 0;

        /** The gesture on a host parameter ends. */
        virtual void hostGestureEnded (int index) = 0;
    };

    /** The counts and auto-end timers of every parameter. */
    struct State
    {
        int gestureCount[kNumParameters] = {};   /**< Gestures open on each parameter. */
        int autoEndSamples[kNumParameters] = {}; /**< Samples until the auto-ending gesture ends; 0 = none. */
    };

    /** How long an auto-ending gesture stays open after its last change, in milliseconds. */
    static constexpr int kAutoEndMilliseconds = 500;

    /** Builds the manager for numParameters parameters (at most 122), bound to queue. */
    AutomationManager (int numParameters, vf::CallQueue& queue);

    virtual ~AutomationManager();

    /** Ends the auto-ending gestures whose time runs out within this block; called by the
        audio block on the audio thread before the controller mapping. */
    virtual void process (juce::AudioProcessor* processor, int numSamples);

    /** Begins a gesture on index: at once on the bound queue's thread, otherwise posted there.
        With autoEnd the gesture ends by itself; a running one is re-armed, not counted again.
        Without, it is the editor's, which holds at most one per parameter: a begin while one
        is open changes nothing, so a gesture whose end never came is closed by the next end. */
    virtual void beginParameterChangeGesture (juce::AudioProcessor* processor, int index, bool autoEnd);

    /** Ends the editor's gesture on index, if one is open: at once on the bound queue's
        thread, otherwise posted there. */
    virtual void endParameterChangeGesture (juce::AudioProcessor* processor, int index);

    /** Ends every open gesture: at once on the bound queue's thread, otherwise posted there. */
    virtual void endAllParameterChangeGestures (juce::AudioProcessor* processor);

    /** Counts a gesture on index and tells the host when it is the first one; an editor
        gesture is counted only when the editor has none open on index. */
    virtual void beginParameterChangeGestureInternal (juce::AudioProcessor* processor, int index, bool autoEnd);

    /** Ends the editor's gesture on index, when it has one open, and tells the host when it
        was the last gesture. */
    virtual void endParameterChangeGestureInternal (juce::AudioProcessor* processor, int index);

    /** The end of one gesture with the write access already held. An end without an open
        gesture is ignored, so the count never goes below 0. */
    virtual void endParameterChangeGestureInternalWithAccess (juce::AudioProcessor* processor, int index,
                                                              vf::ConcurrentState<State>::WriteAccess& access);

    /** Tells the host of the end of every open gesture and clears every count and timer. */
    virtual void endAllParameterChangeGesturesInternal (juce::AudioProcessor* processor);

    /** The number of gestures open on index (0 outside the range). */
    int getGestureCount (int index) const;

    /** Samples until the auto-ending gesture on index ends; 0 when none runs. */
    int getAutoEndSamples (int index) const;

private:
    bool isValidIndex (int index) const noexcept
    {
        return index >= 0 && index < numParameters;
    }

    static bool hasEditorGesture (const State& counts, int index) noexcept;
    static void tellHost (juce::AudioProcessor* processor, int index, bool begins);

    const int numParameters;
    vf::ConcurrentState<State> state;
    vf::CallQueue& queue;

    JUCE_DECLARE_NON_COPYABLE (AutomationManager)
};

}
