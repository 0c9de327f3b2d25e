// The entry point every plug-in format calls to create an instance.

#include "core/processor/EditorFactory.h"
#include "core/processor/VelmoraAudioProcessor.h"

#if __has_include("editor/window/EditorFactory.h")
#include "editor/window/EditorFactory.h"
#else
namespace Halvorn
{
// Until the editor library provides its factory: JUCE's plain list of the
// host parameters, so hosts always get a window.
static juce::AudioProcessorEditor* createVelmoraEditor (VelmoraAudioProcessor& processor, vf::CallQueue&, vf::CallQueue&)
{
    return new juce::GenericAudioProcessorEditor (processor);
}
} // namespace Halvorn
#endif

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Every format's wrapper (and the LV2 description writer) may ask for the window.
    Halvorn::setEditorFactory (&Halvorn::createVelmoraEditor);
    return new Halvorn::VelmoraAudioProcessor();
}
