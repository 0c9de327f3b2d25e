// Buttons, scroll bars, text fields, combo boxes and the file browser in the plug-in's look.

#include "browser/BrowserTestUtils.h"

#include "browser/look/LookImages.h"
#include "browser/look/VelmoraLookAndFeel.h"

#include <gtest/gtest.h>

using namespace Halvorn;
using namespace Halvorn::Testing;

namespace
{
// Requires low red, which separates the highlight from the normal name colour b3dcecff, whose red
// is 220.
bool isCyan (juce::Colour c)
{
    return c.getAlpha() > 100 && c.getRed() < 90 && c.getGreen() > 200 && c.getBlue() > 200;
}

// Wider than isCyan, so that it also catches a soft blue glow. The normal name colour stays out:
// its blue exceeds its red by 255 - 220 = 35, below the margin of 40.
bool isBluish (juce::Colour c)
{
    return c.getAlpha() > 0 && c.getBlue() > c.getRed() + 40;
}
} // namespace

TEST (ControlLook, ButtonFillFollowsEnabledHoverAndPress)
{
    TestWindow editor;
    VelmoraLookAndFeel look (editor);
    juce::TextButton button ("Load");
    button.setBounds (0, 0, 80, 30);
    editor.addAndMakeVisible (button);

    struct Case
    {
        bool enabled, over, down;
        juce::uint32 fill;
    };

    // The fills share the colour b6c7e0 and differ only in alpha: 0x59 for hover, 0xbf for a press
    // with the pointer elsewhere, and 0x33 at rest. A disabled button stays at 0x33 whatever the
    // pointer does.
    const Case cases[] = {
        { true, true, true, 0x59b6c7e0 }, // pressed with the pointer on it looks like hover
        { true, true, false, 0x59b6c7e0 },
        { true, false, true, 0xbfb6c7e0 },
        { true, false, false, 0x33b6c7e0 },
        { false, true, true, 0x33b6c7e0 },
    };

    for (const auto& c : cases)
    {
        button.setEnabled (c.enabled);
        juce::Image image (juce::Image::ARGB, 80, 30, true);
        juce::Graphics g (image);
        // Red is passed as the button's own colour and appears in none of the expected fills, so a
        // look that used it would fail.
        look.drawButtonBackground (g, button, juce::Colours::red, c.over, c.down);

        const auto centre = image.getPixelAt (40, 15);
        EXPECT_NEAR (centre.getAlpha(), juce::Colour (c.fill).getAlpha(), 2) << c.enabled << c.over << c.down;
        // ARGB images store colours multiplied by alpha, so reading them back magnifies rounding.
        // At alpha 0x33, which is 51 of 255, one stored step becomes 5 in the colour, hence the
        // wider tolerance.
        EXPECT_LE (rgbDistance (centre, juce::Colour (c.fill)), 8);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // rounded corner
    }
}

TEST (ControlLook, ScrollBarThumbInsetAndTrack)
{
    TestWindow editor;
    VelmoraLookAndFeel look (editor);
    juce::ScrollBar bar (true);
    editor.addAndMakeVisible (bar);

    for (int width : { 10, 16 })
    {
        juce::Image image (juce::Image::ARGB, width, 200, true);
        juce::Graphics g (image);
        // The thumb starts at row 50 and is 100 long, so row 100 lies in its middle and row 20 is
        // bare track.
        look.drawScrollbar (g, bar, 0, 0, width, 200, true, 50, 100, false, false);

        // Only bars wider than 15 pull the thumb in from the edge: width 16 gives an inset of 1,
        // width 10 gives none. The column at the inset must already have the full alpha.
        const int inset = width > 15 ? 1 : 0;
        EXPECT_EQ (image.getPixelAt (inset, 100).getAlpha(), 0x7f) << width;
        EXPECT_EQ (image.getPixelAt (width / 2, 20).getAlpha(), 0) << width; // no track
        if (inset > 0)
        {
            EXPECT_EQ (image.getPixelAt (0, 100).getAlpha(), 0);
        }

        // Needs a fresh image, because a translucent thumb painted over the first one would add up
        // to a higher alpha.
        juce::Image dragged (juce::Image::ARGB, width, 200, true);
        juce::Graphics dg (dragged);
        look.drawScrollbar (dg, bar, 0, 0, width, 200, true, 50, 100, false, true);
        EXPECT_EQ (dragged.getPixelAt (width / 2, 100).getAlpha(), 0xb3);
    }

    // Content that fits draws nothing.
    juce::Image empty (juce::Image::ARGB, 16, 200, true);
    juce::Graphics eg (empty);
    look.drawScrollbar (eg, bar, 0, 0, 16, 200, true, 0, 0, false, false);
    EXPECT_EQ (strongestPixel (empty, empty.getBounds()).getAlpha(), 0);
}

