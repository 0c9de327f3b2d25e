#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Halvorn
{
/** The base of every dialog: a transparent overlay as large as the editor, lying above its
    controls. While shown it dims the editor, draws a soft shadow under the dialog's content
    box and takes every press beside the box, so nothing underneath can be reached. It holds
    the keyboard focus too, Return and Escape answering it, and gives the focus back when it
    has gone. A dialog acts on its first answer only: presses and keys that arrive while it
    goes do nothing. It is a child of the editor, never a window of its own, and runs no
    modal loop. */
class CustomPopup : public juce::Component, public juce::ChangeListener, private juce::FocusChangeListener
{
public:
    /** box is the derived dialog's content box; the derived constructor adds it. */
    explicit CustomPopup (juce::Component& box);
    ~CustomPopup() override;

    /** Shows the dialog with the box centred in the editor (relativeTo null) or centred on
        relativeTo and kept 100 pixels inside the editor. */
    virtual void show (const juce::Component* relativeTo);
    /** Shows the dialog with the box at (x, y). */
    virtual void show (int x, int y);
    /** Hides the box at once and fades the dim away; the overlay goes at the animator's next
        change notification. */
    virtual void hide();
    /** Flashes the whole window once, pale, over 300 ms. */
    virtual void flash();

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    /** Return and Escape answer the dialog; other keys go on to the window. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** True between show and the start of a hide. */
    bool isShown() const;

    /** True while shown and not answered yet: the one state in which input acts. */
    bool isAnswerable() const;

protected:
    /** True when the point (overlay coordinates) lies outside the box. */
    bool isOutsideBox (juce::Point<int> position) const;

    /** Takes the dialog's answer: false when it cannot answer (hidden, or answered already
        and going); otherwise marks it answered, so that nothing in it acts any more until it
        is shown again, and returns true. A hide marks it answered too. */
    bool takeAnswer();

    /** Return reached the dialog: it closes unless a dialog answers otherwise. */
    virtual void returnKeyPressed();
    /** Escape reached the dialog: it closes unless a dialog answers otherwise. */
    virtual void escapeKeyPressed();
    /** What takes the keyboard focus when the dialog shows: the overlay itself unless a
        dialog names one of its fields or lists. */
    virtual juce::Component* getComponentToFocus();

    bool hideOnOutsideClick = true;

private:
    class Mask : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
    };

    class Screen : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
    };

    void showAfterPlacing();
    void takeKeyboardFocus();
    void globalFocusChanged (juce::Component* focusedComponent) override;

    Mask mask;
    Screen screen;
    juce::Component& box;
    juce::ComponentAnimator animator;
    juce::Image shadowImage;
    bool listeningToAnimator = false;
    bool answered = false;
    // Had the keys before the dialog took them, and gets them back when it has gone.
    juce::Component::SafePointer<juce::Component> focusBeforeShow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomPopup)
};

/** The one factory of the dialogs' text fields: a plain text field with that name and
    password character (0 for none). */
std::unique_ptr<juce::TextEditor> createTextEditor (const juce::String& name, juce::juce_wchar passwordCharacter);

} // namespace Halvorn
