/*
 * Draws an editor's text in the embedded faces and keeps one process-wide list of open editors'
 * looks, from which the framework's default is chosen. Opening appends a look and installs it;
 * closing takes it out and, if needed, installs the newest one left.
 */
#include "editor/look/EditorLookAndFeel.h"

#include "editor/look/EditorFonts.h"

#include <algorithm>
#include <vector>

namespace Halvorn
{
EditorLookAndFeel::EditorLookAndFeel (juce::Component& window)
    : VelmoraLookAndFeel (window)
{
}

juce::Typeface::Ptr EditorLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    return EditorFonts::getTypefaceFor (font);
}

//==============================================================================
namespace
{
/** The looks of the open editors, oldest first. */
std::vector<juce::LookAndFeel*>& openLooks()
{
    static std::vector<juce::LookAndFeel*> looks;
    return looks;
}
}

DefaultLookAndFeel::DefaultLookAndFeel (juce::LookAndFeel& editorsLook)
    : look (editorsLook)
{
    JUCE_ASSERT_MESSAGE_THREAD
    openLooks().push_back (&look);
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
}

DefaultLookAndFeel::~DefaultLookAndFeel()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& looks = openLooks();
    looks.erase (std::find (looks.begin(), looks.end(), &look));

    // With looks A, B and C open, closing B leaves C as the default.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &look)
        juce::LookAndFeel::setDefaultLookAndFeel (looks.empty() ? nullptr : looks.back());
}

int DefaultLookAndFeel::getNumOpen()
{
    return (int) openLooks().size();
}

}
