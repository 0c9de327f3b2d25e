#include "editor/menus/HeaderActions.h"

#include "editor/menus/ConfigurationMenu.h"
#include "editor/menus/MenuShowing.h"
#include "editor/menus/ProgramMenu.h"
#include "editor/window/VelmoraAudioProcessorEditor.h"

namespace Halvorn
{
namespace HeaderActions
{
namespace
{
/** The mirror of the browser's own previous-program step, on its list's rows: the row
    after the selected one, or the first row when none is selected. */
void selectNextProgram (ProgramManager& browser)
{
    auto& list = browser.getProgramList();
    const int row = list.getSelectedRow (0);

    if (row + 1 < (int) browser.getProgramModel().getRows().size())
        list.selectRow (row + 1);
}
}

void buttonClicked (const juce::Button& button, VelmoraAudioProcessorEditor& editor)
{
    switch ((int) button.getProperties().getWithDefault (tagProperty, 0))
    {
        case previousProgram:
            editor.getProgramBrowser().previousProgram();
            break;
        case nextProgram:
            selectNextProgram (editor.getProgramBrowser());
            break;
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
