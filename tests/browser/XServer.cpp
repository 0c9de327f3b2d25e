#include "browser/XServer.h"

// X11 headers define names (None, Bool, Status) that clash with JUCE's, so they stay in
// this file.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>

namespace Halvorn::Testing
{
namespace
{
struct TestDisplay
{
    TestDisplay()
        : display (XOpenDisplay (nullptr))
    {
    }

    ~TestDisplay()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Display* display;
};

Display* testDisplay()
{
    static TestDisplay connection;
    return connection.display;
}

int reportError (Display* display, XErrorEvent* error)
{
    char text[256] = {};
    XGetErrorText (display, error->error_code, text, sizeof (text));
    std::fprintf (stderr, "X error (request %d): %s\n", (int) error->request_code, text);
    return 0;
}

void settle (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// True when the pointer is over one of the server's windows, whose owner (here always this
// process) is sent the button's events; over the bare root window nobody is.
bool pointerIsOverAWindow (Display* display)
{
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    return XQueryPointer (display, DefaultRootWindow (display), &root, &child, &rootX, &rootY, &x, &y, &mask) && child != 0;
}

// Runs the message loop until the framework has handled a press or release sent to one of
// its windows. A slow build (a sanitizer's) or a loaded machine can take far longer than
// the usual settling time to get there; the wait is bounded in case the event goes elsewhere.
void settleUntil (const std::function<bool()>& delivered)
{
    constexpr juce::uint32 longestWaitMs = 20000;
    const auto end = juce::Time::getMillisecondCounter() + longestWaitMs;

    while (! delivered() && juce::Time::getMillisecondCounter() < end)
        settle (5);
}

void waitForPressDelivery (Display* display, int clicksBefore, int presses = 1)
{
    if (pointerIsOverAWindow (display))
        settleUntil ([clicksBefore, presses]
                     { return juce::Desktop::getInstance().getMouseButtonClickCounter() - clicksBefore >= presses; });
}

void waitForReleaseDelivery (Display* display)
{
    if (pointerIsOverAWindow (display))
        settleUntil ([]
                     { return ! juce::Desktop::getInstance().getMainMouseSource().isDragging(); });
}
} // namespace

void prepareTestDisplay()
{
    static const bool prepared = []
    {
        XSetErrorHandler (reportError);

        if (auto* display = testDisplay())
        {
            for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE" })
                XInternAtom (display, name, False);

            XSync (display, False);
        }

        return true;
    }();

    juce::ignoreUnused (prepared);
}

void moveMouseTo (juce::Point<int> screenPosition)
{
    if (auto* display = testDisplay())
    {
        XTestFakeMotionEvent (display, -1, screenPosition.x, screenPosition.y, CurrentTime);
        XFlush (display);
    }

    settle (60);
}

void parkPointer()
{
    if (auto* display = testDisplay())
    {
        const auto* screen = DefaultScreenOfDisplay (display);
        moveMouseTo ({ WidthOfScreen (screen) - 1, HeightOfScreen (screen) - 1 });
    }
}

void clickAt (juce::Point<int> screenPosition)
{
    pressAt (screenPosition);
    settle (40);
    releaseMouse();
    settle (100);
}

void pressAt (juce::Point<int> screenPosition)
{
    moveMouseTo (screenPosition);

    if (auto* display = testDisplay())
    {
        const int clicksBefore = juce::Desktop::getInstance().getMouseButtonClickCounter();
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XSync (display, False);
        waitForPressDelivery (display, clicksBefore);
    }
}

void releaseMouse()
{
    if (auto* display = testDisplay())
    {
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XSync (display, False);
        waitForReleaseDelivery (display);
    }
}

void clickRapidly (juce::Point<int> screenPosition, int times)
{
    moveMouseTo (screenPosition);

    if (auto* display = testDisplay())
    {
        const int clicksBefore = juce::Desktop::getInstance().getMouseButtonClickCounter();

        for (int i = 0; i < times; ++i)
        {
            XTestFakeButtonEvent (display, 1, True, CurrentTime);
            XTestFakeButtonEvent (display, 1, False, CurrentTime);
        }

        XSync (display, False);
        waitForPressDelivery (display, clicksBefore, times);
        waitForReleaseDelivery (display);
    }

    settle (150);
}

void clickWithoutWaiting (juce::Point<int> screenPosition)
{
    if (auto* display = testDisplay())
    {
        XTestFakeMotionEvent (display, -1, screenPosition.x, screenPosition.y, CurrentTime);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XSync (display, False);
    }
}

void pressKey (const char* keyName, int times)
{
    if (auto* display = testDisplay())
    {
        const auto keyCode = XKeysymToKeycode (display, XStringToKeysym (keyName));

        for (int i = 0; i < times; ++i)
        {
            XTestFakeKeyEvent (display, keyCode, True, CurrentTime);
            XTestFakeKeyEvent (display, keyCode, False, CurrentTime);
        }

        XSync (display, False);
    }

    settle (100);
}

void typeText (const juce::String& text)
{
    if (auto* display = testDisplay())
    {
        const auto shift = XKeysymToKeycode (display, XK_Shift_L);

        for (auto character : text)
        {
            // A printable ASCII character is its own key symbol; one that is not the first
            // symbol of its key is typed with Shift held.
            const auto symbol = (KeySym) character;
            const auto keyCode = XKeysymToKeycode (display, symbol);
            const bool shifted = XkbKeycodeToKeysym (display, keyCode, 0, 0) != symbol;

            if (shifted)
                XTestFakeKeyEvent (display, shift, True, CurrentTime);

            XTestFakeKeyEvent (display, keyCode, True, CurrentTime);
            XTestFakeKeyEvent (display, keyCode, False, CurrentTime);

            if (shifted)
                XTestFakeKeyEvent (display, shift, False, CurrentTime);
        }

        XSync (display, False);
    }

    settle (100);
}

} // namespace Halvorn::Testing
