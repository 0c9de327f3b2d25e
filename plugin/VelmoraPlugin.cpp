// The entry point every plug-in format calls to create an instance.

#include "core/processor/EditorFactory.h"
#include "core/processor/VelmoraAudioProcessor.h"
#include "editor/window/EditorFactory.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Every format's wrapper (and the LV2 description writer) may ask for the window.
    Halvorn::setEditorFactory (&Halvorn::createVelmoraEditor);
    return new Halvorn::VelmoraAudioProcessor();
}
