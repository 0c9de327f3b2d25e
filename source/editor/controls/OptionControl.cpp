/*
 * Picks one of the strip's frames through an asynchronous menu. The press sets the editing flag
 * and beginEdit opens the menu; the gesture then stays open until menuFinished reports the choice
 * and clears the flag. Drag and release are empty so that letting go of the button does not end it
 * early.
 */
#include "editor/controls/OptionControl.h"

namespace Halvorn
{
int OptionControl::getFrameIndex() const
{
    const int lastFrame = getNumFrames() - 1;
    const float position = getValue() * (float) lastFrame;

    // Also covers a strip without frames, where lastFrame is -1.
    if (! (position > 0.0f))
        return 0;

    // With four frames a value of 0.5 gives 1.5 and so frame 1, where the inherited rounding would
    // give 2.
    return juce::jmin ((int) position, lastFrame);
}

void OptionControl::mouseDown (const juce::MouseEvent& event)
{
    if (isEditing())
        return;

    ControlComponent::mouseDown (event);
}

void OptionControl::mouseDrag (const juce::MouseEvent&)
{
}

void OptionControl::mouseUp (const juce::MouseEvent&)
{
}

juce::PopupMenu OptionControl::buildMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());

    const int frames = getNumFrames();
    const int ticked = getFrameIndex();

    for (int i = 0; i < frames; ++i)
    {
        // A single frame would otherwise divide by zero.
        const float optionValue = frames > 1 ? (float) i / (float) (frames - 1) : 0.0f;
        const auto text = getStringConvert() != nullptr ? getStringConvert()->convert (optionValue)
                                                        : "Option " + juce::String (i + 1);
        // Ids start at 1 because the menu reports 0 when dismissed.
        menu.addItem (i + 1, text, true, i == ticked);
    }

    return menu;
}

void OptionControl::beginEdit()
{
    const juce::Component::SafePointer<OptionControl> self (this);
    ControlComponent::beginEdit();

    if (self == nullptr)
        return;

    auto menu = buildMenu();

    if (menu.getNumItems() == 0)
    {
        // Without this the editing flag would stay set and mouseDown would ignore later presses.
        menuFinished (0);
        return;
    }

    // The control may be deleted while the menu is open, so the callback holds a SafePointer.
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                        [self] (int chosenId)
                        {
                            if (self != nullptr)
                                self->menuFinished (chosenId);
                        });
}

void OptionControl::menuFinished (int chosenId)
{
    const juce::Component::SafePointer<OptionControl> self (this);
    const int frames = getNumFrames();

    if (chosenId >= 1 && chosenId <= frames && frames > 1)
    {
        // Id 3 of five frames gives 2 / 4 = 0.5.
        setValue ((float) (chosenId - 1) / (float) (frames - 1));
        ControlComponent::updateEdit();

        if (self == nullptr)
            return;
    }

    endEdit();

    if (self != nullptr)
        setEditing (false);
}

}
