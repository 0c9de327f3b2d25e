#pragma once

#include <juce_events/juce_events.h>

namespace Halvorn
{
class VelmoraAudioProcessor;

/** Keeps the window's requests moving while the host runs no blocks (a standalone without
    a working audio device, a stopped or suspended host).

    After each request the window posts to "Audio" it looks every few milliseconds whether
    the request has run. Once the host has run no block for the processor's idle time, the
    processor runs the waiting requests on the message thread, shut out from blocks, so the
    window always shows what the plug-in will play. While blocks run it only watches them
    take the request. Message thread only. */
class IdleRequestRunner : private juce::Timer
{
public:
    /** How often a request that has not run yet is looked at, in milliseconds. */
    static constexpr int checkMilliseconds = 20;

    /** Runs the requests of processor, which outlives the runner. */
    explicit IdleRequestRunner (VelmoraAudioProcessor& processor);
    ~IdleRequestRunner() override;

    /** A request has been posted, or is about to be within this message. */
    void requestPosted();

private:
    void timerCallback() override;

    VelmoraAudioProcessor& processor;
    // The drain count at which every request posted so far has surely run.
    juce::uint64 drainsWhenRun = 0;

    JUCE_DECLARE_NON_COPYABLE (IdleRequestRunner)
};

}
