/*
 * Runs the life of an overlay dialog from placing to removal. Both show overloads position the box
 * and pass on to showAfterPlacing, which remembers the keyboard focus, fades the mask in and takes
 * the keys. An answer or a hide sets answered, which blocks further input while the dialog goes;
 * changeListenerCallback then returns the focus and hides the overlay itself. The mask and the
 * flash screen share one animator, so show, hide and flash each finish running animations before
 * starting their own.
 */
#include "browser/dialogs/CustomPopup.h"

namespace Halvorn
{
namespace
{
const juce::Colour maskColour{ 0x3f000c19 };
const juce::Colour flashColour{ 0xffdcecff };
const juce::Colour shadowColour{ 0xb3000000 };

constexpr int fadeMilliseconds = 250;
constexpr int flashMilliseconds = 300;
constexpr float flashStartAlpha = 0.5f;

// A box shown relative to a component keeps this far inside the editor.
constexpr int edgeMargin = 100;

// The shadow image extends this far beyond the box on every side.
constexpr int shadowMargin = 50;
constexpr int shadowRadius = 20;
constexpr float shadowCornerSize = 8.0f;
} // namespace

void CustomPopup::Mask::paint (juce::Graphics& g)
{
    g.fillAll (maskColour);
}

void CustomPopup::Screen::paint (juce::Graphics& g)
{
    g.fillAll (flashColour);
}

// The derived class's box is not constructed yet at this point, so the reference may be stored
// here but not used.
CustomPopup::CustomPopup (juce::Component& contentBox)
    : box (contentBox)
{
    addAndMakeVisible (mask);
    addAndMakeVisible (screen);

    setOpaque (false);
    mask.setOpaque (false);
    screen.setOpaque (false);

    // Presses fall through the mask and the flash screen to the overlay itself.
    for (auto* layer : { static_cast<juce::Component*> (&mask), static_cast<juce::Component*> (&screen) })
    {
        layer->setEnabled (false);
        layer->setInterceptsMouseClicks (false, false);
    }

    setVisible (false);
    setEnabled (false);

    // While shown the dialog holds the keys, and Tab moves among its own fields only.
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
}

CustomPopup::~CustomPopup()
{
    // By now the derived class's box is gone, so only the base's own registrations and animations
    // are undone. Removing a listener that is not registered does nothing.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    animator.removeChangeListener (this);
    animator.cancelAllAnimations (false);
}

void CustomPopup::show (const juce::Component* relativeTo)
{
    if (auto* parent = getParentComponent())
    {
        const int parentWidth = parent->getWidth();
        const int parentHeight = parent->getHeight();
        const int w = box.getWidth();
        const int h = box.getHeight();

        if (relativeTo == nullptr)
        {
            box.setTopLeftPosition ((parentWidth - w) / 2, (parentHeight - h) / 2);
        }
        else
        {
            // These bounds count from relativeTo's own parent and are used unconverted as overlay
            // positions, which fits a direct child of the editor.
            const auto r = relativeTo->getBounds();
            int x = r.getX() + (r.getWidth() - w) / 2;
            int y = r.getY() + (r.getHeight() - h) / 2;

            // The upper limit wins when the box cannot keep both margins.
            x = juce::jmin (juce::jmax (x, edgeMargin), parentWidth - edgeMargin - w);
            // For example, a box 300 high in a parent 600 high allows y up to 200, so a computed y
            // of 250 becomes 200. In a parent 350 high the limit is -50, and it wins over the
            // margin of 100.
            y = juce::jmin (juce::jmax (y, edgeMargin), parentHeight - edgeMargin - h);
            box.setTopLeftPosition (x, y);
        }
    }

    showAfterPlacing();
}

void CustomPopup::show (int x, int y)
{
    box.setTopLeftPosition (x, y);
    showAfterPlacing();
}

void CustomPopup::showAfterPlacing()
{
    answered = false;
    box.setEnabled (true);

    // When the focus is already inside this dialog, as on a second show, the remembered component
    // stays; otherwise the dialog would later hand the keys back to itself.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != this && ! isParentOf (focused))
    {
        // Shown by another dialog's answer while that one goes: the keys later go back to
        // where they were before that one.
        auto* other = dynamic_cast<CustomPopup*> (focused);

        if (other == nullptr && focused != nullptr)
            other = focused->findParentComponentOfClass<CustomPopup>();

        focusBeforeShow = other != nullptr ? other->focusBeforeShow.getComponent() : focused;
    }

    animator.cancelAllAnimations (true);

    // The screen is visible from construction until the first flash, so only a zero alpha keeps it
    // from covering the editor.
    screen.setAlpha (0.0f);
    mask.setAlpha (0.0f);

    mask.setVisible (true);
    animator.animateComponent (&mask, mask.getBounds(), 1.0f, fadeMilliseconds, false, 1.0, 1.0);

    setEnabled (true);
    setVisible (true);
    box.setVisible (true);

    juce::Desktop::getInstance().addFocusChangeListener (this);
    takeKeyboardFocus();
}

void CustomPopup::takeKeyboardFocus()
{
    // A dialog shown before it has a window to be shown in has no keys to take.
    if (auto* target = getComponentToFocus(); target != nullptr && target->isShowing())
        target->grabKeyboardFocus();
}

juce::Component* CustomPopup::getComponentToFocus()
{
    return this;
}

// Focus that goes nowhere or to a component outside the editor is left alone; a control of the
// editor beneath the overlay loses the keys again.
void CustomPopup::globalFocusChanged (juce::Component* focused)
{
    if (! isAnswerable() || focused == nullptr || focused == this || isParentOf (focused))
        return;

    // Another dialog shown above this one keeps what it took.
    if (focused->findParentComponentOfClass<CustomPopup>() != nullptr)
        return;

    if (auto* parent = getParentComponent(); parent != nullptr && parent->isParentOf (focused))
        takeKeyboardFocus();
}

bool CustomPopup::isAnswerable() const
{
    return isShown() && ! answered;
}

bool CustomPopup::takeAnswer()
{
    if (! isAnswerable())
        return false;

    answered = true;

    // Clicks and key presses already on their way to the box's buttons and fields find them
    // disabled.
    box.setEnabled (false);
    return true;
}

bool CustomPopup::keyPressed (const juce::KeyPress& key)
{
    const bool isReturn = key.isKeyCode (juce::KeyPress::returnKey);

    if (! isReturn && ! key.isKeyCode (juce::KeyPress::escapeKey))
        return false;

    if (isAnswerable())
    {
        if (isReturn)
            returnKeyPressed();
        else
            escapeKeyPressed();
    }

    // Consumed even while the dialog is going, so that a second Return does not reach the window
    // behind it.
    return true;
}

void CustomPopup::returnKeyPressed()
{
    hide();
}

void CustomPopup::escapeKeyPressed()
{
    hide();
}

void CustomPopup::hide()
{
    answered = true;
    box.setEnabled (false);
    box.setVisible (false);
    animator.cancelAllAnimations (true);

    // Fades started by show and flash send change notifications too, so the dialog listens only
    // from a hide until changeListenerCallback has run.
    if (! listeningToAnimator)
    {
        animator.addChangeListener (this);
        listeningToAnimator = true;
    }

    if (mask.isShowing())
        animator.animateComponent (&mask, mask.getBounds(), 0.0f, fadeMilliseconds, true, 1.0, 1.0);

    mask.setVisible (false);
}

void CustomPopup::flash()
{
    animator.cancelAllAnimations (true);

    // The isShowing test needs the screen visible, and the fade runs on a snapshot taken from it,
    // so the screen itself can be hidden again straight after.
    screen.setVisible (true);
    screen.setAlpha (flashStartAlpha);

    if (screen.isShowing())
        animator.animateComponent (&screen, screen.getBounds(), 0.0f, flashMilliseconds, true, 1.0, 1.0);

    screen.setVisible (false);
}

void CustomPopup::changeListenerCallback (juce::ChangeBroadcaster*)
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);

    // The keys go back where they were, unless something else has taken them meanwhile.
    if (hasKeyboardFocus (true) && focusBeforeShow != nullptr && focusBeforeShow->isShowing())
        focusBeforeShow->grabKeyboardFocus();

    focusBeforeShow = nullptr;
    // Hidden only after the focus check above, since a component that holds the focus loses it on
    // being hidden.
    setVisible (false);
    setEnabled (false);
    animator.removeChangeListener (this);
    listeningToAnimator = false;
}

