/*
 * Edits the name, category, author, URL and info of one program in a dialog. showDetails fills the
 * fields from a private copy of the program's tree; typing marks a field as edited, and
 * checkAndUpdate writes an edited field to that copy and reports it to the listener. This happens
 * when a field loses the focus and again in hide, so closing with Escape keeps the edits just as
 * Return does. Each field's component name is the property key it stands for.
 */
#include "browser/dialogs/ProgramMetadataEditor.h"

#include "browser/dialogs/ExternalLauncher.h"
#include "browser/dialogs/WebAddress.h"
#include "browser/look/VelmoraLookAndFeel.h"

namespace Halvorn
{
namespace
{
// The constructor places the fields by fixed coordinates made for this size: the info field ends
// at 127 + 172 = 299, ten above the bottom edge, so a new size needs new rectangles.
constexpr int boxWidth = 500;
constexpr int boxHeight = 309;
constexpr int shownX = 356;
constexpr int shownY = 173;

constexpr int nameLength = 100;
constexpr int categoryLength = 8;
constexpr int authorLength = 100;
constexpr int urlLength = 100;
constexpr int infoLength = 1000;

const char* const urlPlaceholder = "www.halvorn.example";
} // namespace

void ProgramMetadataEditor::Box::paint (juce::Graphics& g)
{
    VelmoraLookAndFeel::paintDialogBackground (g, *this);
}

ProgramMetadataEditor::ProgramMetadataEditor (PluginState::Listener* listenerToUse)
    : CustomPopup (box)
    , listener (listenerToUse)
{
    box.setBounds (0, 0, boxWidth, boxHeight);
    box.setVisible (true);
    addChildComponent (box);

    nameEditor = createTextEditor ({}, 0);
    categoryEditor = createTextEditor ({}, 0);
    authorEditor = createTextEditor ({}, 0);
    urlEditor = createTextEditor ({}, 0);
    infoEditor = createTextEditor ({}, 0);

    auto addLabel = [this] (juce::Label& label, const juce::String& text, juce::Rectangle<int> bounds)
    {
        label.setText (text, juce::dontSendNotification);
        label.setBounds (bounds);
        box.addAndMakeVisible (label);
    };

    auto addField = [this] (juce::TextEditor& field, const juce::String& key, int maximumLength, juce::Rectangle<int> bounds)
    {
        // getField and checkAndUpdate find the property through this name, so it must match the
        // tree's key exactly.
        field.setName (key);
        // The field takes ownership of the filter. The empty character set allows every character,
        // so only the length is limited.
        field.setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (maximumLength, {}), true);
        field.setBounds (bounds);
        field.setOpaque (false);
        box.addAndMakeVisible (field);
    };

    addLabel (nameLabel, "Name", { 10, 10, 60, 24 });
    addField (*nameEditor, "name", nameLength, { 70, 10, 200, 24 });
    addLabel (categoryLabel, "Category", { 280, 10, 60, 24 });
    addField (*categoryEditor, "category", categoryLength, { 340, 10, 150, 24 });
    addLabel (authorLabel, "Author", { 10, 49, 60, 24 });
    addField (*authorEditor, "author", authorLength, { 70, 49, 420, 24 });
    addLabel (urlLabel, "URL", { 10, 88, 60, 24 });
    addField (*urlEditor, "url", urlLength, { 70, 88, 320, 24 });
    urlEditor->setTooltip ("Optional author home page link.");

    visitButton.setButtonText ("Visit");
    visitButton.setBounds (400, 88, 90, 24);
    visitButton.setOpaque (false);
    visitButton.setTooltip ("Opens the author home page in a web browser.");
    box.addAndMakeVisible (visitButton);

    addLabel (infoLabel, "Info", { 10, 127, 60, 24 });
    addField (*infoEditor, "info", infoLength, { 70, 127, 420, 172 });
    infoEditor->setTooltip ("Provides additional information about this preset and it's usage.");
    infoEditor->setMultiLine (true, true);
    // Return types a line break here and does not reach textEditorReturnKeyPressed, so among the
    // fields only the other four close the dialog with it.
    infoEditor->setReturnKeyStartsNewLine (true);
}

ProgramMetadataEditor::~ProgramMetadataEditor()
{
    setListening (false);
}

juce::TextEditor* ProgramMetadataEditor::getField (const juce::String& key) const
{
    for (auto* field : { nameEditor.get(), categoryEditor.get(), authorEditor.get(), urlEditor.get(), infoEditor.get() })
        if (field->getName() == key)
            return field;

    return nullptr;
}

