#pragma once

#include "browser/dialogs/CustomPopup.h"
#include "core/state/PluginState.h"

#include <array>
#include <memory>

namespace Halvorn
{
/** The details dialog of a program: its name, category, author, web address and notes, and
    "Visit" to open the address. It edits its own copy of the program; each field the user
    changed is committed when it loses the focus and when the dialog closes (a press beside
    the box, Escape, or Return outside the notes), and goes to the listener as
    programMetadataChanged. Fields the user did not touch are never written back. */
class ProgramMetadataEditor : public CustomPopup, public juce::TextEditor::Listener, public juce::Button::Listener
{
public:
    /** listener receives the committed changes; it may be null and is not owned. */
    explicit ProgramMetadataEditor (PluginState::Listener* listener);
    ~ProgramMetadataEditor() override;

    /** Shows the details of program (its "preset" tree, deep-copied) with the box at
        (356, 173). */
    void showDetails (int program, const juce::ValueTree& programTree);

    // Shown only through showDetails.
    void show (const juce::Component*) override {}
    void show (int, int) override {}
    void hide() override;

    void textEditorTextChanged (juce::TextEditor&) override;
    /** Return in a one-line field closes the dialog (in the notes it starts a new line). */
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    /** Escape in any field closes the dialog. */
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override;

    /** The field for one of "name", "category", "author", "url", "info". */
    juce::TextEditor* getField (const juce::String& key) const;
    juce::TextButton& getVisitButton()
    {
        return visitButton;
    }
    juce::Component& getBox()
    {
        return box;
    }
    int getProgram() const
    {
        return program;
    }
    const juce::ValueTree& getProgramTree() const
    {
        return programTree;
    }

    /** Commits one field when the user changed it and it differs from the stored value. */
    void checkAndUpdate (juce::TextEditor& field);

protected:
    /** The name field. */
    juce::Component* getComponentToFocus() override;

private:
    class Box : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
    };

    void updateVisitButton();
    void setListening (bool shouldListen);

    Box box;
    int program = -1;
    juce::ValueTree programTree;
    PluginState::Listener* listener;
    std::unique_ptr<juce::TextEditor> nameEditor, categoryEditor, authorEditor, urlEditor, infoEditor;
    juce::Label nameLabel, categoryLabel, authorLabel, urlLabel, infoLabel;
    juce::TextButton visitButton;

    /** Fields the user changed since the dialog was last shown. */
    juce::Array<juce::TextEditor*> editedFields;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramMetadataEditor)
};

} // namespace Halvorn