bool CustomPopup::isShown() const
{
    // The box goes at once in hide while the overlay stays a little longer, so both are tested.
    return isVisible() && box.isVisible();
}

bool CustomPopup::isOutsideBox (juce::Point<int> position) const
{
    return ! box.getBoundsInParent().contains (position);
}

void CustomPopup::mouseDown (const juce::MouseEvent& e)
{
    if (hideOnOutsideClick && isAnswerable() && isOutsideBox (e.getPosition()))
        hide();
}

void CustomPopup::parentHierarchyChanged()
{
    if (auto* parent = getParentComponent())
    {
        const auto bounds = parent->getLocalBounds();
        setBounds (bounds);
        mask.setBounds (bounds);
        screen.setBounds (bounds);
    }
}

void CustomPopup::paint (juce::Graphics& g)
{
    const int w = box.getWidth();
    const int h = box.getHeight();

    // The shadow depends only on the box's size, so moving the box reuses the image. A box of 400
    // by 247 needs an image of 500 by 347.
    if (shadowImage.isNull() || shadowImage.getWidth() != w + 2 * shadowMargin || shadowImage.getHeight() != h + 2 * shadowMargin)
    {
        shadowImage = juce::Image (juce::Image::ARGB, w + 2 * shadowMargin, h + 2 * shadowMargin, true);
        juce::Graphics shadowGraphics (shadowImage);
        juce::Path outline;
        outline.addRoundedRectangle ((float) shadowMargin, (float) shadowMargin, (float) w, (float) h, shadowCornerSize);
        juce::DropShadow (shadowColour, shadowRadius, { 0, 5 }).drawForPath (shadowGraphics, outline);
    }

    if (box.isVisible())
        g.drawImageAt (shadowImage, box.getX() - shadowMargin, box.getY() - shadowMargin);
}

std::unique_ptr<juce::TextEditor> createTextEditor (const juce::String& name, juce::juce_wchar passwordCharacter)
{
    return std::make_unique<juce::TextEditor> (name, passwordCharacter);
}

} // namespace Halvorn
