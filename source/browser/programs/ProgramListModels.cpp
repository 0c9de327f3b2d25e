/*
 * Feeds the category list and the program list of the browser from the plug-in state. A shared
 * base paints the rows of both. Selecting a category filters and sorts the program model, whose
 * rows map list positions to program indices, and then refreshes the program list; selecting a
 * program reports its index to the owner's listener. Categories and rows are snapshots, so
 * refreshCategories and setCategory have to run again when the bank's programs change.
 */
#include "browser/programs/NameIndexPair.h"
#include "browser/programs/ProgramManager.h"
#include "core/state/StateTreeIds.h"
#include "images/ImageProvider.h"

#include <set>

namespace Halvorn
{
namespace
{
constexpr float rowFontHeight = 13.0f;
const juce::Colour selectedTextColour{ 0xff00ffff };
constexpr float glowOpacity = 0.75f;
// Room the glow leaves beside the text.
constexpr int glowPadding = 10;
constexpr int textInset = 5;

juce::String metadata (const PluginState& state, int program, const juce::Identifier& key)
{
    return state.getProgramMetadata (program, key.toString());
}

bool isPopupClick (const juce::MouseEvent& event)
{
    // Makes Ctrl-click open the menu on every platform, not just on macOS, where JUCE already
    // counts it as a popup click.
    return event.mods.isPopupMenu() || event.mods.isCtrlDown();
}

/** The glow behind a selected row's text, stretched to the row's height. */
void drawGlow (juce::Graphics& g, const juce::Image& glow, int glowWidth, int height)
{
    const int imageWidth = glow.getWidth();
    const int imageHeight = glow.getHeight();
    const int half = imageWidth / 2;
    const auto slices = ProgramManager::Model::getGlowSlices (glowWidth, imageWidth);

    if (slices.size() == 1)
    {
        g.drawImage (glow, 0, 0, glowWidth, height, 0, 0, imageWidth, imageHeight);
        return;
    }

    // Source areas of the three slices: the left half, the middle column, the right half.
    const int sourceX[] = { 0, half, half };
    // The middle slice stretches a single pixel column, so the rounded ends keep their shape
    // however long the text is.
    const int sourceWidth[] = { half, 1, half };

    for (size_t i = 0; i < slices.size(); ++i)
        g.drawImage (glow, slices[i].getStart(), 0, slices[i].getLength(), height, sourceX[i], 0, sourceWidth[i], imageHeight);
}
}

//==============================================================================
ProgramManager::Model::Model (PluginState& stateToShow, juce::ListBox& listToServe, ProgramManager& ownerToTell)
    : state (stateToShow)
    , list (listToServe)
    , owner (ownerToTell)
    , rowFont (rowFontHeight, juce::Font::plain)
{
}

std::vector<juce::Range<int>> ProgramManager::Model::getGlowSlices (int glowWidth, int imageWidth)
{
    // Too narrow to hold both halves, so one slice stands for the whole image squeezed to fit.
    if (glowWidth <= imageWidth)
        return { { 0, glowWidth } };

    const int half = imageWidth / 2;
    // The ends keep their source width and the middle takes up the rest: an image 40 wide drawn
    // 100 wide gives 0 to 20, 20 to 80 and 80 to 100.
    return { { 0, half }, { half, half + glowWidth - imageWidth }, { glowWidth - half, glowWidth } };
}

void ProgramManager::Model::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto text = getText (row);

    if (selected)
    {
        BinaryData::ImageProvider provider;
        const auto glow = provider.getImageForIdentifier ("glowblue_png");
        // Text 60 wide gets a glow of 70, but never more than the row's width.
        const int glowWidth = juce::jmin (juce::roundToInt (rowFont.getStringWidthFloat (text)) + glowPadding, width);

        // If the image can't be loaded, the selected row still stands out by its text colour.
        if (glow.isValid())
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.setOpacity (glowOpacity);
            drawGlow (g, glow, glowWidth, height);
        }

        g.setColour (selectedTextColour);
    }
    else
    {
        g.setColour (list.findColour (juce::ListBox::textColourId));
    }

    g.setFont (rowFont);
    g.drawFittedText (text, textInset, 0, width, height, juce::Justification::centredLeft, 1, 1.0f);
}

//==============================================================================
void ProgramManager::CategoryListBoxModel::refreshCategories()
{
    // The set drops duplicates and sorts by JUCE's case-sensitive string order, unlike the program
    // list, which ignores ASCII case.
    std::set<juce::String> distinct;

    for (int i = 0; i < state.getNumPrograms(); ++i)
        distinct.insert (metadata (state, i, StateTreeIds::category));

    categories.clear();
    // Added outside the set so that it stays the first row whatever the other names are.
    categories.push_back (PROGRAM_MANAGER_CATEGORY_ALL);
    categories.insert (categories.end(), distinct.begin(), distinct.end());
}

int ProgramManager::CategoryListBoxModel::getNumRows()
{
    return (int) categories.size();
}