TEST (ControlLook, TextFieldIsTexturedBeforeAnyMenuAndComboArrowSitsAtFixedRows)
{
    TestWindow editor;
    VelmoraLookAndFeel look (editor);
    editor.setLookAndFeel (&look);

    juce::TextEditor field;
    field.setBounds (70, 200, 200, 24);
    editor.addAndMakeVisible (field);

    juce::Image image (juce::Image::ARGB, 200, 24, true);
    juce::Graphics g (image);
    look.fillTextEditorBackground (g, 200, 24, field);

    // Unfocused: the texture lines up with the window 30 rows further down.
    const auto texture = loadLookImage (LookImages::backgroundTexture);
    for (int y : { 6, 12, 18 })
    {
        // Row 6 of the field is compared with texture row 6 + 30 + 200 = 236, where 200 is the
        // field's top in the window. The column is counted from the field's own left edge, without
        // its x of 70.
        const auto expected = texture.getPixelAt (100 % texture.getWidth(), y + 30 + 200);
        EXPECT_LE (rgbDistance (image.getPixelAt (100, y), expected), 6) << y;
    }

    juce::ComboBox box;
    box.setBounds (10, 300, 200, 40);
    editor.addAndMakeVisible (box);
    juce::Image comboImage (juce::Image::ARGB, 200, 40, true);
    juce::Graphics cg (comboImage);
    look.drawComboBox (cg, 200, 40, false, 170, 0, 30, 40, box);
    // The box is 40 rows high, so its middle is row 20. Ink at row 9 and none at row 25 show that
    // the arrow keeps to rows near the top instead of being centred.
    EXPECT_GT (comboImage.getPixelAt (176, 9).getAlpha(), 200);
    EXPECT_EQ (comboImage.getPixelAt (176, 25).getAlpha(), 0);

    auto snapshot = editor.createComponentSnapshot ({ 0, 180, 300, 180 });
    writeArtefact (snapshot, "look_text_field_and_combo");
    // The look is declared after the editor and so is destroyed first; the editor must let go of
    // it before that.
    editor.setLookAndFeel (nullptr);
}

TEST (FileBrowserLook, RowsShowNameColoursAndGlowForFolderFileAndSelection)
{
    TestWindow editor;
    VelmoraLookAndFeel look (editor);
    editor.setLookAndFeel (&look);

    // createTempFile only picks an unused name, so the directory still has to be created.
    const auto folder = juce::File::createTempFile ("browser-rows");
    ASSERT_TRUE (folder.createDirectory());
    folder.getChildFile ("Basses").createDirectory();
    folder.getChildFile ("Lead.vmpreset").replaceWithText ("preset");
    folder.getChildFile ("Pad.vmpreset").replaceWithText ("preset");

    // Scans the folder in the background for the contents list. It is declared before the list so
    // that it outlives it, and it must be running or the wait below would time out.
    juce::TimeSliceThread thread ("Juce FileBrowser");
    thread.startThread();
    juce::DirectoryContentsList contents (nullptr, thread);
    contents.setDirectory (folder, true, true);
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! contents.isStillLoading() && contents.getNumFiles() == 3; }));

    juce::FileListComponent list (contents);
    list.setBounds (20, 20, 400, 200);
    list.setRowHeight (24);
    editor.addAndMakeVisible (list);

    // Looks rows up by name so that the test does not depend on how the list sorts folders and
    // files.
    auto rowOf = [&] (const juce::String& name)
    {
        for (int i = 0; i < contents.getNumFiles(); ++i)
            if (contents.getFile (i).getFileName() == name)
                return i;
        return -1;
    };

    const int folderRow = rowOf ("Basses");
    const int fileRow = rowOf ("Lead.vmpreset");
    const int selectedRow = rowOf ("Pad.vmpreset");
    list.selectRow (selectedRow);
    pumpMessages (100);

    const auto image = list.createComponentSnapshot (list.getLocalBounds());
    writeArtefact (image, "look_file_rows");

    // Starts at column 32, to the right of the icon columns compared further down, so icon colours
    // do not enter the counts.
    auto nameArea = [] (int row)
    { return juce::Rectangle<int> (32, row * 24, 200, 24); };

    for (int row : { folderRow, fileRow })
    {
        EXPECT_EQ (countPixels (image, nameArea (row), isCyan), 0) << row;
        // The name in b3dcecff over the list's dark fill: a light, slightly blue grey.
        const auto brightest = [&]
        {
            // A default colour is transparent black with brightness 0, so the first pixel brighter
            // than that replaces it.
            juce::Colour best;
            for (int y = row * 24; y < row * 24 + 24; ++y)
                for (int x = 32; x < 232; ++x)
                    if (image.getPixelAt (x, y).getBrightness() > best.getBrightness())
                        best = image.getPixelAt (x, y);
            return best;
        }();
        // Where a glyph covers a pixel fully, alpha b3 gives at least 255 * 179 / 255 = 179 in
        // blue, a brightness of about 0.7, and about 154 in red. The bounds here and below leave
        // room for softened edges.
        EXPECT_GT (brightest.getBrightness(), 0.6f);
        EXPECT_GE (brightest.getBlue(), brightest.getRed());
        EXPECT_GT (brightest.getRed(), 100);
    }

    EXPECT_GT (countPixels (image, nameArea (selectedRow), isCyan), 20);
    // The unselected file row serves as the baseline, so bluish pixels that its plain text
    // produces are not taken for the glow.
    EXPECT_GT (countPixels (image, nameArea (selectedRow), isBluish), countPixels (image, nameArea (fileRow), isBluish) + 50);

    // The folder and the file get different built-in icons.
    int differing = 0;
    // Compares the same positions within both rows, from column 2 to 29, which ends before the
    // names begin.
    for (int y = 2; y < 22; ++y)
        for (int x = 2; x < 30; ++x)
            differing += image.getPixelAt (x, folderRow * 24 + y) != image.getPixelAt (x, fileRow * 24 + y) ? 1 : 0;
    EXPECT_GT (differing, 10);

    editor.removeChildComponent (&list);
    editor.setLookAndFeel (nullptr);
    // The scanning thread is stopped before its folder is deleted.
    thread.stopThread (1000);
    folder.deleteRecursively();
}

