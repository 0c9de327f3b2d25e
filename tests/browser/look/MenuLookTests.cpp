// Menus and dialog boxes of the plug-in's look, painted into images and, for whole menus,
// shown as real menu windows under the X server.

#include "browser/BrowserTestUtils.h"
#include "browser/XServer.h"

#include "browser/look/LookImages.h"
#include "browser/look/VelmoraLookAndFeel.h"
#include "browser/look/VelmoraMenuItem.h"

#include <gtest/gtest.h>

using namespace Halvorn;
using namespace Halvorn::Testing;

namespace
{
juce::Image paintBackground (VelmoraLookAndFeel& look, juce::Component& surface)
{
    juce::Image image (juce::Image::ARGB, surface.getWidth(), surface.getHeight(), true);
    juce::Graphics g (image);
    look.drawPopupMenuBackground (g, surface.getWidth(), surface.getHeight(), surface);
    return image;
}

// Surface row s shows texture row s - offset, repeated every texture height.
juce::Colour texturePixel (const juce::Image& texture, int x, int y, int offset)
{
    const int h = texture.getHeight();
    return texture.getPixelAt (x % texture.getWidth(), (((y - offset) % h) + h) % h);
}

void expectSameColour (juce::Colour actual, juce::Colour expected, const juce::String& where)
{
    EXPECT_LE (rgbDistance (actual, expected), 6) << where << ": " << actual.toString() << " vs " << expected.toString();
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), 2) << where;
}

juce::Component* findMenuWindow()
{
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* c = juce::Desktop::getInstance().getComponent (i); c != nullptr && c->getName() == "menu" && c->isShowing())
            return c;

    return nullptr;
}

template <typename Type>
juce::Array<Type*> findChildren (juce::Component& parent)
{
    juce::Array<Type*> found;

    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child))
            found.add (typed);

        found.addArray (findChildren<Type> (*child));
    }

    return found;
}

bool isCyan (juce::Colour c)
{
    return c.getAlpha() > 100 && c.getRed() < 90 && c.getGreen() > 200 && c.getBlue() > 200;
}
} // namespace

TEST (MenuLook, DialogBoxBackgroundIsTheTextureAlignedWithTheEditor)
{
    TestWindow editor;
    VelmoraLookAndFeel look (editor);
    const auto texture = loadLookImage (LookImages::backgroundTexture);
    const auto tallTexture = loadLookImage (LookImages::popupTexture);
    ASSERT_TRUE (texture.isValid());
    ASSERT_TRUE (tallTexture.isValid());

    juce::Component box;
    editor.addAndMakeVisible (box);

    struct Case
    {
        juce::Rectangle<int> bounds;
        int expectedOffset;
        bool tallTexture;
    };

    const Case cases[] = {
        // Top at editor row 100: the texture starts 150 + 50 rows higher.
        { { 100, 100, 300, 250 }, -200, false },
        // Near the editor's bottom the texture may not end above the box's bottom.
        { { 100, 400, 300, 500 }, 500 - 555, false },
        // Too tall for the background texture: the tall one, scrolled the same way.
        { { 100, 0, 300, 600 }, -150, true },
    };

    for (const auto& c : cases)
    {
        box.setBounds (c.bounds);
        const auto image = paintBackground (look, box);
        const auto& source = c.tallTexture ? tallTexture : texture;

        for (int y : { 40, c.bounds.getHeight() / 2, c.bounds.getHeight() - 40 })
            for (int x : { 40, 77, c.bounds.getWidth() - 40 })
                expectSameColour (image.getPixelAt (x, y), texturePixel (source, x, y, c.expectedOffset),
                                  "box at " + c.bounds.toString() + ", pixel " + juce::String (x) + "," + juce::String (y));

        // Rounded corners: transparent outside the outline; the outline over the texture.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        const int middle = c.bounds.getWidth() / 2;
        const auto edge = image.getPixelAt (middle, 1);
        const auto expectedEdge = texturePixel (source, middle, 1, c.expectedOffset).overlaidWith (juce::Colour (0xb3b6c7e0));
        EXPECT_LE (rgbDistance (edge, expectedEdge), 12) << edge.toString() << " vs " << expectedEdge.toString();
    }

    // Taller than both textures: one stretched column, the same across the width.
    box.setBounds (0, 0, 300, 1700);
    const auto tall = paintBackground (look, box);
    for (int y : { 100, 900, 1600 })
        expectSameColour (tall.getPixelAt (60, y), tall.getPixelAt (240, y), "stretched row " + juce::String (y));
    EXPECT_NE (tall.getPixelAt (150, 100).getARGB(), tall.getPixelAt (150, 1600).getARGB());

    // A surface that cannot show what lies behind it gets textured corners rather than its
    // own fill.
    box.setBounds (100, 100, 300, 250);
    box.setOpaque (true);
    const auto opaque = paintBackground (look, box);
    expectSameColour (opaque.getPixelAt (0, 0), texturePixel (texture, 0, 0, -200), "opaque corner");

    box.setOpaque (false);
    box.setBounds (100, 100, 300, 250);
    writeArtefact (paintBackground (look, box), "look_dialog_background");
}

