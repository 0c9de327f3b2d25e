// The file browser offers the mounted volumes beside the user's folders, each named as the
// volume is named; choosing one in the path box opens it. Temporary folders stand in for
// the folders in which the system mounts volumes.

#include "browser/BrowserTestUtils.h"
#include "browser/XServer.h"

#include "browser/files/FileChooserPopup.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace Halvorn;
using namespace Halvorn::Testing;

namespace
{
struct StandInVolumes
{
    StandInVolumes()
    {
        // Two folders with volumes in them, one with nothing to offer and one that is missing.
        for (auto* name : { "USB STICK", "Backup 2", ".hidden" })
            media.getChildFile (name).createDirectory();

        media.getChildFile ("not a volume.txt").replaceWithText ("x");
        mnt.getChildFile ("Data disk").createDirectory();
        CustomFileBrowser::setVolumeFolders ({ media, root.getChildFile ("missing"), mnt });
    }

    ~StandInVolumes()
    {
        CustomFileBrowser::setVolumeFolders ({});
        root.deleteRecursively();
    }

    juce::File root = VelmoraTest::makeUniqueTemporaryFolder ("velmora-volumes");
    juce::File media = root.getChildFile ("media-user");
    juce::File mnt = root.getChildFile ("mnt");
};

/** The shown item of a combo box's menu whose text is text, or nullptr. */
juce::Component* findMenuItemTitled (const juce::String& text)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->getName() == "menu" && window->isShowing())
            for (auto* item : window->getChildren())
                if (auto* handler = item->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
                    return item;

    return nullptr;
}
}

TEST (CustomFileBrowser, OffersTheMountedVolumesByName_AndOpensTheOneChosenInThePathBox)
{
    StandInVolumes volumes;
    ASSERT_TRUE (volumes.media.isDirectory());

    CustomFileBrowser standard (CustomFileBrowser::openFlags, volumes.root);
    juce::StringArray names, paths;
    standard.getRoots (names, paths);

    // The user's folders, a separator, the file system's root, then the volumes by name.
    const auto separator = names.indexOf ({});
    ASSERT_GE (separator, 0);
    EXPECT_EQ (names[separator + 1], "/");
    juce::StringArray volumeNames;
    volumeNames.addArray (names, separator + 2);
    EXPECT_EQ (volumeNames.joinIntoString ("|"), "Backup 2|USB STICK|Data disk");
    EXPECT_EQ (paths[names.indexOf ("USB STICK")], volumes.media.getChildFile ("USB STICK").getFullPathName());
    EXPECT_EQ (paths[names.indexOf ("Data disk")], volumes.mnt.getChildFile ("Data disk").getFullPathName());

    EditorWindow editor;
    FileChooserPopup chooser;
    editor.window.addChildComponent (chooser);
    auto* browser = new CustomFileBrowser (CustomFileBrowser::openFlags, volumes.root);
    chooser.show ("Please select the file to load", browser, new juce::WildcardFileFilter ("*.vmbank", {}, "Preset files"), nullptr);
    pumpMessages (400);

    clickOn (browser->getPathBox());
    ASSERT_TRUE (pumpUntil ([]
                            { return findMenuItemTitled ("USB STICK") != nullptr; }));
    pumpMessages (200);

    auto* item = findMenuItemTitled ("USB STICK");
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (findMenuItemTitled (".hidden"), nullptr);
    EXPECT_EQ (findMenuItemTitled ("not a volume.txt"), nullptr);
    auto picture = editor.window.createComponentSnapshot (editor.window.getLocalBounds());
    {
        auto& menuWindow = *item->getParentComponent();
        juce::Graphics g (picture);
        g.drawImageAt (menuWindow.createComponentSnapshot (menuWindow.getLocalBounds()),
                       menuWindow.getScreenX() - editor.window.getScreenX(), menuWindow.getScreenY() - editor.window.getScreenY());
    }
    writeArtefact (picture, "file_browser_volumes");

    clickOn (*item);
    EXPECT_TRUE (pumpUntil ([&]
                            { return browser->getRoot() == volumes.media.getChildFile ("USB STICK"); }));
    EXPECT_EQ (browser->getPathBox().getText(), volumes.media.getChildFile ("USB STICK").getFullPathName());
}
