/*
 * Counts the gestures open on each parameter, so that the host hears one begin and one end however
 * many overlap. The public begin and end calls run their Internal counterpart at once on the
 * queue's thread and otherwise send it through the queue; process is called directly and counts
 * down the auto-end timers. Counts and timers share one State, changed under its write access, and
 * a running timer marks one counted gesture as the controllers', which tells it apart from the
 * editor's.
 */
#include "core/processor/AutomationManager.h"

namespace Halvorn
{
// The limit keeps every index below numParameters inside State's arrays: a request for 130
// parameters is held to 122.
AutomationManager::AutomationManager (int numParametersToUse, vf::CallQueue& queueToUse)
    : numParameters (juce::jlimit (0, (int) kNumParameters, numParametersToUse))
    , queue (queueToUse)
{
}

AutomationManager::~AutomationManager() = default;

void AutomationManager::tellHost (juce::AudioProcessor* processor, int index, bool begins)
{
    if (processor == nullptr)
        return;

    // The cast finds out at run time whether this processor also implements Host; if so, the
    // return below keeps the gesture from being reported by both routes.
    if (auto* host = dynamic_cast<Host*> (processor))
    {
        if (begins)
            host->hostGestureBegan (index);
        else
            host->hostGestureEnded (index);

        return;
    }

    if (auto* parameter = processor->getParameters()[index])
    {
        if (begins)
            parameter->beginChangeGesture();
        else
            parameter->endChangeGesture();
    }
}

void AutomationManager::process (juce::AudioProcessor* processor, int numSamples)
{
    if (numSamples <= 0)
        return;

    vf::ConcurrentState<State>::WriteAccess access (state);

    for (int index = 0; index < numParameters; ++index)
    {
        int& timer = access->autoEndSamples[index];

        if (timer <= 0)
            continue;

        // A timer of 22050 in blocks of 512 stands at 34 after 43 blocks, so the next block ends
        // the gesture at its start, not 34 samples in.
        if (timer <= numSamples)
        {
            endParameterChangeGestureInternalWithAccess (processor, index, access);
            timer = 0;
        }
        else
        {
            timer -= numSamples;
        }
    }
}

void AutomationManager::beginParameterChangeGesture (juce::AudioProcessor* processor, int index, bool autoEnd)
{
    if (queue.isAssociatedWithCurrentThread())
        beginParameterChangeGestureInternal (processor, index, autoEnd);
    else
        queue.call (&AutomationManager::beginParameterChangeGestureInternal, this, processor, index, autoEnd);
}

void AutomationManager::endParameterChangeGesture (juce::AudioProcessor* processor, int index)
{
    if (queue.isAssociatedWithCurrentThread())
        endParameterChangeGestureInternal (processor, index);
    else
        queue.call (&AutomationManager::endParameterChangeGestureInternal, this, processor, index);
}

void AutomationManager::endAllParameterChangeGestures (juce::AudioProcessor* processor)
{
    if (queue.isAssociatedWithCurrentThread())
        endAllParameterChangeGesturesInternal (processor);
    else
        queue.call (&AutomationManager::endAllParameterChangeGesturesInternal, this, processor);
}

// With a timer running, a count of 1 gives false and 2 gives true; without one, a count of 1 is
// enough.
bool AutomationManager::hasEditorGesture (const State& counts, int index) noexcept
{
    // A running timer stands for the one gesture of the mapped controllers; the rest are the editor's.
    return counts.gestureCount[index] > (counts.autoEndSamples[index] > 0 ? 1 : 0);
}

void AutomationManager::beginParameterChangeGestureInternal (juce::AudioProcessor* processor, int index, bool autoEnd)
{
    if (! isValidIndex (index))
        return;

    vf::ConcurrentState<State>::WriteAccess access (state);

    // The editor holds one gesture on a parameter at a time: a begin while its gesture is
    // open means that the end of that one never came, and the host keeps the one it has.
    if (! autoEnd && hasEditorGesture (*access, index))
        return;

    // Tested before the count is raised, so the host hears a begin only on the step from 0 to 1.
    if (access->gestureCount[index] == 0)
        tellHost (processor, index, true);

    if (autoEnd)
    {
        // A running timer means this gesture is already counted, so only its time is renewed:
        // 24000 samples at 48000 Hz.
        if (access->autoEndSamples[index] <= 0)
            ++access->gestureCount[index];

        const auto rate = processor != nullptr ? (juce::int64) processor->getSampleRate() : 0;
        access->autoEndSamples[index] = (int) (rate * kAutoEndMilliseconds / 1000);
    }
    else
    {
        ++access->gestureCount[index];
    }
}

void AutomationManager::endParameterChangeGestureInternal (juce::AudioProcessor* processor, int index)
{
    if (! isValidIndex (index))
        return;

    vf::ConcurrentState<State>::WriteAccess access (state);

    // Only an editor gesture ends here; the mapped controllers' one ends by itself.
    if (hasEditorGesture (*access, index))
        endParameterChangeGestureInternalWithAccess (processor, index, access);
}

void AutomationManager::endParameterChangeGestureInternalWithAccess (juce::AudioProcessor* processor, int index,
                                                                     vf::ConcurrentState<State>::WriteAccess& access)
{
    if (! isValidIndex (index) || access->gestureCount[index] <= 0)
        return;

    // Going from 2 to 1 tells the host nothing, because another gesture still holds the parameter.
    if (--access->gestureCount[index] == 0)
        tellHost (processor, index, false);
}

void AutomationManager::endAllParameterChangeGesturesInternal (juce::AudioProcessor* processor)
{
    vf::ConcurrentState<State>::WriteAccess access (state);

    for (int index = 0; index < numParameters; ++index)
    {
        // One end, however many gestures were counted, matches the single begin the host heard.
        if (access->gestureCount[index] > 0)
            tellHost (processor, index, false);

        access->gestureCount[index] = 0;
        // A timer left running here would later end a gesture the editor opens afterwards.
        access->autoEndSamples[index] = 0;
    }
}

int AutomationManager::getGestureCount (int index) const
{
    if (! isValidIndex (index))
        return 0;

    vf::ConcurrentState<State>::ReadAccess access (state);
    return access->gestureCount[index];
}

int AutomationManager::getAutoEndSamples (int index) const
{
    if (! isValidIndex (index))
        return 0;

    vf::ConcurrentState<State>::ReadAccess access (state);
    return access->autoEndSamples[index];
}

}
