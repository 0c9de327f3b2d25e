#pragma once

#include "editor/services/ProcessorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Halvorn
{
/** The window's busy phase while a request that replaces the whole bank is on its way:
    the window is disabled and the busy overlay fades in above it.

    The phase ends when the new state reaches the window, or when the processor has run
    the request and nothing came back (a bank it refused). A host that runs no blocks
    (a stopped transport in some hosts) would keep the request waiting, so after a while
    the processor is asked to run it without the audio thread: the window never stays
    disabled. Message thread only. */
class BusyPhase : private juce::Timer
{
public:
    /** How long the phase waits for the host's blocks before the processor runs the
        request without them, in milliseconds. */
    static constexpr int idleWaitMilliseconds = 500;

    /** window is disabled and overlay shown; all of them outlive the phase. */
    BusyPhase (juce::Component& window, juce::Component& overlay, juce::ComponentAnimator& animator, ProcessorServices& processor);
    ~BusyPhase() override;

    /** Disables the window and fades the overlay in over 500 ms. Call it in the same
        message as the request is posted, before or after posting. */
    void enter();

    /** Enables the window, hides the overlay and cancels its fade. */
    void leave();

    /** True between enter and leave. */
    bool isBusy() const noexcept
    {
        return busy;
    }

private:
    void timerCallback() override;

    juce::Component& window;
    juce::Component& overlay;
    juce::ComponentAnimator& animator;
    ProcessorServices& processor;
    bool busy = false;
    // The drain count at which the request has surely run; 0 until the first tick, which
    // comes after the message that posted the request.
    juce::uint64 drainsWhenRun = 0;
    bool requestHasRun = false;
    juce::uint32 enteredAtMillis = 0;

    JUCE_DECLARE_NON_COPYABLE (BusyPhase)
};

}
