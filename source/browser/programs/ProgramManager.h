#pragma once

#include "browser/dialogs/ProgramMetadataEditor.h"
#include "core/state/PluginState.h"
#include "core/threads/CallQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Halvorn
{
/** The first row of every category list; as a category it stands for all programs. */
inline const juce::String PROGRAM_MANAGER_CATEGORY_ALL{ "All" };

/** The program browser: a category list and, beside it, the programs of the chosen category
    sorted by name. A click makes a program current, a double click opens its details, the
    right button opens a menu to copy, paste, create, export or remove programs and to copy,
    paste or reset their MIDI assignments.

    It reads only the editor's copy of the state, follows it as its listener on the message
    thread, and never changes programs itself: every request goes to its Listener. */
class ProgramManager : public juce::Component,
                       public PluginState::Listener
{
public:
    /** What the browser asks of the editor. The PluginState::Listener part carries the
        selection (currentProgramChanged) and the details dialog's edits
        (programMetadataChanged); the browser never calls its other two. */
    class Listener : public PluginState::Listener
    {
    public:
        /** Creates a new program from the default preset and selects it. */
        virtual void newProgram() = 0;
        /** An independent copy of program, or an invalid tree when there is none. */
        virtual juce::ValueTree copyProgram (int program) = 0;
        /** Adds a copy of program (the clipboard's tree, left as it is) and selects it. */
        virtual void pasteProgram (juce::ValueTree program) = 0;
        /** Removes program and selects nextProgram (numbered as before the removal). */
        virtual void removeProgram (int program, int nextProgram) = 0;
        /** Saves this copy of a program to a file the user chooses. */
        virtual void exportProgram (juce::ValueTree program) = 0;
        /** A copy of the program's "midi" node, or an invalid tree when there is none. */
        virtual juce::ValueTree copyMidi (int program) = 0;
        /** Gives program these MIDI assignments. */
        virtual void pasteMidi (int program, juce::ValueTree midi) = 0;
        /** Removes every MIDI assignment of program. */
        virtual void clearMidi (int program) = 0;
    };

    /** Ids of the program list's context menu. */
    enum MenuId
    {
        detailsItem = 1,
        copyItem = 2,
        pasteItem = 3,
        newItem = 4,
        removeItem = 6,
        exportItem = 7,
        copyMidiItem = 8,
        pasteMidiItem = 9,
        resetMidiItem = 10
    };

    /** What both list models share: the row painter and the text of a row. */
    class Model : public juce::ListBoxModel
    {
    public:
        Model (PluginState& state, juce::ListBox& list, ProgramManager& owner);

        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;

        /** The text shown in row. */
        virtual juce::String getText (int row) const = 0;

        /** Where a selected row's glow is drawn, glowWidth wide over an image imageWidth
            wide: the whole image when it is at least as wide, otherwise its left half, its
            middle column stretched, and its right half (x and width of each). */
        static std::vector<juce::Range<int>> getGlowSlices (int glowWidth, int imageWidth);

    protected:
        PluginState& state;
        juce::ListBox& list;
        ProgramManager& owner;

    private:
        // Made once and kept: every row paints with it.
        juce::Font rowFont;
    };

    /** "All", then every distinct category of the bank in ascending order. */
    class CategoryListBoxModel : public Model
    {
    public:
        using Model::Model;

        /** Rebuilds the rows from the state; the list box itself is left to the caller. */
        void refreshCategories();

        int getNumRows() override;
        juce::String getText (int row) const override;
        void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
        void selectedRowsChanged (int lastRowSelected) override;

        /** The rows' texts. */
        const std::vector<juce::String>& getCategories() const noexcept
        {
            return categories;
        }

    private:
        std::vector<juce::String> categories;
    };

    /** The programs of one category, ordered by NameIndexPair. */
    class ProgramListBoxModel : public Model
    {
    public:
        ProgramListBoxModel (PluginState& state, juce::ListBox& list, ProgramManager& owner);

        /** Lists the programs of category c ("All" or empty: every program); the list box
            itself is left to the caller. */
        void setCategory (const juce::String& c);

        int getNumRows() override;
        juce::String getText (int row) const override;
        void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent& event) override;
        void backgroundClicked (const juce::MouseEvent& event) override;
        void selectedRowsChanged (int lastRowSelected) override;
        juce::String getTooltipForRow (int row) override;

        /** The category listed. */
        const juce::String& getCategory() const noexcept
        {
            return category;
        }

        /** The program shown in each row, in row order. */
        const std::vector<int>& getRows() const noexcept
        {
            return rows;
        }

        /** The first row showing program, or -1. */
        int rowOfProgram (int program) const;

        /** The program of row, or -1 outside the rows. */
        int programOfRow (int row) const;

        /** The program last selected here or last told to be current. */
        int selectedProgram = 0;

    private:
        juce::String category;
        std::vector<int> rows;
    };

    /** Builds both lists on state, which outlives the browser, and registers on state
        through queue (the state's own queue, so the first stateChanged arrives at once). */
    ProgramManager (PluginState& state, vf::CallQueue& queue);

    /** Leaves the state's listeners and deletes the details dialog. The clipboards stay:
        other open editors of the process go on using them. */
    ~ProgramManager() override;

    /** Sets who hears the user's requests (not owned; null drops them). */
    void setListener (Listener* newListener) noexcept
    {
        listener = newListener;
    }

    Listener* getListener() const noexcept
    {
        return listener;
    }

    /** Selects the row above the selected one, as a click on it would. */
    void previousProgram();

    /** Opens the details dialog of program, making it on first use as a child of the editor
        window that holds the browser. */
    void showDetails (int program);

    /** Builds the context menu of program (-1: the empty area of the list) and shows it
        asynchronously; the chosen item is carried out when the menu closes. */
    void modelPopupClickProgram (int program);

    /** The context menu of program (-1: the empty area of the list). */
    juce::PopupMenu createProgramMenu (int program) const;

    /** Carries out the menu item id for program; 0 (dismissed) does nothing. */
    void performProgramMenuItem (int program, int id);

    /** Shows the category of program in both lists. */
    void followProgramCategory (int program);

    /** Selects the row of program when the listed category holds it, otherwise clears the
        selection when another category is shown. */
    void updateProgramSelection (int program);

    void stateChanged (juce::ValueTree state) override;
    void programChanged (int program, juce::ValueTree tree) override;
    void currentProgramChanged (int program) override;
    void programMetadataChanged (int program, juce::String key, juce::String value) override;

    void visibilityChanged() override;

    //==============================================================================
    /** The copied program of the process, shared by every editor until the plug-in is
        unloaded; invalid while nothing has been copied. Message thread only. */
    static juce::ValueTree& programClipBoard();

    /** The copied MIDI assignments of the process, shared likewise. */
    static juce::ValueTree& midiClipBoard();

    juce::ListBox& getCategoryList() noexcept
    {
        return categoryList;
    }

    juce::ListBox& getProgramList() noexcept
    {
        return programList;
    }

    CategoryListBoxModel& getCategoryModel() noexcept
    {
        return categoryModel;
    }

    ProgramListBoxModel& getProgramModel() noexcept
    {
        return programModel;
    }

    /** The details dialog, or nullptr before the first showDetails. */
    ProgramMetadataEditor* getMetadataEditor() const noexcept
    {
        return metadataEditor.get();
    }

private:
    /** Hands the details dialog's edits to whoever is the browser's listener when they come. */
    class DetailsForwarder : public PluginState::Listener
    {
    public:
        explicit DetailsForwarder (ProgramManager& owner) noexcept
            : owner (owner)
        {
        }

        void currentProgramChanged (int) override {}
        void stateChanged (juce::ValueTree) override {}
        void programChanged (int, juce::ValueTree) override {}
        void programMetadataChanged (int program, juce::String key, juce::String value) override;

    private:
        ProgramManager& owner;
    };

    void rebuildCategories();
    void showCategoryOfCurrentProgram (int current);
    void selectProgramRow (int program);
    int nextProgramAfterRemoving (int program) const;

    PluginState& state;
    juce::ListBox categoryList;
    juce::ListBox programList;
    CategoryListBoxModel categoryModel;
    ProgramListBoxModel programModel;
    DetailsForwarder detailsForwarder{ *this };
    std::unique_ptr<ProgramMetadataEditor> metadataEditor;
    Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramManager)
};

}
