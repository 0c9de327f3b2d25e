/*
 * Keeps two list boxes in step with the plug-in state and turns menu choices into requests. State
 * callbacks enter at the bottom of the code: they rebuild the category rows, refill the program
 * rows for the chosen category and then move the selection, in that order, because each step looks
 * things up in the result of the one before. Requests leave through performProgramMenuItem, which
 * hands them to the listener, while the details dialog sends its edits out through
 * DetailsForwarder. Both clipboards are shared by all browsers of the process.
 */
#include "browser/programs/ProgramManager.h"

#include "browser/look/VelmoraMenuItem.h"
#include "browser/programs/NameIndexPair.h"
#include "core/state/StateTreeIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Halvorn
{
namespace
{
constexpr int rowHeight = 14;
constexpr int scrollBarThickness = 12;
const juce::Colour listBackground{ 0x00ffffff };

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}
}

//==============================================================================
ProgramManager::ProgramManager (PluginState& stateToShow, vf::CallQueue& queue)
    : state (stateToShow)
    , categoryList ("Category list", nullptr)
    , programList ("Program list", nullptr)
    , categoryModel (stateToShow, categoryList, *this)
    , programModel (stateToShow, programList, *this)
{
    // The models are members after the lists, so the lists are given them only now.
    categoryList.setModel (&categoryModel);
    programList.setModel (&programModel);

    categoryModel.refreshCategories();
    programModel.selectedProgram = state.getCurrentProgramIndex();
    programModel.setCategory (PROGRAM_MANAGER_CATEGORY_ALL);

    for (auto* list : { &categoryList, &programList })
    {
        list->setRowHeight (rowHeight);
        list->setColour (juce::ListBox::backgroundColourId, listBackground);
        // The list box keeps its own row count and reads it from the model here. Without this the
        // box would still count no rows, and selectRow (0) below would select nothing.
        list->updateContent();
        addAndMakeVisible (*list);
    }

    categoryList.selectRow (0);
    programModel.setCategory (PROGRAM_MANAGER_CATEGORY_ALL);

    for (auto* list : { &categoryList, &programList })
        list->getViewport()->setScrollBarThickness (scrollBarThickness);

    // Comes last because the first stateChanged can arrive at once and works on both lists and
    // their models.
    state.addListener (this, queue);
}

ProgramManager::~ProgramManager()
{
    state.removeListener (this);
    // The dialog was given a pointer to detailsForwarder, so it goes while that object still
    // exists.
    metadataEditor.reset();

    // The lists hold their models only weakly and must let go before the models go.
    categoryList.setModel (nullptr);
    programList.setModel (nullptr);
}

juce::ValueTree& ProgramManager::programClipBoard()
{
    // Made on the first call and returned by reference, so assigning to the result replaces the
    // clipboard for the whole process.
    static juce::ValueTree clipBoard;
    return clipBoard;
}

juce::ValueTree& ProgramManager::midiClipBoard()
{
    static juce::ValueTree clipBoard;
    return clipBoard;
}

//==============================================================================
void ProgramManager::previousProgram()
{
    // The selected row is -1 when nothing is selected, so the test below covers both that case and
    // the top row.
    const int row = programList.getSelectedRow (0);

    if (row > 0)
        programList.selectRow (row - 1);
}

void ProgramManager::showDetails (int program)
{
    if (metadataEditor == nullptr)
    {
        // The window only shows the dialog as a child; metadataEditor owns it. Later calls reuse
        // the same dialog and just hand it another program.
        metadataEditor = std::make_unique<ProgramMetadataEditor> (&detailsForwarder);

        if (auto* window = findParentComponentOfClass<juce::AudioProcessorEditor>())
            window->addAndMakeVisible (*metadataEditor);
        else
            metadataEditor->setVisible (true);
    }

    metadataEditor->showDetails (program, state.getProgramTree (program));
}

void ProgramManager::DetailsForwarder::programMetadataChanged (int program, juce::String key, juce::String value)
{
    if (auto* target = owner.getListener())
        target->programMetadataChanged (program, key, value);
}

