/*
 * Feeds synthetic mouse input to a window and saves pictures of components, for tests that drive a
 * real interface. Each gesture is reduced to one or more calls of a single private method, which
 * carries the modifier state and an artificial clock from event to event. The button constants
 * supply the modifiers for those gestures. The window has to be on the desktop first, since its
 * peer is fetched once, at construction.
 */
#pragma once

#include "editor/EditorTestUtils.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_graphics/juce_graphics.h>

namespace EditorTest
{
/** Sends mouse events to a window through its peer, the way the windowing system's
    events arrive, so hit testing, drags and modifier keys take the framework's own road. */
class MouseOnPeer
{
public:
    explicit MouseOnPeer (juce::Component& window)
        : peer (window.getPeer())
    {
        jassert (peer != nullptr);
    }

    void moveTo (juce::Point<int> position, juce::ModifierKeys mods = {})
    {
        send (position, mods);
    }

    void press (juce::Point<int> position, juce::ModifierKeys mods)
    {
        /* The pointer arrives with no button held before the button goes down, so the press reads
           as a fresh one at this position and not as a drag from the last. */
        send (position, mods.withoutMouseButtons());
        send (position, mods);
    }

    void dragTo (juce::Point<int> position, juce::ModifierKeys mods)
    {
        send (position, mods);
    }

    void release (juce::Point<int> position, juce::ModifierKeys mods = {})
    {
        /* Only the mouse buttons are dropped: releasing ctrlLeftButton still reports ctrl as held. */
        send (position, mods.withoutMouseButtons());
    }

    void click (juce::Point<int> position, juce::ModifierKeys mods)
    {
        press (position, mods);
        release (position, mods);
    }

private:
    void send (juce::Point<int> position, juce::ModifierKeys mods)
    {
        /* Code that asks for the global modifier state, not the event's own, must see the same
           keys. */
        juce::ModifierKeys::currentModifiers = mods;
        /* Time advances by 20 ms per event whatever the real clock does, so two clicks in a row
           have their presses 60 ms apart. */
        time += 20;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    juce::ComponentPeer* peer;
    juce::int64 time = juce::Time::currentTimeMillis();
};

inline const juce::ModifierKeys leftButton{ juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton{ juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys ctrlLeftButton{ juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };

/** Writes a picture of component into the test artefacts folder; returns the file. */
inline juce::File writeScreenshot (juce::Component& component, const juce::String& fileName)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    const auto file = juce::File (VELMORA_TEST_ARTEFACTS_DIR).getChildFile (fileName);
    /* FileOutputStream appends to an existing file, so a picture left by an earlier run has to go
       first. */
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}
}
