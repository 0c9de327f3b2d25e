/*
 * Carries the editor's calls to the processor object, some through its own methods and some
 * straight onto its audio queue. Reads return directly. Calls that change something are generally
 * followed by requestPosted, which has the idle runner watch until the request has run, even when
 * the host delivers no blocks. The post comes first and the notice second, within the same
 * message.
 */
#include "editor/services/ProcessorServicesForVelmora.h"

#include "core/processor/VelmoraAudioProcessor.h"

namespace Halvorn
{
ProcessorServicesForVelmora::ProcessorServicesForVelmora (VelmoraAudioProcessor& processorToUse)
    : processor (processorToUse)
{
}

juce::AudioProcessor& ProcessorServicesForVelmora::getAudioProcessor()
{
    return processor;
}

PluginState& ProcessorServicesForVelmora::getProcessorState()
{
    // Hands out the processor's own state by reference, not a copy; getStateCopy is the way to
    // read its contents.
    return processor.state;
}

Parameter* ProcessorServicesForVelmora::getParameterObject (int index)
{
    return processor.state.getParameterObject (index);
}

float ProcessorServicesForVelmora::getControlDefault (int index) const
{
    // Guards the array read below: -1 or kNumParameters itself would fall outside the table.
    if (index < 0 || index >= kNumParameters)
        return 0.0f;

    return processor.controlDefaults[index];
}

juce::String ProcessorServicesForVelmora::getUserDataFolder() const
{
    return processor.userDataFolder;
}

float ProcessorServicesForVelmora::getSampleRate() const
{
    return processor.getSampleRate();
}

std::shared_ptr<ParamConvert> ProcessorServicesForVelmora::getParamConvert (int index)
{
    return processor.getParamConvert (index);
}

juce::String ProcessorServicesForVelmora::getParameterName (int index)
{
    return processor.getParameterName (index);
}

juce::String ProcessorServicesForVelmora::getProgramName (int index)
{
    return processor.getProgramName (index);
}

void ProcessorServicesForVelmora::sendGestureValue (int index, float value)
{
    // Queued rather than called directly, so that the value keeps its place between the begin and
    // the end of its gesture.
    processor.audioQueue.call (&VelmoraAudioProcessor::sendParamChangeMessageToListeners, &processor, index, value);
}

void ProcessorServicesForVelmora::beginParameterChangeGesture (int index)
{
    processor.automationManager.beginParameterChangeGesture (&processor, index, false);
    requestPosted();
}

void ProcessorServicesForVelmora::endParameterChangeGesture (int index)
{
    processor.automationManager.endParameterChangeGesture (&processor, index);
    // The drain count is taken anew after the end is posted, so values queued earlier in the
    // gesture are covered by it too.
    requestPosted();
}

void ProcessorServicesForVelmora::learnMidiControl (int parameter, float min, float max)
{
    processor.learnMidiControl (parameter, min, max);
    requestPosted();
}

MidiControl& ProcessorServicesForVelmora::getMidiControl()
{
    return processor.state.getMidiControl();
}

void ProcessorServicesForVelmora::updateMidiControlMin (int source, int parameter, float min)
{
    // The map lives on "Audio": call() runs at once on its thread, otherwise posts.
    processor.audioQueue.call (&MidiControl::updateMinInternal, &getMidiControl(), source, parameter, min);
    requestPosted();
}

void ProcessorServicesForVelmora::updateMidiControlMax (int source, int parameter, float max)
{
    processor.audioQueue.call (&MidiControl::updateMaxInternal, &getMidiControl(), source, parameter, max);
    requestPosted();
}

void ProcessorServicesForVelmora::removeMidiControl (int source, int parameter)
{
    // The map's own remove takes this request, whereas the minimum and maximum changes are put on
    // the queue here.
    getMidiControl().remove (source, parameter);
    requestPosted();
}

//==============================================================================
void ProcessorServicesForVelmora::setState (juce::ValueTree newState)
{
    processor.setState (newState);
    requestPosted();
}

void ProcessorServicesForVelmora::loadBank (juce::ValueTree bank, bool append)
{
    processor.loadBank (bank, append);
    requestPosted();
}

void ProcessorServicesForVelmora::appendAndSelectProgram (juce::ValueTree program)
{
    processor.appendAndSelectProgram (program);
    requestPosted();
}

void ProcessorServicesForVelmora::addProgram (int index, juce::ValueTree program)
{
    processor.addProgram (index, program);
    requestPosted();
}

void ProcessorServicesForVelmora::removeProgram (int program, int nextProgram)
{
    // Both numbers travel in one queued call, so no other request can run between the removal and
    // the selection that depends on it. nextProgram therefore still counts the program being
    // removed.
    processor.audioQueue.call (&VelmoraAudioProcessor::removeProgramInternal, &processor, program, nextProgram);
    requestPosted();
}

void ProcessorServicesForVelmora::setProgramTree (int program, juce::ValueTree tree)
{
    processor.setProgramTree (program, tree);
    requestPosted();
}

void ProcessorServicesForVelmora::setProgramMetadata (int program, juce::String key, juce::String value)
{
    processor.setProgramMetadata (program, key, value);
    requestPosted();
}

void ProcessorServicesForVelmora::setTargetProgram (int program)
{
    // Goes through the program change manager instead of setting the current index, since the
    // manager runs the fade around the switch.
    processor.state.getProgramChangeManager().setTargetProgram (program);
    requestPosted();
}

juce::ValueTree ProcessorServicesForVelmora::getStateCopy()
{
    // The copying is left to the state, so callers get a tree they may read and keep on the
    // message thread.
    return processor.state.copyState();
}

void ProcessorServicesForVelmora::sendValueInGesture (int index, float value)
{
    // All three through "Audio", so the value cannot overtake the begin.
    processor.automationManager.beginParameterChangeGesture (&processor, index, false);
    processor.audioQueue.call (&VelmoraAudioProcessor::sendParamChangeMessageToListeners, &processor, index, value);
    processor.automationManager.endParameterChangeGesture (&processor, index);
    // One notice after the last post is enough for all three: the drain it waits for begins after
    // the begin, the value and the end are queued.
    requestPosted();
}

void ProcessorServicesForVelmora::runRequestsIfAudioIdle()
{
    // Tries at once, without starting the runner's timer; the processor itself decides whether it
    // has been idle long enough.
    processor.runRequestsIfIdle();
}

juce::uint64 ProcessorServicesForVelmora::getNumRequestDrains() const
{
    return processor.getNumRequestDrains();
}

void ProcessorServicesForVelmora::requestPosted()
{
    // Restarts the wait from the present drain count: with 40 drains so far, the runner keeps
    // looking until 42. A later request moves that mark on, so one timer serves any number of
    // requests.
    idleRequests.requestPosted();
}
}