TEST (MenuLook, MenuItemsUseTheMenuColoursAndFadeDownTheEditor)
{
    TestWindow editor;
    VelmoraLookAndFeel look (editor);

    juce::Component item;
    editor.addAndMakeVisible (item);
    const juce::String text ("Load Bank Snapshot");

    auto paintItem = [&] (int top, bool highlighted, bool active, const juce::Colour* colour = nullptr, bool separator = false)
    {
        item.setBounds (0, top, 240, 20);
        juce::Image image (juce::Image::ARGB, 240, 20, true);
        juce::Graphics g (image);
        look.drawPopupMenuItem (g, item.getLocalBounds(), separator, active, highlighted, false, false, text, {}, nullptr, colour, item);
        return image;
    };

    const juce::Rectangle<int> textArea (25, 0, 200, 20);

    // Plain items near the top: the menu text colour, alpha b3.
    const auto plain = paintItem (20, false, true);
    const auto plainText = strongestPixel (plain, textArea);
    EXPECT_LE (rgbDistance (plainText, juce::Colour (0xffdcecff)), 30) << plainText.toString();
    EXPECT_GT (plainText.getAlpha(), 0x90);
    EXPECT_LE (plainText.getAlpha(), 0xb3);

    // One editor height below row 100 the alpha is three quarters of it.
    const auto faded = strongestPixel (paintItem (100 + 555, false, true), textArea);
    EXPECT_NEAR ((double) faded.getAlpha() / plainText.getAlpha(), 0.75, 0.03);

    // Highlighted: cyan text over a glow starting at 5h/8, whatever colour the item asks for.
    const juce::Colour red (0xffff0000);
    for (const auto* colour : { (const juce::Colour*) nullptr, &red })
    {
        const auto highlighted = paintItem (300, true, true, colour);
        EXPECT_GT (countPixels (highlighted, textArea, isCyan), 20);
        EXPECT_EQ (countPixels (highlighted, textArea, [] (juce::Colour c)
                                { return c.getRed() > 200 && c.getGreen() < 100; }),
                   0);

        // Left of the text the glow shows at half opacity; a plain item has nothing there.
        const auto glow = strongestPixel (highlighted, { 13, 0, 10, 20 });
        EXPECT_GT (glow.getAlpha(), 20);
        EXPECT_LT (glow.getAlpha(), 140);
        EXPECT_EQ (strongestPixel (plain, { 13, 0, 10, 20 }).getAlpha(), 0);
        writeArtefact (highlighted, colour == nullptr ? "look_menu_item_highlighted" : "look_menu_item_highlighted_red");
    }

    // An item with its own colour uses it when not highlighted.
    const auto redItem = strongestPixel (paintItem (20, false, true, &red), textArea);
    EXPECT_LE (rgbDistance (redItem, red), 30);

    // Inactive items are drawn at opacity 0.3.
    const auto inactive = strongestPixel (paintItem (20, false, false), textArea);
    EXPECT_NEAR (inactive.getAlpha(), 0.3 * 255, 8);

    // Separators: one dark line across the middle.
    const auto separator = paintItem (20, false, true, nullptr, true);
    EXPECT_NEAR (separator.getPixelAt (120, 10).getAlpha(), 0x3f, 4);
    EXPECT_EQ (separator.getPixelAt (120, 3).getAlpha(), 0);
}

