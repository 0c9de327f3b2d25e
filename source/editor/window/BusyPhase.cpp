#include "editor/window/BusyPhase.h"

namespace Halvorn
{
namespace
{
constexpr int fadeInMilliseconds = 500;
constexpr int checkMilliseconds = 50;
}

BusyPhase::BusyPhase (juce::Component& windowToDisable, juce::Component& overlayToShow, juce::ComponentAnimator& animatorToUse, ProcessorServices& processorToAsk)
    : window (windowToDisable)
    , overlay (overlayToShow)
    , animator (animatorToUse)
    , processor (processorToAsk)
{
}

BusyPhase::~BusyPhase()
{
    stopTimer();
}

void BusyPhase::enter()
{
    if (window.isEnabled())
        window.setEnabled (false);

    overlay.setVisible (true);
    animator.cancelAllAnimations (false);
    overlay.setAlpha (0.0f);
    animator.animateComponent (&overlay, overlay.getBounds(), 1.0f, fadeInMilliseconds, false, 1.0, 1.0);

    busy = true;
    drainsWhenRun = 0;
    requestHasRun = false;
    enteredAtMillis = juce::Time::getMillisecondCounter();
    startTimer (checkMilliseconds);
}

void BusyPhase::leave()
{
    stopTimer();
    busy = false;
    window.setEnabled (true);
    overlay.setVisible (false);
    animator.cancelAllAnimations (false);
}

void BusyPhase::timerCallback()
{
    // What the request changed was queued to this thread while it ran; one more tick lets
    // it arrive (and end the phase itself) first.
    if (requestHasRun)
    {
        leave();
        return;
    }

    const auto drains = processor.getNumRequestDrains();

    // The first drain to end after the posting may have begun before it; the second began
    // after it and so has run the request.
    if (drainsWhenRun == 0)
        drainsWhenRun = drains + 2;

    if (drains >= drainsWhenRun)
    {
        requestHasRun = true;
        return;
    }

    if (juce::Time::getMillisecondCounter() - enteredAtMillis >= (juce::uint32) idleWaitMilliseconds)
        processor.runRequestsIfAudioIdle();
}

}
