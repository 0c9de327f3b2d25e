/*
 * Turns incoming MIDI events into parameter moves, or, while a learn is pending, uses them to
 * choose the source that will drive a parameter. Each block enters through process, which takes
 * the lock and picks one of the two paths by whether parameter is -1. Both paths decode events
 * with readSource, so what can be learnt is exactly what can be mapped. A settled learn writes its
 * assignment into the controller map passed in and returns to idle, and later blocks read that
 * map.
 */
#include "core/processor/MidiProcessor.h"

#include "core/processor/AutomationManager.h"
#include "core/processor/VelmoraAudioProcessor.h"

#include <algorithm>
#include <limits>

namespace Halvorn
{
namespace
{
// Status nibbles of the events a source can send.
constexpr int kPolyAftertouchStatus = 0xA;
constexpr int kControllerStatus = 0xB;
constexpr int kChannelPressureStatus = 0xD;
constexpr int kPitchWheelStatus = 0xE;

// Full scale of a 7-bit data byte and of the 14-bit pitch wheel.
constexpr float kDataByteFullScale = 127.0f;
constexpr float kPitchWheelFullScale = 16383.0f;
}

MidiProcessor::MidiProcessor (vf::CallQueue& queueToUse)
    : queue (queueToUse)
{
}

// On false, source and value keep what the caller put there, so the result must be tested before
// either is used.
bool MidiProcessor::readSource (const juce::uint8* data, int numBytes, int& source, float& value) noexcept
{
    if (data == nullptr || numBytes < 2)
        return false;

    // The shift drops the channel nibble: 0xB0 and 0xB5 both give 0xB.
    const int status = data[0] >> 4;
    const bool hasSecondDataByte = numBytes >= 3;

    switch (status)
    {
        case kControllerStatus:
            if (! hasSecondDataByte)
                return false;
            // The mask keeps the number within 0..127, clear of the sources above it and valid as
            // an index into eventCounts.
            source = data[1] & 0x7f;
            value = (float) (data[2] & 0x7f) / kDataByteFullScale;
            return true;

        case kPitchWheelStatus:
            if (! hasSecondDataByte)
                return false;
            source = MidiControl::kPitchWheelSource;
            // The first data byte holds the low seven bits: bytes 0x00, 0x40 give 64 * 128 + 0 =
            // 8192, about 0.5 of full scale.
            value = (float) ((data[2] & 0x7f) * 128 + (data[1] & 0x7f)) / kPitchWheelFullScale;
            return true;

        case kPolyAftertouchStatus:
            if (! hasSecondDataByte)
                return false;
            source = MidiControl::kPolyAftertouchSource;
            value = (float) (data[2] & 0x7f) / kDataByteFullScale;
            return true;

        case kChannelPressureStatus:
            // This message has a single data byte, so the two bytes checked at the top are enough.
            source = MidiControl::kChannelPressureSource;
            value = (float) (data[1] & 0x7f) / kDataByteFullScale;
            return true;

        default:
            return false;
    }
}

void MidiProcessor::learn (int parameterToLearn, float newMin, float newMax, int newTimeoutMs)
{
    if (queue.isAssociatedWithCurrentThread())
        learnInternal (parameterToLearn, newMin, newMax, newTimeoutMs);
    else
        queue.call (&MidiProcessor::learnInternal, this, parameterToLearn, newMin, newMax, newTimeoutMs);
}

void MidiProcessor::learnInternal (int parameterToLearn, float newMin, float newMax, int newTimeoutMs)
{
    // All learn fields change under one write lock, so a block never sees a new parameter with the
    // old range or counts.
    const vf::ReadWriteMutex::ScopedWriteLock write (lock);
    parameter = parameterToLearn;
    min = newMin;
    max = newMax;
    timeoutMs = newTimeoutMs;
    std::fill (std::begin (eventCounts), std::end (eventCounts), 0);
}

int MidiProcessor::getLearnParameter() const
{
    const vf::ReadWriteMutex::ScopedReadLock read (lock);
    return parameter;
}

int MidiProcessor::getLearnTimeout() const
{
    const vf::ReadWriteMutex::ScopedReadLock read (lock);
    return timeoutMs;
}

void MidiProcessor::process (const juce::MidiBuffer& midiMessages, int numSamples, double sampleRate, MidiControl& controllerMap,
                             AutomationManager& automationManager, VelmoraAudioProcessor& processor)
{
    // A write lock, because learning changes the counts, the time left and the parameter;
    // learnFrom and finishLearn rely on it and take none themselves.
    const vf::ReadWriteMutex::ScopedWriteLock write (lock);

    if (parameter != -1)
        learnFrom (midiMessages, numSamples, sampleRate, controllerMap);
    else
        map (midiMessages, controllerMap, automationManager, processor);
}

void MidiProcessor::learnFrom (const juce::MidiBuffer& midiMessages, int numSamples, double sampleRate, MidiControl& controllerMap)
{
    if (timeoutMs <= 0)
    {
        parameter = -1;
        return;
    }

    // Below 1 Hz (no rate yet, before the host prepared the processor) the time stands still
    // rather than dividing by zero.
    const auto wholeRate = sampleRate >= 1.0 && sampleRate < 1.0e9 ? (juce::int64) sampleRate : 0;

    // 512 samples at 48000 Hz take off 512 * 1000 / 48000 = 10 ms. The 64-bit product cannot
    // overflow, and the cap makes the cast to int fit.
    if (wholeRate > 0)
        timeoutMs -= (int) juce::jmin ((juce::int64) std::numeric_limits<int>::max(),
                                       (juce::int64) juce::jmax (0, numSamples) * 1000 / wholeRate);

    for (const auto event : midiMessages)
    {
        int source = 0;
        float value = 0.0f;

        if (! readSource (event.data, event.numBytes, source, value))
            continue;

        ++eventCounts[source];

        int best = 0;

        // The strict comparison lets the lowest source number win a tie.
        for (int candidate = 1; candidate < MidiControl::kNumSources; ++candidate)
            if (eventCounts[candidate] > eventCounts[best])
                best = candidate;

        // Tested after each event, so the rest of the block is neither counted nor mapped once a
        // source has won.
        if (eventCounts[best] >= kEventsToLearn || (eventCounts[best] > 0 && timeoutMs <= 0))
        {
            finishLearn (best, controllerMap);
            return;
        }
    }
}

void MidiProcessor::finishLearn (int source, MidiControl& controllerMap)
{
    // The assignment must come before the reset, which overwrites the parameter it needs.
    controllerMap.assign (source, parameter, min, max);
    parameter = -1;
}

void MidiProcessor::map (const juce::MidiBuffer& midiMessages, MidiControl& controllerMap, AutomationManager& automationManager,
                         VelmoraAudioProcessor& processor)
{
    for (const auto event : midiMessages)
    {
        int source = 0;
        float value = 0.0f;

        if (! readSource (event.data, event.numBytes, source, value))
            continue;

        const auto assignments = controllerMap.getAssignments (source);

        for (int i = 0; i < assignments.count; ++i)
        {
            const auto& assignment = assignments.items[i];
            // A min above max reverses the control: with min 1 and max 0, a value of 0.25 gives
            // 0.75.
            const float mapped = (assignment.max - assignment.min) * value + assignment.min;

            // The gesture opens before the value changes, so that the move falls inside it.
            automationManager.beginParameterChangeGesture (&processor, assignment.parameter, true);
            processor.setParameter (assignment.parameter, mapped);
            // Hosts record a mapped move only when they are told its value.
            processor.sendParamChangeMessageToListeners (assignment.parameter, mapped);
        }
    }
}

}
