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
        case VelmoraAudioProcessorEditor::previousProgramTag:
            editor.getProgramBrowser().previousProgram();
            break;
        case VelmoraAudioProcessorEditor::nextProgramTag:
            selectNextProgram (editor.getProgramBrowser());
            break;
        case VelmoraAudioProcessorEditor::configurationTag:
            showConfigurationMenu (editor);
            break;
        case VelmoraAudioProcessorEditor::logoTag:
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
    auto& state = editor.getEditorState();
    auto choose = [&editor] (int chosenId)
    { ProgramMenu::act (chosenId, editor.getEditorState(), editor.getProcessorServices()); };

    // A menu too tall for the screen keeps the current program in view.
    showMenuAtMouse (ProgramMenu::build (state), editor.getLookAndFeel(), editor, choose, ProgramMenu::firstProgramId + state.getCurrentProgramIndex());
}
}

}
