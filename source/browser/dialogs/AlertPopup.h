#pragma once

#include "browser/dialogs/CustomPopup.h"

#include <memory>

namespace Halvorn
{
/** The editor's alert: a bold title, a message of several lines and one or two buttons. The
    answer is the pressed button's tag (0 for the first, 1 for the second), handed to the
    callback the alert owns; Return and Escape answer with the first button, the alert's
    default. A press beside the box only flashes the window. */
class AlertPopup : public CustomPopup, public juce::Button::Listener
{
public:
    /** Receives the pressed button's tag while the alert is still shown. */
    class Callback
    {
    public:
        virtual ~Callback() = default;
        virtual void handle (int tag) = 0;
    };

    /** A label that draws its text with balanced line lengths and 4 pixels between lines. */
    class MultilineLabel : public juce::Label
    {
    public:
        void paint (juce::Graphics& g) override;
    };

    AlertPopup();
    ~AlertPopup() override;

    /** Shows the alert centred in the editor. Takes callback (may be null), deleting the one
        held so far; an empty secondButtonText gives a one-button alert. */
    void show (const juce::String& title, const juce::String& message, const juce::String& firstButtonText,
               const juce::String& secondButtonText, Callback* callback);
    using CustomPopup::show;

    /** Sizes the box by the message's length and places title, message and buttons. */
    void layout();

    void buttonClicked (juce::Button* button) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;

    // For tests and for the editor's own layout checks.
    juce::Component& getBox()
    {
        return box;
    }
    juce::TextButton& getFirstButton()
    {
        return firstButton;
    }
    juce::TextButton& getSecondButton()
    {
        return secondButton;
    }
    MultilineLabel& getMessageLabel()
    {
        return message;
    }

protected:
    void returnKeyPressed() override;
    void escapeKeyPressed() override;

private:
    class Box : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
    };

    /** Hands tag to the callback and closes, for the first answer only. */
    void answer (int tag);

    Box box;
    juce::Label title;
    MultilineLabel message;
    juce::TextButton firstButton;
    juce::TextButton secondButton;
    std::unique_ptr<Callback> callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertPopup)
};

/** The text layout of a message label: wrapped by word with balanced line lengths. */
juce::TextLayout layoutAlertMessage (const juce::String& text, const juce::Font& font, juce::Colour colour, float width);

} // namespace Halvorn
