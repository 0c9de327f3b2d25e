// A name typed into the export chooser keeps all of its text: the file's extension is
// added unless the name already ends with it, so a version number after a dot stays.

#include "editor/programs/ProgramWindowTestUtils.h"

#include "browser/XServer.h"

#include "editor/menus/ConfigurationMenu.h"
#include "editor/programs/ProgramManagerDelegate.h"
#include "TemporaryFolder.h"

using namespace Halvorn;
using namespace EditorTest;

namespace
{
using ExportFileNameTest = ProgramWindowTest;
}

TEST_F (ExportFileNameTest, ATypedNameIsWrittenWithTheExtensionAddedUnlessItEndsWithIt)
{
    const struct
    {
        bool wholeBank;
        const char* typed;
        const char* written;
    } cases[] = {
        { true, "My Bank v1.2", "My Bank v1.2.vmbank" },
        { true, "Mine.VMBANK", "Mine.VMBANK" },
        { true, "Live set", "Live set.vmbank" },
        { false, "Lead 2.0", "Lead 2.0.vmpreset" },
        { false, "Pad.vmpreset", "Pad.vmpreset" },
    };

    const Halvorn::Testing::ParkPointerAfterwards parking;
    const auto temp = VelmoraTest::makeUniqueTemporaryFolder ("velmora-export-name");
    VelmoraAudioProcessorEditor::setCurrentDirectorySetting (temp);
    setBank ({ { "Pad", "Keys" } });
    auto& chooser = editor->getFileChooser();

    for (const auto& c : cases)
    {
        if (c.wholeBank)
            ConfigurationMenu::act (ConfigurationMenu::exportPresets, *editor);
        else
            dynamic_cast<VelmoraAudioProcessorEditor::ProgramManagerDelegate&> (*browser().getListener())
                .exportProgram (editor->getEditorState().getProgramTree (0).createCopy());

        ASSERT_TRUE (chooser.isShown()) << c.typed;
        auto* fileBrowser = chooser.getBrowser();
        ASSERT_NE (fileBrowser, nullptr);
        dispatchFor (300);

        // A click in the name box selects its text, which the typed name then replaces. The
        // window may have lost the server's keyboard focus meanwhile (to a tooltip, say), so
        // like a user the test clicks again when the first click only activated the window.
        auto& nameBox = fileBrowser->getNameBox();

        for (int attempt = 0; attempt < 3 && ! (nameBox.hasKeyboardFocus (true) && editor->getPeer()->isFocused()); ++attempt)
        {
            editor->toFront (true);
            Halvorn::Testing::clickOn (nameBox);
            dispatchUntil ([&]
                           { return nameBox.hasKeyboardFocus (true) && editor->getPeer()->isFocused(); },
                           1000);
        }

        ASSERT_TRUE (nameBox.hasKeyboardFocus (true)) << c.typed;
        Halvorn::Testing::typeText (c.typed);
        ASSERT_TRUE (dispatchUntil ([&]
                                    { return nameBox.getText() == c.typed; }))
            << nameBox.getText();

        if (c.wholeBank && juce::String (c.typed) == "My Bank v1.2")
            writeScreenshot (*editor, "export-typed-name.png");

        auto& action = chooser.getActionButton();
        Halvorn::Testing::clickOn (action);

        const auto expected = temp.getChildFile (c.written);
        EXPECT_TRUE (dispatchUntil ([&]
                                    { return expected.existsAsFile() && expected.getSize() > 10; }))
            << c.typed;
        EXPECT_EQ (temp.findChildFiles (juce::File::findFiles, false).size(), 1) << c.typed;
        temp.deleteRecursively();
        temp.createDirectory();
        ASSERT_TRUE (dispatchUntil ([&]
                                    { return ! chooser.isShown(); }));
    }

    temp.deleteRecursively();
}
