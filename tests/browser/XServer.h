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
