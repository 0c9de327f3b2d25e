#pragma once

#include "browser/look/VelmoraLookAndFeel.h"

namespace Halvorn
{
/** The plug-in's look as an editor window uses it: every text in the embedded Liberation
    Sans faces, so the window reads the same on every machine. */
class EditorLookAndFeel : public VelmoraLookAndFeel
{
public:
    /** The look of window, whose position its textures follow; window outlives it. */
    explicit EditorLookAndFeel (juce::Component& window);

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
};

/** The look menus and windows without a look of their own take: the look of the most
    recently opened editor that is still open.

    Each editor holds one of these, after its own look and before anything that uses it.
    The framework keeps only a plain pointer to its default look, so an editor closing
    while its look is the default hands the default to another open editor, or back to the
    framework when it was the last; the other editors' looks never change. Message thread
    only. */
class DefaultLookAndFeel
{
public:
    /** Makes look the default while its editor is the newest one open. */
    explicit DefaultLookAndFeel (juce::LookAndFeel& look);

    /** Hands the default on when it is this editor's look. */
    ~DefaultLookAndFeel();

    /** Number of editors holding one (the open editors). */
    static int getNumOpen();

private:
    juce::LookAndFeel& look;

    JUCE_DECLARE_NON_COPYABLE (DefaultLookAndFeel)
};

}