TEST (MenuLook, IdealItemSizes)
{
    TestWindow editor;
    VelmoraLookAndFeel look (editor);

    const auto shortText = juce::String ("Init");
    const int shortWidth = juce::roundToInt (look.getPopupMenuFont().getStringWidthFloat (shortText));

    struct Case
    {
        juce::String text;
        bool separator;
        int standardHeight, width, height;
    };

    const Case cases[] = {
        { juce::String::repeatedString ("Long program name ", 10), false, 0, 200 + 2 * 20, 20 },
        { shortText, false, 0, shortWidth + 40, 20 },
        { shortText, false, 26, shortWidth + 52, 26 },
        { {}, true, 0, 50, 10 },
        { {}, true, 24, 50, 12 },
    };

    for (const auto& c : cases)
    {
        int w = 0, h = 0;
        look.getIdealPopupMenuItemSize (c.text, c.separator, c.standardHeight, w, h);
        EXPECT_EQ (w, c.width) << c.text;
        EXPECT_EQ (h, c.height) << c.text;
    }
}

TEST (MenuLook, MenuWindowShowsTheTextureAndHighlightsTheItemUnderThePointer)
{
    TestWindow editor;
    VelmoraLookAndFeel look (editor);
    editor.setLookAndFeel (&look);
    juce::LookAndFeel::setDefaultLookAndFeel (&look);

    juce::Component target;
    target.setBounds (40, 120, 100, 24);
    editor.addAndMakeVisible (target);

    juce::PopupMenu menu;
    menu.addItem (1, "Load Bank...");
    menu.addItem (2, "Save Bank...", true, true);
    menu.addSeparator();
    menu.addItem (3, "Restore Factory Bank", false);
    juce::PopupMenu sub;
    sub.addItem (10, "Snapshot");
    menu.addSubMenu ("More", sub);

    // Menus stay open only while the plug-in's window is the active one, as after a click.
    clickOn (editor, { 5, 5 });

    int chosen = -1;
    withVelmoraMenuItems (menu).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                                               [&chosen] (int result)
                                               { chosen = result; });

    ASSERT_TRUE (pumpUntil ([]
                            { return findMenuWindow() != nullptr; }));
    pumpMessages (200);
    auto* window = findMenuWindow();
    ASSERT_NE (window, nullptr);

    const auto items = findChildren<VelmoraMenuItem> (*window);
    ASSERT_EQ (items.size(), 4); // the separator stays a plain item

    // Point at the second item like a user would; the menu follows the pointer.
    auto* second = items[1];
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (second->getScreenBounds().getCentre().toFloat());
    ASSERT_TRUE (pumpUntil ([second]
                            { return second->isItemHighlighted(); }));
    pumpMessages (100);

    const auto snapshot = window->createComponentSnapshot (window->getLocalBounds());
    writeArtefact (snapshot, "look_menu_window");

    // Beside the texts, the background is the texture aligned with the editor.
    const auto texture = loadLookImage (LookImages::backgroundTexture);
    const int h = window->getHeight();
    const int half = (int) (editor.getLocalPoint (window, juce::Point<int>()).y * 0.5);
    const int offset = juce::jmax (juce::jmin (-150 - half, 0), h - texture.getHeight());
    const auto firstBounds = window->getLocalArea (items[0], items[0]->getLocalBounds());

    for (int y = firstBounds.getY() + 2; y < firstBounds.getBottom() - 2; y += 3)
        expectSameColour (snapshot.getPixelAt (window->getWidth() - 10, y),
                          texturePixel (texture, window->getWidth() - 10, y, offset), "menu row " + juce::String (y));

    // A window that cannot be transparent (no compositor, as here) is textured into its
    // corners rather than left white.
    if (window->isOpaque())
    {
        expectSameColour (snapshot.getPixelAt (0, 0), texturePixel (texture, 0, 0, offset), "opaque menu corner");
    }

    // Only the item under the pointer is drawn highlighted.
    EXPECT_GT (countPixels (snapshot, window->getLocalArea (second, second->getLocalBounds()), isCyan), 20);
    EXPECT_EQ (countPixels (snapshot, firstBounds, isCyan), 0);

    // A press on it answers with its id and closes the menu.
    clickOn (*second);
    EXPECT_TRUE (pumpUntil ([&chosen]
                            { return findMenuWindow() == nullptr && chosen != -1; }));
    EXPECT_EQ (chosen, 2);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    editor.setLookAndFeel (nullptr);
}
