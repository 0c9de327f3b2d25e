// The program menu of a full factory bank, opened by a click on the program name, fits the
// screen it opens on, with the current program in view. The screens are made small for the
// menu by narrowing the display area the framework reports.

#include "editor/menus/MenuWindowTestUtils.h"
#include "editor/programs/ProgramWindowTestUtils.h"

#include "browser/XServer.h"
#include "browser/programs/NameIndexPair.h"
#include "core/presets/VelmoraPresetProvider.h"
#include "core/state/PluginProcessorState.h"
#include "editor/menus/ProgramMenu.h"

using namespace Halvorn;
using namespace EditorTest;

namespace
{
/** Makes every display the framework knows report the given area, until destroyed. */
class SmallScreen
{
public:
    explicit SmallScreen (juce::Rectangle<int> area)
        : displays (const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()))
        , saved (displays.displays)
    {
        for (auto& display : displays.displays)
        {
            display.totalArea = area;
            display.userArea = area;
        }
    }

    ~SmallScreen()
    {
        displays.displays = saved;
    }

private:
    juce::Displays& displays;
    juce::Array<juce::Displays::Display> saved;
};

/** A picture of the screen area with the window and the open menu where the user sees them. */
juce::Image pictureOfScreen (juce::Rectangle<int> screen, std::initializer_list<juce::Component*> windows)
{
    juce::Image picture (juce::Image::RGB, screen.getWidth(), screen.getHeight(), true);
    juce::Graphics g (picture);
    g.fillAll (juce::Colours::darkgrey);

    for (auto* window : windows)
        g.drawImageAt (window->createComponentSnapshot (window->getLocalBounds()), window->getScreenX() - screen.getX(), window->getScreenY() - screen.getY());

    return picture;
}

using ProgramMenuFitTest = ProgramWindowTest;
}

TEST_F (ProgramMenuFitTest, TheMenuOfAFullBankFitsTheScreenItOpensOn_WithTheCurrentProgramInView)
{
    const VelmoraPresetProvider factory;
    auto state = PluginProcessorState::createState (factory);
    ASSERT_EQ (factory.getNumPresets(), 254);

    std::vector<NameIndexPair> programs;

    for (int i = 0; i < factory.getNumPresets(); ++i)
        programs.push_back ({ factory.getPreset (i).getName(), i });

    const auto byName = sortedIndices (programs);

    const struct
    {
        juce::Rectangle<int> screen;
        int currentRank; // the current program's place in the menu's name order
        const char* picture;
    } cases[] = {
        { { 0, 0, 1280, 800 }, 60, "editor-program-menu-fitted.png" },
        { { 0, 0, 1024, 768 }, 250, "editor-program-menu-fitted-1024x768.png" },
        { { 0, 0, 1024, 768 }, 120, nullptr },
    };

    const Halvorn::Testing::ParkPointerAfterwards parking;

    for (const auto& c : cases)
    {
        SmallScreen smallScreen (c.screen);
        const int current = byName[(size_t) c.currentRank];
        state.setProperty (ids::currentProgramIndex, current, nullptr);
        editor->getProcessorServices().setState (state.createCopy());
        ASSERT_TRUE (dispatchUntil ([&]
                                    { return editor->getEditorState().getNumPrograms() == factory.getNumPresets() && editor->getEditorState().getCurrentProgramIndex() == current; }));
        editor->setTopLeftPosition (c.screen.getX() + 80, c.screen.getY() + 60);
        editor->toFront (true);
        dispatchFor (50);

        // A quick click: the menu opens on the press, and a button still held when a menu
        // of this size has been built (as in a slow build) would be taken for a press-drag
        // that chooses the item it is released on.
        Halvorn::Testing::clickWithoutWaiting (editor->getProgramLabel().getScreenBounds().getCentre());
        ASSERT_TRUE (dispatchUntil ([]
                                    { return findMenuWindow() != nullptr; }));
        auto* menuWindow = findMenuWindow();
        ASSERT_TRUE (dispatchUntil ([&]
                                    { return findMenuItem (*menuWindow, ProgramMenu::firstProgramId + current) != nullptr; }));
        dispatchFor (300);

        const auto menuBounds = menuWindow->getScreenBounds();
        auto* currentItem = findMenuItem (*menuWindow, ProgramMenu::firstProgramId + current);
        const auto currentBounds = currentItem->getScreenBounds();

        if (c.picture != nullptr)
        {
            const auto file = juce::File (VELMORA_TEST_ARTEFACTS_DIR).getChildFile (c.picture);
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (pictureOfScreen (c.screen, { editor.get(), menuWindow }), out);
        }

        EXPECT_TRUE (c.screen.contains (menuBounds)) << menuBounds.toString() << " on " << c.screen.toString();
        EXPECT_TRUE (menuBounds.contains (currentBounds)) << currentBounds.toString() << " in " << menuBounds.toString();

        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (dispatchUntil ([]
                                    { return findMenuWindow() == nullptr; }));
    }
}