TEST (FileBrowserLook, FrameworkBrowserLayoutAndUpButton)
{
    TestWindow editor;
    VelmoraLookAndFeel look (editor);
    editor.setLookAndFeel (&look);

    const auto folder = juce::File::createTempFile ("browser-layout");
    ASSERT_TRUE (folder.createDirectory());
    for (auto* name : { "Basses", "Leads" })
        folder.getChildFile (name).createDirectory();
    for (auto* name : { "Factory.vmbank", "Glass Bells.vmpreset", "Old Bank.fxb" })
        folder.getChildFile (name).replaceWithText ("data");

    juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                        folder, nullptr, nullptr);
    editor.addAndMakeVisible (browser);
    browser.setBounds (0, 0, 600, 400);

    const auto combos = [&]
    { juce::Array<juce::Component*> a; for (auto* c : browser.getChildren()) if (dynamic_cast<juce::ComboBox*> (c)) a.add (c); return a; }();
    ASSERT_EQ (combos.size(), 1);
    // The widths fill the 600 columns: 544 for the path box, a gap of 6 and 50 for the up button.
    // Downwards, 24 rows and a gap of 10 put the list at 34; it ends at 366, and after another 10
    // the name field runs from 376 to 400.
    EXPECT_EQ (combos[0]->getBounds(), juce::Rectangle<int> (0, 0, 544, 24));

    juce::DrawableButton* up = nullptr;
    juce::Component* list = nullptr;
    juce::Component* name = nullptr;
    for (auto* c : browser.getChildren())
    {
        if (auto* b = dynamic_cast<juce::DrawableButton*> (c))
            up = b;
        // The display interface is not itself a Component, so the cast only tests for it and the
        // child pointer is what gets kept.
        if (dynamic_cast<juce::DirectoryContentsDisplayComponent*> (c) != nullptr)
            list = c;
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            name = c;
    }

    ASSERT_NE (up, nullptr);
    EXPECT_EQ (up->getName(), "up");
    EXPECT_EQ (up->getStyle(), juce::DrawableButton::ImageOnButtonBackground);
    EXPECT_EQ (up->getBounds(), juce::Rectangle<int> (550, 0, 50, 24));
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getBounds(), juce::Rectangle<int> (0, 34, 600, 332));
    ASSERT_NE (name, nullptr);
    EXPECT_EQ (name->getBounds(), juce::Rectangle<int> (50, 376, 550, 24));

    // Gives the browser time to scan the folder, so that the saved picture shows its entries.
    pumpMessages (200);
    writeArtefact (browser.createComponentSnapshot (browser.getLocalBounds()), "look_file_browser");
    editor.removeChildComponent (&browser);
    editor.setLookAndFeel (nullptr);
    folder.deleteRecursively();
}
