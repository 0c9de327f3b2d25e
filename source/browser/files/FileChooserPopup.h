#pragma once

#include "browser/dialogs/CustomPopup.h"
#include "browser/files/CustomFileBrowser.h"

#include <memory>

namespace Halvorn
{
/** The editor's one file dialog: a file browser under a bold title, with "Cancel" and an
    action button reading "Load" or "Export". It owns the browser, filter and callback it
    was last shown with. The action button (or a double click on an acceptable file, or
    Return) hides the dialog and hands the browser to the callback, once; Escape cancels. */
class FileChooserPopup : public CustomPopup, public juce::Button::Listener, private juce::FileBrowserListener
{
public:
    /** What to do with the chosen file; called only for the action button. */
    class Callback
    {
    public:
        virtual ~Callback() = default;
        virtual void handle (CustomFileBrowser& browser) = 0;
    };

    FileChooserPopup();
    /** Deletes the callback, then the browser, then its filter. */
    ~FileChooserPopup() override;

    /** Takes ownership of the three objects (browser not null), deleting the previous
        browser before its filter, and shows the dialog centred in the editor. */
    void show (const juce::String& titleText, CustomFileBrowser* newBrowser, juce::FileFilter* newFilter, Callback* newCallback);
    using CustomPopup::show;

    /** Sizes the box and places its children. */
    void layout();

    void buttonClicked (juce::Button* button) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;

    // For tests and for the editor's own layout checks.
    juce::Component& getBox() noexcept
    {
        return box;
    }
    juce::TextButton& getCancelButton() noexcept
    {
        return cancelButton;
    }
    juce::TextButton& getActionButton() noexcept
    {
        return actionButton;
    }
    CustomFileBrowser* getBrowser() noexcept
    {
        return browser.get();
    }

protected:
    void returnKeyPressed() override;
    void escapeKeyPressed() override;
    /** The name box of an export, the file list otherwise. */
    juce::Component* getComponentToFocus() override;

private:
    class Box : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;

        /** The area of the browser's file list inside the box, framed by a rounded line. */
        juce::Rectangle<int> outline;
    };

    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override;
    void fileDoubleClicked (const juce::File&) override;
    void browserRootChanged (const juce::File&) override;

    Box box;
    juce::Label title;
    std::unique_ptr<juce::FileFilter> filter;
    std::unique_ptr<CustomFileBrowser> browser;
    juce::TextButton cancelButton;
    juce::TextButton actionButton;
    std::unique_ptr<Callback> callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileChooserPopup)
};
}
