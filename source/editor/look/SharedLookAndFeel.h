#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Halvorn
{
/** One reference on the look-and-feel all open editors share.

    The first reference makes the look and installs it as the framework's default, so menus
    and windows without a look of their own use it; the last one uninstalls it before it
    goes. Closing one editor therefore never changes the look of another, and the framework
    never sees a look destroyed while it is still the default. Message thread only. */
class SharedLookAndFeel
{
public:
    /** Takes a reference, making and installing the look when none exists. */
    SharedLookAndFeel();

    /** Drops the reference; the last one uninstalls and destroys the look. Every component
        that uses the look must have let go of it before. */
    ~SharedLookAndFeel();

    /** The shared look. */
    juce::LookAndFeel& get() const noexcept
    {
        return *look;
    }

    /** Number of references held process-wide (the number of open editors). */
    static long getNumReferences();

private:
    std::shared_ptr<juce::LookAndFeel> look;

    JUCE_DECLARE_NON_COPYABLE (SharedLookAndFeel)
};

/** The look-and-feel the editors use, built once per process by SharedLookAndFeel. */
std::unique_ptr<juce::LookAndFeel> createEditorLookAndFeel();

}