juce::String ProgramManager::CategoryListBoxModel::getText (int row) const
{
    return juce::isPositiveAndBelow (row, (int) categories.size()) ? categories[(size_t) row] : juce::String();
}

void ProgramManager::CategoryListBoxModel::listBoxItemClicked (int, const juce::MouseEvent&)
{
}

void ProgramManager::CategoryListBoxModel::selectedRowsChanged (int lastRowSelected)
{
    // Clearing the selection reports -1; the filter then stays as it was.
    if (lastRowSelected < 0)
        return;

    auto& programs = owner.getProgramModel();
    // The rows must be rebuilt before the list asks for their number. The repaint covers a new
    // category with just as many rows, and the selection comes last because the current program
    // may now sit in another row or in none.
    programs.setCategory (getText (lastRowSelected));
    owner.getProgramList().updateContent();
    owner.getProgramList().repaint();
    owner.updateProgramSelection (state.getCurrentProgramIndex());
}

//==============================================================================
ProgramManager::ProgramListBoxModel::ProgramListBoxModel (PluginState& stateToShow, juce::ListBox& listToServe, ProgramManager& ownerToTell)
    : Model (stateToShow, listToServe, ownerToTell)
    , selectedProgram (stateToShow.getCurrentProgramIndex())
{
}

void ProgramManager::ProgramListBoxModel::setCategory (const juce::String& c)
{
    category = c;
    // An empty text also means no filter, so the blank that getText returns for an invalid row
    // shows all programs.
    const bool everyProgram = c == PROGRAM_MANAGER_CATEGORY_ALL || c.isEmpty();

    std::vector<NameIndexPair> pairs;

    for (int i = 0; i < state.getNumPrograms(); ++i)
        if (everyProgram || metadata (state, i, StateTreeIds::category) == c)
            pairs.push_back ({ metadata (state, i, StateTreeIds::name), i });

    // For programs 0 "Pad", 1 "bass" and 2 "Arp" the rows become 2, 1, 0.
    rows = sortedIndices (std::move (pairs));
}

int ProgramManager::ProgramListBoxModel::getNumRows()
{
    return (int) rows.size();
}

int ProgramManager::ProgramListBoxModel::programOfRow (int row) const
{
    // -1 means no such row; the click and selection handlers build on that.
    return juce::isPositiveAndBelow (row, (int) rows.size()) ? rows[(size_t) row] : -1;
}

// Returns -1 when the current category leaves the program out.
int ProgramManager::ProgramListBoxModel::rowOfProgram (int program) const
{
    for (int row = 0; row < (int) rows.size(); ++row)
        if (rows[(size_t) row] == program)
            return row;

    return -1;
}

juce::String ProgramManager::ProgramListBoxModel::getText (int row) const
{
    const int program = programOfRow (row);
    return program >= 0 ? metadata (state, program, StateTreeIds::name) : juce::String();
}

void ProgramManager::ProgramListBoxModel::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    // A plain click does nothing here, as selectedRowsChanged handles the choice.
    if (isPopupClick (event))
        owner.modelPopupClickProgram (programOfRow (row));
}

void ProgramManager::ProgramListBoxModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    const int program = programOfRow (row);

    if (program >= 0)
        owner.showDetails (program);
}

void ProgramManager::ProgramListBoxModel::backgroundClicked (const juce::MouseEvent& event)
{
    // -1 tells the owner that the click hit no program.
    if (isPopupClick (event))
        owner.modelPopupClickProgram (-1);
}

void ProgramManager::ProgramListBoxModel::selectedRowsChanged (int lastRowSelected)
{
    const int program = programOfRow (lastRowSelected);

    // Skips cleared selections and the program already chosen, so selecting the same program again
    // after a category change does not report it twice.
    if (program < 0 || program == selectedProgram)
        return;

    // Stored before the listener runs, so a selection change for the same program made from inside
    // that call stops at the check above.
    selectedProgram = program;

    if (auto* listener = owner.getListener())
        listener->currentProgramChanged (program);
}

juce::String ProgramManager::ProgramListBoxModel::getTooltipForRow (int row)
{
    if (rows.empty() || row < 0)
        return {};

    // A row past the end is taken as the last one, which keeps the lookup in range.
    const int program = rows[(size_t) juce::jmin (row, (int) rows.size() - 1)];
    auto read = [this, program] (const juce::Identifier& key)
    { return metadata (state, program, key).trim(); };

    // Builds for example "Pad - Soft - Ann", then info and url, each after a blank line. The trim
    // in read makes fields of mere spaces count as empty, so they leave no stray separators.
    auto tooltip = read (StateTreeIds::name);

    for (const auto* key : { &StateTreeIds::category, &StateTreeIds::author })
        if (auto text = read (*key); text.isNotEmpty())
            tooltip << " - " << text;

    for (const auto* key : { &StateTreeIds::info, &StateTreeIds::url })
        if (auto text = read (*key); text.isNotEmpty())
            tooltip << "\n\n"
                    << text;

    return tooltip;
}

}
