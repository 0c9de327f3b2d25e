#pragma once

#include "browser/XServer.h"
#include "browser/look/VelmoraLookAndFeel.h"
#include "sanitizers/SanitizerBuild.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Halvorn::Testing
{
/** Lets the message loop run (timers, repaints, asynchronous callbacks) for a while. */
inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Pumps until condition holds or the time runs out; returns the condition. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = defaultWaitMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition() && juce::Time::getMillisecondCounter() < end)
        pumpMessages (20);

    return condition();
}

/** Writes an image as a PNG into the test artefacts folder for a person to look at. */
inline void writeArtefact (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (VELMORA_TEST_ARTEFACTS_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    if (stream.openedOk())
        png.writeImageToStream (image, stream);
}

/** A stand-in for the editor window: a plain component of the editor's size on the desktop,
    with a texture-like backdrop so that translucent surfaces painted over it can be seen. */
class TestWindow : public juce::Component
{
public:
    explicit TestWindow (int width = 865, int height = 555)
    {
        prepareTestDisplay();
        setOpaque (true);
        setBounds (60, 40, width, height);
        addToDesktop (0);
        setVisible (true);
    }

    ~TestWindow() override
    {
        removeFromDesktop();
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff202838));
    }
};

/** The editor stand-in with the plug-in's look installed on it and as the default, as the
    editor does. */
struct EditorWindow
{
    EditorWindow()
        : look (window)
    {
        window.setLookAndFeel (&look);
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
    }

    ~EditorWindow()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        window.setLookAndFeel (nullptr);
    }

    TestWindow window;
    VelmoraLookAndFeel look;
};

/** The pixel's alpha-weighted colour distance from colour in 0..255 units, ignoring alpha. */
inline int rgbDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

/** The pixel of largest alpha inside area (text strokes at full coverage carry the colour's
    own alpha). */
inline juce::Colour strongestPixel (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best (0x00000000);
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);

    return best;
}

/** The brightest pixel inside area. */
inline juce::Colour brightestPixel (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best (0x00000000);
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > best.getBrightness())
                best = image.getPixelAt (x, y);

    return best;
}

/** Counts pixels in area for which predicate holds. */
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& predicate)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++count;

    return count;
}

} // namespace Halvorn::Testing