//==============================================================================
juce::PopupMenu ProgramManager::createProgramMenu (int program) const
{
    juce::PopupMenu menu;
    const bool canPaste = PluginState::isValidProgramTree (programClipBoard());

    // Returns before anything below looks up a program by its number, which -1 does not have.
    if (program < 0)
    {
        menu.addItem (pasteItem, "Paste", canPaste);
        menu.addItem (newItem, "New");
        return menu;
    }

    const auto name = state.getProgramMetadata (program, StateTreeIds::name.toString());

    menu.addItem (detailsItem, "Details");
    menu.addSeparator();
    menu.addItem (copyItem, "Copy " + quoted (name));

    if (canPaste)
        menu.addItem (pasteItem, "Paste " + quoted (PluginState::getProgramMetadata (programClipBoard(), StateTreeIds::name.toString())));
    else
        menu.addItem (pasteItem, "Paste", false);

    menu.addSeparator();
    menu.addItem (newItem, "New");
    menu.addItem (exportItem, "Export");
    // Greyed out for the last program, so this menu cannot empty the bank.
    menu.addItem (removeItem, "Remove", state.getNumPrograms() > 1);
    menu.addSeparator();

    juce::PopupMenu midi;
    midi.addItem (copyMidiItem, "Copy", PluginState::hasMidiControls (state.getProgramTree (program)));
    midi.addItem (pasteMidiItem, "Paste", PluginState::isValidMidiTree (midiClipBoard()));
    midi.addItem (resetMidiItem, "Reset");
    menu.addSubMenu ("MIDI assignments", midi);

    return menu;
}

void ProgramManager::modelPopupClickProgram (int program)
{
    auto menu = withVelmoraMenuItems (createProgramMenu (program));
    // The menu opens in a window of its own and does not inherit the browser's look, so it is
    // given it here.
    menu.setLookAndFeel (&getLookAndFeel());

    // No modal loop: the choice is carried out when the menu closes, if the browser is
    // still there.
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                        [safeThis = juce::Component::SafePointer<ProgramManager> (this), program] (int id)
                        {
                            if (auto* browser = safeThis.getComponent())
                                browser->performProgramMenuItem (program, id);
                        });
}

void ProgramManager::performProgramMenuItem (int program, int id)
{
    // Handled before the listener test because the browser opens the dialog itself and needs no
    // listener for it.
    if (id == detailsItem)
    {
        showDetails (program);
        return;
    }

    if (listener == nullptr)
        return;

    switch (id)
    {
        case copyItem:
            // An invalid tree from the listener also replaces the old clipboard, and the next menu
            // then shows Paste disabled.
            programClipBoard() = listener->copyProgram (program);
            break;
        case pasteItem:
            listener->pasteProgram (programClipBoard());
            break;
        case newItem:
            listener->newProgram();
            break;
        case removeItem:
            // The successor is worked out before the listener is called, while the rows and the
            // numbering still include program.
            listener->removeProgram (program, nextProgramAfterRemoving (program));
            break;
        case exportItem:
            // The copy is detached from the state, so later edits of the program do not reach the
            // tree being exported.
            listener->exportProgram (state.getProgramTree (program).createCopy());
            break;
        case copyMidiItem:
            midiClipBoard() = listener->copyMidi (program);
            break;
        case pasteMidiItem:
            listener->pasteMidi (program, midiClipBoard());
            break;
        case resetMidiItem:
            listener->clearMidi (program);
            break;
        default:
            break;
    }
}

// Prefers the row below the selected one, then the row above, then a neighbour in the bank. With
// rows showing programs 4, 1 and 7, selected row 1 gives 7 and selected row 2 gives 1.
int ProgramManager::nextProgramAfterRemoving (int program) const
{
    const int row = programList.getSelectedRow (0);
    // Signed, so that numRows - 1 is -1 for an empty list instead of wrapping round to a huge
    // number.
    const int numRows = (int) programModel.getRows().size();

    if (row >= 0 && row < numRows - 1)
        return programModel.programOfRow (row + 1);

    if (row > 0)
        return programModel.programOfRow (row - 1);

    // The removed program is the only one listed: its neighbour in the bank stays.
    const int numPrograms = state.getNumPrograms();
    // Also reached when no row is selected. In a bank of three, removing program 0 gives 1 and
    // removing program 2 gives 1; the lower limit keeps the result at 0 when there is just one
    // program.
    return program + 1 < numPrograms ? program + 1 : juce::jmax (0, program - 1);
}

