#pragma once

#include "core/state/StateTreeIds.h"
#include "editor/WindowTestUtils.h"
#include "editor/window/ProcessorRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace EditorTest
{
namespace ids = Halvorn::StateTreeIds;

/** A window on screen over a processor whose blocks run on their own thread, with helpers
    that read the processor's programs and replace its bank. Both clipboards start empty. */
class ProgramWindowTest : public ::testing::Test
{
protected:
    ProgramWindowTest()
    {
        Halvorn::ProgramManager::programClipBoard() = {};
        Halvorn::ProgramManager::midiClipBoard() = {};
        editor = openEditor();
    }

    ~ProgramWindowTest() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        editor.reset();
        Halvorn::ProgramManager::programClipBoard() = {};
        Halvorn::ProgramManager::midiClipBoard() = {};
    }

    std::unique_ptr<Halvorn::VelmoraAudioProcessorEditor> openEditor()
    {
        auto window = rig.createEditor();
        window->addToDesktop (0);
        window->setVisible (true);
        dispatchFor (30);
        return window;
    }

    Halvorn::ProgramManager& browser()
    {
        return editor->getProgramBrowser();
    }

    /** The processor's whole state, copied as another thread may. */
    juce::ValueTree processorState()
    {
        return rig.processor->state.copyState();
    }

    juce::ValueTree processorPrograms()
    {
        return processorState().getChildWithName (ids::presets);
    }

    int processorCurrentProgram()
    {
        return (int) processorState()[ids::currentProgramIndex];
    }

    /** Waits until the processor's state satisfies condition and the window has heard it. */
    bool waitForProcessor (const std::function<bool (const juce::ValueTree&)>& condition)
    {
        const bool held = dispatchUntil ([&]
                                         { return condition (processorState()); });
        rig.audioThread->waitForBlock();
        dispatchFor (30);
        return held;
    }

    /** Waits until the processor has switched to program and the window shows it. */
    bool waitForCurrentProgram (int program)
    {
        return waitForProcessor ([program] (const juce::ValueTree& state)
                                 { return (int) state[ids::currentProgramIndex] == program; }) &&
               dispatchUntil ([&]
                              { return editor->getEditorState().getCurrentProgramIndex() == program; });
    }

    struct ProgramText
    {
        juce::String name, category;
    };

    /** Replaces the processor's bank by programs made from its first one, named and
        categorised as given, program 0 current; returns when the window shows them. */
    void setBank (const std::vector<ProgramText>& programs)
    {
        auto state = processorState();
        auto bank = state.getChildWithName (ids::presets);
        const auto model = bank.getChild (0).createCopy();
        bank.removeAllChildren (nullptr);

        for (const auto& text : programs)
        {
            auto program = model.createCopy();
            program.setProperty (ids::name, text.name, nullptr);
            program.setProperty (ids::category, text.category, nullptr);

            for (const auto* key : { &ids::author, &ids::url, &ids::info })
                program.setProperty (*key, juce::String(), nullptr);
            bank.appendChild (program, nullptr);
        }

        state.setProperty (ids::currentProgramIndex, 0, nullptr);
        editor->getProcessorServices().setState (state);

        ASSERT_TRUE (dispatchUntil ([&]
                                    { auto& copy = editor->getEditorState();
                                      if (copy.getNumPrograms() != (int) programs.size())
                                          return false;
                                      for (int i = 0; i < (int) programs.size(); ++i)
                                          if (copy.getProgramMetadata (i, "name") != programs[(size_t) i].name)
                                              return false;
                                      return true; }));
        dispatchFor (30);
    }

    /** The centre of a program row in the window's coordinates, scrolled into view. */
    juce::Point<int> centreOfProgramRow (int row)
    {
        auto& list = browser().getProgramList();
        list.scrollToEnsureRowIsOnscreen (row);
        dispatchFor (20);
        return editor->getLocalPoint (&list, list.getRowPosition (row, true).getCentre());
    }

    WindowRig rig;
    std::unique_ptr<Halvorn::VelmoraAudioProcessorEditor> editor;
};

/** The items of a menu as lines "id text" (disabled: "id text (off)"), separators as "-",
    submenus as "> text" followed by their items indented. */
inline juce::StringArray describeMenu (const juce::PopupMenu& menu, const juce::String& indent = {})
{
    juce::StringArray lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            lines.add (indent + "-");
        else if (item.subMenu != nullptr)
        {
            lines.add (indent + "> " + item.text);
            lines.addArray (describeMenu (*item.subMenu, indent + "  "));
        }
        else
            lines.add (indent + juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (off)"));
    }

    return lines;
}

/** Writes a picture of the topmost desktop window other than exclude (an open menu). */
inline void writeTopWindowScreenshot (juce::Component& exclude, const juce::String& fileName)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != &exclude && window->isVisible())
        {
            writeScreenshot (*window, fileName);
            return;
        }
}
}
