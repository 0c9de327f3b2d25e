#include "browser/XServer.h"

// X11 headers define names (None, Bool, Status) that clash with JUCE's, so they stay in
// this file.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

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

void clickAt (juce::Point<int> screenPosition)
{
    moveMouseTo (screenPosition);

    if (auto* display = testDisplay())
    {
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XFlush (display);
        settle (40);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
    }

    settle (100);
}

} // namespace Halvorn::Testing
