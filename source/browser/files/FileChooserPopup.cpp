/*
 * Runs a file dialog from its opening to its one answer. show() takes over a browser, a filter and
 * a callback, registers itself as the browser's listener and lays out the box; from then on
 * selection reports from the browser switch the action button on and off. Cancel, the action
 * button, Return, Escape and a double click all lead to buttonClicked(), where takeAnswer()
 * decides whether the click still counts. The filter must outlive its use by the browser, which
 * fixes the order of steps in show() and in the destructor.
 */
#include "browser/files/FileChooserPopup.h"

#include "browser/look/VelmoraLookAndFeel.h"

namespace Halvorn
{
namespace
{
constexpr int boxWidth = 700;
constexpr int boxHeight = 432;
constexpr int margin = 30;
constexpr int titleTop = 25;
constexpr int titleHeight = 40;
constexpr int browserTop = 65;
constexpr int browserHeight = 282;
// The browser's list lies 34 pixels inside its top and bottom edges.
constexpr int listInset = 34;
constexpr int buttonsTop = 372;
constexpr int buttonWidth = 80;
constexpr int buttonHeight = 30;
constexpr int buttonPairWidth = 200; // two buttons and a gap of 40
constexpr float titleFontHeight = 20.0f;
constexpr float outlineCornerSize = 8.0f;
constexpr float outlineThickness = 2.0f;
constexpr int listScrollBarThickness = 12;
constexpr int listOutlineThickness = 4;

const juce::Colour browserTextColour (0xffb6c7e0);
const juce::Colour transparentWhite (0x00ffffff);

// Tells the two buttons apart in buttonClicked(): 1 cancels, 0 runs the callback.
const juce::Identifier tagProperty ("tag");
}

void FileChooserPopup::Box::paint (juce::Graphics& g)
{
    VelmoraLookAndFeel::paintDialogBackground (g, *this);

    auto& lookAndFeel = getLookAndFeel();
    auto colour = lookAndFeel.isColourSpecified (juce::TextEditor::outlineColourId) ? lookAndFeel.findColour (juce::TextEditor::outlineColourId)
                                                                                    : juce::Colours::black;
    g.setColour (colour);
    // The path is inset by 1 pixel, half the line thickness, so the stroke stays inside the
    // outline area: with x = 30 and a width of 640 the path runs from 31 to 669 and the stroke
    // covers 30 to 670.
    g.drawRoundedRectangle ((float) outline.getX() + 1.0f, (float) outline.getY() + 1.0f, (float) outline.getWidth() - 2.0f,
                            (float) outline.getHeight() - 2.0f, outlineCornerSize, outlineThickness);
}

FileChooserPopup::FileChooserPopup()
    : CustomPopup (box)
{
    hideOnOutsideClick = false;

    box.setVisible (true);
    addChildComponent (box);

    for (auto* child : { static_cast<juce::Component*> (&title), static_cast<juce::Component*> (&cancelButton),
                         static_cast<juce::Component*> (&actionButton) })
        box.addAndMakeVisible (child);

    box.setOpaque (false);
    cancelButton.getProperties().set (tagProperty, 1);
    actionButton.getProperties().set (tagProperty, 0);
    cancelButton.addListener (this);
    actionButton.addListener (this);
}

FileChooserPopup::~FileChooserPopup()
{
    cancelButton.removeListener (this);
    actionButton.removeListener (this);

    // The browser consults its filter until it is gone, also from its scanning thread.
    callback.reset();
    browser.reset();
    filter.reset();
}

// Passing an object that is already held keeps it. The pointer comparisons are needed for that,
// because resetting a unique_ptr to its own pointer would delete the object about to be used.
void FileChooserPopup::show (const juce::String& titleText, CustomFileBrowser* newBrowser, juce::FileFilter* newFilter, Callback* newCallback)
{
    jassert (newBrowser != nullptr);

    if (newBrowser != browser.get())
        browser.reset (newBrowser);

    // A browser shown again may still be scanning with the previous filter: that filter
    // goes only once the browser has taken the new one.
    std::unique_ptr<juce::FileFilter> previousFilter;

    if (newFilter != filter.get())
    {
        // Only moved aside here, because the browser still refers to it until setFileFilter()
        // below has returned.
        previousFilter = std::move (filter);
        filter.reset (newFilter);
    }

    browser->setFileFilter (filter.get());
    previousFilter.reset();

    if (newCallback != callback.get())
        callback.reset (newCallback);

    title.setText (titleText, juce::dontSendNotification);
    cancelButton.setButtonText ("Cancel");
    actionButton.setButtonText (browser->isSaveMode() ? "Export" : "Load");
    // An export starts enabled, since a name can be typed; a load waits until selectionChanged()
    // finds a valid file.
    actionButton.setEnabled (browser->isSaveMode());

    browser->setOpaque (false);

    for (int id : { (int) juce::Label::textColourId, (int) juce::ComboBox::textColourId, (int) juce::ComboBox::buttonColourId, (int) juce::ComboBox::arrowColourId })
        browser->setColour (id, browserTextColour);

    auto& list = browser->getFileList();
    list.setOpaque (false);
    list.setColour (juce::ListBox::backgroundColourId, transparentWhite);
    list.setColour (juce::ListBox::outlineColourId, transparentWhite);
    list.getViewport()->setScrollBarThickness (listScrollBarThickness);
    list.setOutlineThickness (listOutlineThickness);

    browser->removeListener (this);
    browser->addListener (this);

    // The name box keeps Escape to itself; it cancels the dialog all the same.
    browser->getNameBox().onEscapeKey = [this]
    {
        if (isAnswerable())
            escapeKeyPressed();
    };

    box.addAndMakeVisible (*browser);

    // Must follow setButtonText(), because layout() hides the action button while its text is
    // empty.
    layout();
    CustomPopup::show (nullptr);
}

void FileChooserPopup::layout()
{
    box.setSize (boxWidth, boxHeight);
    // Has to match where the browser places its list: y = 65 + 34 = 99 and height = 282 - 68 =
    // 214, so the frame ends at 313, 34 above the browser's lower edge at 347.
    box.outline = { margin, browserTop + listInset, boxWidth - 2 * margin, browserHeight - 2 * listInset };

    title.setBounds (margin, titleTop, boxWidth - 2 * margin, titleHeight);

    // There is no browser before the first show(), yet parentHierarchyChanged() can already lead
    // here.
    if (browser != nullptr)
        browser->setBounds (margin, browserTop, boxWidth - 2 * margin, browserHeight);

    if (actionButton.getButtonText().isNotEmpty())
    {
        actionButton.setVisible (true);
        // The pair is centred: (700 - 200) / 2 puts Cancel at 250 to 330, and (700 + 200) / 2 - 80
        // puts the action button at 370 to 450, leaving the gap of 40.
        cancelButton.setBounds ((boxWidth - buttonPairWidth) / 2, buttonsTop, buttonWidth, buttonHeight);
        actionButton.setBounds ((boxWidth + buttonPairWidth) / 2 - buttonWidth, buttonsTop, buttonWidth, buttonHeight);
    }
    else
    {
        actionButton.setVisible (false);
    }

    title.setFont (juce::Font (titleFontHeight, juce::Font::bold));
    title.setJustificationType (juce::Justification::centredTop);
}

void FileChooserPopup::buttonClicked (juce::Button* button)
{
    // A quick double or triple click sends more than one; only the first answers.
    if (! takeAnswer())
        return;

    const int tag = button->getProperties().getWithDefault (tagProperty, 0);

    // Hidden before the callback runs, so an alert opened by the callback comes after this dialog
    // has been told to hide. The browser stays owned here, so the callback can still ask it for
    // the selected file.
    hide();

    if (tag == 0 && callback != nullptr && browser != nullptr)
        callback->handle (*browser);
}

void FileChooserPopup::returnKeyPressed()
{
    // buttonClicked() is called directly and does not look at the enabled state, so the check has
    // to be made here.
    if (actionButton.isEnabled())
        buttonClicked (&actionButton);
}

void FileChooserPopup::escapeKeyPressed()
{
    buttonClicked (&cancelButton);
}

juce::Component* FileChooserPopup::getComponentToFocus()
{
    // Without a browser there is neither a name box nor a list to focus.
    if (browser == nullptr)
        return this;

    if (browser->isSaveMode())
        return &browser->getNameBox();

    return &browser->getFileList();
}

void FileChooserPopup::mouseDown (const juce::MouseEvent& e)
{
    if (isAnswerable() && isOutsideBox (e.getPosition()))
        flash();

    CustomPopup::mouseDown (e);
}

void FileChooserPopup::parentHierarchyChanged()
{
    CustomPopup::parentHierarchyChanged();
    layout();
}

void FileChooserPopup::selectionChanged()
{
    actionButton.setEnabled (browser != nullptr && browser->currentFileIsValid());
}

void FileChooserPopup::fileClicked (const juce::File&, const juce::MouseEvent&) {}

void FileChooserPopup::fileDoubleClicked (const juce::File&)
{
    if (! isAnswerable())
        return;

    // Brings the enabled state up to date first, because a disabled button ignores triggerClick().
    // The click itself is delivered later as a message, so another answer may come before it;
    // takeAnswer() then drops the late one.
    selectionChanged();
    actionButton.triggerClick();
}

void FileChooserPopup::browserRootChanged (const juce::File&) {}
}
