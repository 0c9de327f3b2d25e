#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Halvorn::Testing
{
/** Readies the virtual X server for the test's windows, once per process: creates the
    window-manager atoms that the framework expects to find (there is no window manager to
    create them) and reports X errors instead of ending the process on them. */
void prepareTestDisplay();

/** Presses the left mouse button at a screen position through the X server's test
    extension, so the press reaches the windows exactly as a user's would; the message loop
    runs until the press and release have been delivered. */
void clickAt (juce::Point<int> screenPosition);

/** Moves the pointer to a screen position through the X server. */
void moveMouseTo (juce::Point<int> screenPosition);

/** Moves the pointer to a screen position and presses the left button there; the button
    stays down until releaseMouse. */
void pressAt (juce::Point<int> screenPosition);

/** Releases the left button wherever the pointer is. */
void releaseMouse();

/** Clicks the left button times times at a screen position as fast as a hand can: all the
    presses and releases reach the X server before the message loop runs again, so they
    arrive together as a user's quick double or triple click does. */
void clickRapidly (juce::Point<int> screenPosition, int times);

/** Clicks at a screen position and returns at once, without running the message loop:
    for a test that waits for the click's effect itself. */
void clickWithoutWaiting (juce::Point<int> screenPosition);

/** Presses and releases a key named as the X server names it ("Return", "Escape", "Down",
    "a") times times in a row, all reaching the server before the message loop runs again;
    the message loop then runs until they have been delivered. Keys go to the window that
    has the keyboard focus. */
void pressKey (const char* keyName, int times = 1);

/** Types text (printable ASCII) key by key through the X server, holding Shift for the
    characters that need it, as a user's keyboard does; the message loop then runs until the
    keys have been delivered. Keys go to the window that has the keyboard focus. */
void typeText (const juce::String& text);

/** Moves the pointer to the far corner of the screen, away from every test window, where
    tests that send their mouse events to a window directly expect it. */
void parkPointer();

/** Parks the pointer when it goes: for a test that moves the real pointer over its windows,
    so that the tests after it find it where they expect it. */
struct ParkPointerAfterwards
{
    ParkPointerAfterwards() = default;
    ParkPointerAfterwards (const ParkPointerAfterwards&) = delete;
    ParkPointerAfterwards& operator= (const ParkPointerAfterwards&) = delete;

    ~ParkPointerAfterwards()
    {
        parkPointer();
    }
};

/** Clicks the centre of a component, or a point given in its own coordinates. */
inline void clickOn (juce::Component& component)
{
    clickAt (component.getScreenBounds().getCentre());
}

inline void clickOn (juce::Component& component, juce::Point<int> localPosition)
{
    clickAt (component.localPointToGlobal (localPosition));
}

} // namespace Halvorn::Testing