void ProgramMetadataEditor::setListening (bool shouldListen)
{
    for (auto* field : { nameEditor.get(), categoryEditor.get(), authorEditor.get(), urlEditor.get(), infoEditor.get() })
    {
        if (shouldListen)
            field->addListener (this);
        else
            field->removeListener (this);
    }

    if (shouldListen)
        visitButton.addListener (this);
    else
        visitButton.removeListener (this);
}

void ProgramMetadataEditor::showDetails (int programIndex, const juce::ValueTree& sourceProgram)
{
    // Edits go into this copy; sourceProgram is not written here, and changes reach the outside
    // through the listener.
    programTree = sourceProgram.createCopy();
    program = programIndex;
    editedFields.clear();

    auto stored = [this] (const char* key)
    { return programTree.getProperty (key).toString(); };

    // Stored text beyond a field's limit is shown cut: an author of 150 characters appears as 100,
    // yet all 150 stay stored unless the field is edited. Passing false sends no change
    // notification, so filling a field does not count as editing it.
    nameEditor->setText (stored ("name").substring (0, nameLength), false);
    categoryEditor->setText (stored ("category").substring (0, categoryLength), false);
    authorEditor->setText (stored ("author").substring (0, authorLength), false);
    urlEditor->setText (WebAddress::domain (stored ("url").trim().substring (0, urlLength).trim()), false);
    infoEditor->setText (stored ("info").substring (0, infoLength), false);

    urlEditor->setTextToShowWhenEmpty (urlPlaceholder, urlEditor->findColour (juce::TextEditor::textColourId).withAlpha ((juce::uint8) 0x7f));
    updateVisitButton();

    // Listening starts once the fields are filled. A repeated call does not register twice, since
    // JUCE's listener lists ignore duplicates.
    setListening (true);
    CustomPopup::show (shownX, shownY);
}

void ProgramMetadataEditor::hide()
{
    // The base class blocks input first; with the listeners then removed, the loop below picks up
    // the field that still had the focus.
    CustomPopup::hide();
    setListening (false);

    for (auto* field : { nameEditor.get(), categoryEditor.get(), authorEditor.get(), urlEditor.get(), infoEditor.get() })
        checkAndUpdate (*field);
}

void ProgramMetadataEditor::updateVisitButton()
{
    // Only an address that is plainly a web address can be visited; the state follows every
    // keystroke, so an emptied field never opens a bare "http://".
    visitButton.setEnabled (WebAddress::visitTarget (urlEditor->getText().trim()).isNotEmpty());
}

void ProgramMetadataEditor::textEditorTextChanged (juce::TextEditor& field)
{
    editedFields.addIfNotAlreadyThere (&field);

    if (&field == urlEditor.get())
        updateVisitButton();
}

void ProgramMetadataEditor::textEditorFocusLost (juce::TextEditor& field)
{
    checkAndUpdate (field);

    if (&field == urlEditor.get() && editedFields.contains (&field))
    {
        urlEditor->setText (WebAddress::domain (urlEditor->getText().trim()), false);
        updateVisitButton();
    }
}

void ProgramMetadataEditor::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (isAnswerable())
        hide();
}

void ProgramMetadataEditor::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    if (isAnswerable())
        hide();
}

juce::Component* ProgramMetadataEditor::getComponentToFocus()
{
    return nameEditor.get();
}

// The text is checked again at the click, and the dialog stays open whether or not the launch
// succeeds.
void ProgramMetadataEditor::buttonClicked (juce::Button*)
{
    const auto target = WebAddress::visitTarget (urlEditor->getText().trim());

    if (target.isNotEmpty())
        ExternalLauncher::open (target);
}

void ProgramMetadataEditor::checkAndUpdate (juce::TextEditor& field)
{
    // Stored values the user did not touch stay byte for byte as they are, even where the
    // field shows them shortened or normalised.
    if (! editedFields.contains (&field))
        return;

    const auto key = field.getName();
    auto value = field.getText().trim();

    if (key == "url")
        value = WebAddress::domain (value);

    // A missing property reads as an empty string, so clearing such a field adds nothing to the
    // tree and notifies nobody.
    if (programTree.getProperty (key).toString() == value)
        return;

    // Stored before the listener is told, so a later pass over the same text finds it equal and
    // does not report it twice.
    programTree.setProperty (key, value, nullptr);

    if (listener != nullptr)
        listener->programMetadataChanged (program, key, value);
}

} // namespace Halvorn
