/*
 * Joins the processor to its window: the factory function creates the editor, whose constructor
 * here wraps the processor in the services object that the rest of the window uses.
 */
#include "editor/window/EditorFactory.h"

#include "core/processor/VelmoraAudioProcessor.h"
#include "editor/services/ProcessorServicesForVelmora.h"
#include "editor/window/VelmoraAudioProcessorEditor.h"

namespace Halvorn
{
juce::AudioProcessorEditor* createVelmoraEditor (VelmoraAudioProcessor& processor, vf::CallQueue& guiQueue, vf::CallQueue& workerQueue)
{
    // The host wrapper takes ownership of the window.
    return std::make_unique<VelmoraAudioProcessorEditor> (&processor, guiQueue, workerQueue).release();
}

// Delegates to the constructor that takes any ProcessorServices and gives it ownership of the new
// object. The pointer is dereferenced at once, so it must not be null.
VelmoraAudioProcessorEditor::VelmoraAudioProcessorEditor (VelmoraAudioProcessor* processor, vf::CallQueue& gui, vf::CallQueue& worker)
    : VelmoraAudioProcessorEditor (std::make_unique<ProcessorServicesForVelmora> (*processor), gui, worker)
{
}

}
