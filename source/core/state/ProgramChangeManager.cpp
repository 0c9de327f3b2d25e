#include "core/state/ProgramChangeManager.h"

#include "core/parameters/Parameter.h"
#include "core/state/PluginProcessorState.h"

#include <algorithm>
#include <cmath>

namespace Halvorn
{
namespace
{
constexpr float millisecondsPerSecond = 1000.0f;
}

ProgramChangeManager::ProgramChangeManager (PluginProcessorState& ownerToLoadInto, vf::CallQueue& boundQueue)
    : owner (ownerToLoadInto)
    , queue (boundQueue)
{
}

ProgramChangeManager::~ProgramChangeManager() = default;

float ProgramChangeManager::fadeStep() const noexcept
{
    // One over the number of samples in 15 ms.
    return millisecondsPerSecond / (sampleRate.load() * kFadeMilliseconds);
}

void ProgramChangeManager::setTargetProgram (int newProgram)
{
    if (queue.isAssociatedWithCurrentThread())
        setTargetProgramInternal (newProgram);
    else
        queue.call (&ProgramChangeManager::setTargetProgramInternal, this, newProgram);
}

void ProgramChangeManager::setTargetProgramInternal (int newProgram)
{
    const vf::ReadWriteMutex::ScopedWriteLock write (lock);
    program = newProgram;
    fading = true;
    gainStep = -fadeStep();
    nextParameter = 0;
    ++switchGeneration;
}

void ProgramChangeManager::setCurrentProgramInternal (int newProgram)
{
    const vf::ReadWriteMutex::ScopedWriteLock write (lock);

    if (program == newProgram)
        return;

    program = newProgram;
    fading = false;
    ++switchGeneration;
}

void ProgramChangeManager::addListener (ProgramChangeListener* listener, vf::CallQueue& listenerQueue)
{
    // Registered before the target is read, so that a switch announced meanwhile is heard,
    // if anything twice, never missed. No lock is taken: the audio block never waits for a
    // registration, which allocates.
    listeners.add (listener, listenerQueue);
    const int target = program;

    // Directly and outside any lock, so the listener may start a switch from inside the call.
    if (&listenerQueue == &queue)
        listener->currentProgramChanged (target);
    else
        listeners.queue1 (listener, &ProgramChangeListener::currentProgramChanged, target);
}

void ProgramChangeManager::removeListener (ProgramChangeListener* listener)
{
    listeners.remove (listener);
}

void ProgramChangeManager::setSampleRate (float newSampleRate) noexcept
{
    // A zero, negative or NaN rate would make the fade step infinite or NaN.
    if (std::isfinite (newSampleRate) && newSampleRate > 0.0f)
        sampleRate.store (newSampleRate);
}

int ProgramChangeManager::getTargetProgram() const
{
    return program;
}

bool ProgramChangeManager::isFading() const
{
    return fading;
}

bool ProgramChangeManager::isSwitchingTo (int candidate) const
{
    return fading && program == candidate;
}

bool ProgramChangeManager::announceAndCheckStillSwitching()
{
    // The listeners on "Audio" run at once, together with every call waiting there. Those
    // calls may retarget the switch or end it with a direct selection: announce again
    // until the announced program is still the target, or stop when the switch was ended.
    for (;;)
    {
        const int announced = program;
        const auto generation = switchGeneration;

        listeners.call (&ProgramChangeListener::currentProgramChanged, announced);

        if (! fading)
            return false;

        if (generation == switchGeneration)
            return true;
    }
}

void ProgramChangeManager::loadNextParameter()
{
    const float value = owner.getProgramParameterValue (program, nextParameter);

    if (auto* parameter = owner.getParameterObject (nextParameter))
        parameter->setValue (value);
}

int ProgramChangeManager::samplesUntilNextLoad (int available) const
{
    // The steps of process, followed without changing anything. Only the audio thread changes
    // the progress of a switch, so it is read without the lock.
    if (! fading || available < 1)
        return available;

    if (gainStep < 0.0f)
    {
        // Fading out: the sample whose step takes the gain to 0 announces the program and loads
        // the first value.
        float level = gain;

        for (int s = 1; s <= available; ++s)
        {
            level = level + gainStep;

            if (level <= 0.0f)
                return s;
        }

        return available;
    }

    // Loading: one value on every tenth sample, counted on from the last load.
    if (gainStep == 0.0f && nextParameter < owner.getNumProgramParameters())
        return std::min (available, std::max (1, kSamplesPerParameterLoad + 1 - sampleCounter));

    return available;
}

void ProgramChangeManager::process (juce::AudioBuffer<float>& buffer)
{
    process (buffer, 0, buffer.getNumSamples());
}

void ProgramChangeManager::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Mirrored edits kept while another thread held the tree reach it here at the latest,
    // before any value is loaded from it.
    owner.applyPendingEdits();

    const vf::ReadWriteMutex::ScopedWriteLock write (lock);

    if (! fading)
        return;

    if (numSamples < 1 || buffer.getNumChannels() < 1)
        return;

    float* left = buffer.getWritePointer (0, startSample);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, startSample) : nullptr;

    for (int s = 0; s < numSamples; ++s)
    {
        const float gainSquared = gain * gain;
        left[s] = left[s] * gainSquared;

        if (right != nullptr)
            right[s] = right[s] * gainSquared;

        gain = gain + gainStep;

        if (gain <= 0.0f)
        {
            if (nextParameter == 0)
            {
                if (! announceAndCheckStillSwitching())
                    return;

                gain = 0.0f;
                gainStep = 0.0f;
                sampleCounter = kSamplesPerParameterLoad;
            }

            if (nextParameter >= owner.getNumProgramParameters())
            {
                gainStep = fadeStep();
                gain = gain + gainStep;
                continue;
            }

            if (sampleCounter >= kSamplesPerParameterLoad)
            {
                loadNextParameter();
                ++nextParameter;
                sampleCounter = 0;
            }

            ++sampleCounter;
        }
        else if (gain >= 1.0f)
        {
            fading = false;
            gain = 1.0f;
            return;
        }
    }
}

}
