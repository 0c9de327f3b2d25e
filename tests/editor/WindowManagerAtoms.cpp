// The tests' X server runs no window manager, so the window-manager atoms that JUCE looks
// up without creating them do not exist there, and JUCE would then set window properties
// named by atom 0, which the server rejects. Creating the atoms before anything else runs
// gives the test windows the server a desktop session would have. libX11 is opened at
// run time, as JUCE itself opens it, and stays loaded for the process.

#include <dlfcn.h>

namespace
{
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

        if (x11 == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

        if (openDisplay != nullptr && internAtom != nullptr)
        {
            if (void* display = openDisplay (nullptr))
            {
                const char* const names[] = {
                    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                    "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                    "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS",
                    "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_ACTION_MOVE",
                    "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE",
                    "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE", "_NET_WM_ICON", "_NET_WM_NAME", "_NET_WM_PID"
                };

                for (const auto* name : names)
                    internAtom (display, name, 0);

                // Kept open: the server forgets its atoms when its last client leaves.
                connection = display;
            }
        }
    }

    void* connection = nullptr;
};

const WindowManagerAtoms windowManagerAtoms;
}
