#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Halvorn
{
class VelmoraAudioProcessorEditor;

/** What the header's buttons and its program-name label do. */
namespace HeaderActions
{
/** The component property that tells the header buttons apart. */
inline const juce::Identifier tagProperty{ "tag" };

/** Values of tagProperty. */
enum ButtonTag
{
    previousProgram = 5000,
    nextProgram = 5001,
    configurationMenu = 5002,
    logo = 5003
};

/** Acts on a click of a header button by its tag; other tags do nothing. */
void buttonClicked (const juce::Button& button, VelmoraAudioProcessorEditor& editor);

/** Opens the configuration menu at the mouse. */
void showConfigurationMenu (VelmoraAudioProcessorEditor& editor);

/** Opens the menu of every program at the mouse. */
void showProgramMenu (VelmoraAudioProcessorEditor& editor);
}

}