//==============================================================================
void ProgramManager::followProgramCategory (int program)
{
    const auto category = state.getProgramMetadata (program, StateTreeIds::category.toString());
    const auto& categories = categoryModel.getCategories();
    // Stays at the "All" row when no row carries the program's category.
    int row = 0;

    for (int i = 0; i < (int) categories.size(); ++i)
    {
        if (categories[(size_t) i] == category)
        {
            row = i;
            break;
        }
    }

    categoryList.selectRow (row);
    // Selecting a row that is already selected notifies nobody, so the program model is refilled
    // here in any case.
    programModel.setCategory (category);
    programList.updateContent();
    // updateContent alone may leave rows unpainted when their number and selection stay the same
    // but their programs differ.
    programList.repaint();
}

void ProgramManager::updateProgramSelection (int program)
{
    const auto& listed = programModel.getCategory();
    const auto category = state.getProgramMetadata (program, StateTreeIds::category.toString());

    // An empty category lists every program just as "All" does, so in both cases program has a row
    // to select.
    if (listed == PROGRAM_MANAGER_CATEGORY_ALL || listed.isEmpty() || listed == category)
        selectProgramRow (program);
    else
        programList.deselectAllRows();
}

void ProgramManager::selectProgramRow (int program)
{
    // When the listed category does not hold program, the selection is left as it was;
    // updateProgramSelection is the one that clears it.
    const int row = programModel.rowOfProgram (program);

    if (row >= 0)
        programList.selectRow (row);
}

void ProgramManager::rebuildCategories()
{
    // The model comes first, since updateContent asks it for the new number of rows.
    categoryModel.refreshCategories();
    categoryList.updateContent();
    categoryList.repaint();
}

void ProgramManager::showCategoryOfCurrentProgram (int current)
{
    // Only a row above 0 is a real category. "All" and no selection (-1) both go on to list every
    // program.
    if (categoryList.getSelectedRow (0) > 0)
    {
        followProgramCategory (current);
        programModel.setCategory (state.getProgramMetadata (current, StateTreeIds::category.toString()));
    }
    else
    {
        programModel.setCategory (PROGRAM_MANAGER_CATEGORY_ALL);
    }

    programList.updateContent();
    programList.repaint();
    // Must follow the refill, because the row of a program is looked up in the new rows.
    updateProgramSelection (current);
}

//==============================================================================
void ProgramManager::currentProgramChanged (int program)
{
    // Under "All" the program is already listed and only the selection has to move; a chosen
    // category gives way to that of the new program.
    if (categoryList.getSelectedRow (0) > 0)
        followProgramCategory (program);

    // Set before the row is selected, so the model already holds program when the list reports the
    // selection change.
    programModel.selectedProgram = program;
    selectProgramRow (program);
}

void ProgramManager::stateChanged (juce::ValueTree)
{
    const int current = state.getCurrentProgramIndex();
    rebuildCategories();
    showCategoryOfCurrentProgram (current);
}

void ProgramManager::programChanged (int program, juce::ValueTree)
{
    // Done for any program, since one that is not current can also bring in a new category or take
    // away the last use of an old one.
    rebuildCategories();

    const int current = state.getCurrentProgramIndex();

    if (program == current)
        showCategoryOfCurrentProgram (current);
}

void ProgramManager::programMetadataChanged (int program, juce::String key, juce::String)
{
    if (key == StateTreeIds::name.toString())
    {
        programList.repaint();
        return;
    }

    if (key != StateTreeIds::category.toString())
        return;

    // Read before the rebuild, which can drop the selection. With rows All, Bass and Lead and row
    // 2 selected, moving the only Lead program to Bass leaves two rows and row 2 is gone; the
    // remembered 2 still makes the lists follow the program to Bass.
    const int categoryRow = categoryList.getSelectedRow (0);
    rebuildCategories();
    programList.updateContent();
    programList.repaint();

    if (program != state.getCurrentProgramIndex())
        return;

    if (categoryRow > 0)
        followProgramCategory (program);

    selectProgramRow (program);
}

void ProgramManager::visibilityChanged()
{
    // Also called when the browser is hidden, where there is nothing to scroll.
    if (! isVisible())
        return;

    for (auto* list : { &categoryList, &programList })
    {
        const int row = list->getSelectedRow (0);

        if (row >= 0)
            list->scrollToEnsureRowIsOnscreen (row);
    }
}

}
