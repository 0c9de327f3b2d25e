#include "editor/menus/HeaderActions.h"

#include "editor/menus/ConfigurationMenu.h"
#include "editor/menus/MenuShowing.h"
#include "editor/menus/ProgramMenu.h"
#include "editor/window/VelmoraAudioProcessorEditor.h"

namespace Halvorn
{
namespace HeaderActions
{
void buttonClicked (const juce::Button& button, VelmoraAudioProcessorEditor& editor)
{
    switch ((int) button.getProperties().getWithDefault (tagProperty, 0))
    {
        case configurationMenu:
            showConfigurationMenu (editor);
            break;
        case logo:
            editor.getAboutBox().show (nullptr);
            break;
        default:
            break;
    }
}

void showConfigurationMenu (VelmoraAudioProcessorEditor& editor)
{
    showMenuAtMouse (ConfigurationMenu::build(), editor.getLookAndFeel(), editor,
                     [&editor] (int chosenId)
                     { ConfigurationMenu::act (chosenId, editor); });
}

void showProgramMenu (VelmoraAudioProcessorEditor& editor)
{
    showMenuAtMouse (ProgramMenu::build (editor.getEditorState()), editor.getLookAndFeel(), editor,
                     [&editor] (int chosenId)
                     { ProgramMenu::act (chosenId, editor.getEditorState(), editor.getProcessorServices()); });
}
}

}
