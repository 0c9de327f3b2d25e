#include "editor/services/IdleRequestRunner.h"

#include "core/processor/VelmoraAudioProcessor.h"

namespace Halvorn
{
IdleRequestRunner::IdleRequestRunner (VelmoraAudioProcessor& processorToRun)
    : processor (processorToRun)
{
}

IdleRequestRunner::~IdleRequestRunner()
{
    stopTimer();
}

void IdleRequestRunner::requestPosted()
{
    // The first drain to end from now on may have begun before the request was posted; the
    // second began after it.
    drainsWhenRun = processor.getNumRequestDrains() + 2;

    if (! isTimerRunning())
        startTimer (checkMilliseconds);
}

void IdleRequestRunner::timerCallback()
{
    if (processor.getNumRequestDrains() < drainsWhenRun)
        processor.runRequestsIfIdle();

    if (processor.getNumRequestDrains() >= drainsWhenRun)
        stopTimer();
}

}
