/*
 * Tests the MIDI learn menu in stages: what it lists for a parameter, which action a chosen id
 * leads to, and how that action changes the controller map of a running processor. The listing
 * tests fill a map directly and compare the built menu as lines of text. The id test passes act a
 * target that records calls, so it needs no processor. The last test uses a window rig with an
 * audio thread, where a change has to be waited for before the map is read.
 */
#include "core/threads/ManualCallQueue.h"
#include "editor/menus/MenuDescription.h"
#include "editor/menus/MidiLearnMenu.h"
#include "editor/services/ProcessorServicesForVelmora.h"
#include "editor/window/ProcessorRig.h"
#include "engine/parameters/VelmoraParameterIndex.h"

#include <gtest/gtest.h>

using namespace Halvorn;

namespace
{
using EditorTest::describeMenu;

/** A controller map whose changes run at once on the test thread. */
struct MapOnThisThread
{
    MapOnThisThread()
    {
        queue.synchronize();
    }

    // Declared before map because map is constructed from it; members are destroyed in reverse, so
    // the queue also outlives the map.
    vf::ManualCallQueue queue{ "Audio" };
    MidiControl map{ queue };
};

// Keeps the calls made by act as text, so one comparison covers the method, the argument order and
// the values. For example, learnMidiControl (20, 0.5f, 1.0f) is kept as "learn 20 0.5 1".
struct RecordingTarget : MidiLearnTarget
{
    void learnMidiControl (int parameter, float min, float max) override
    {
        calls.push_back ("learn " + juce::String (parameter) + " " + juce::String (min) + " " + juce::String (max));
    }

    void updateMidiControlMin (int source, int parameter, float min) override
    {
        calls.push_back ("min " + juce::String (source) + " " + juce::String (parameter) + " " + juce::String (min));
    }

    void updateMidiControlMax (int source, int parameter, float max) override
    {
        calls.push_back ("max " + juce::String (source) + " " + juce::String (parameter) + " " + juce::String (max));
    }

    void removeMidiControl (int source, int parameter) override
    {
        calls.push_back ("remove " + juce::String (source) + " " + juce::String (parameter));
    }

    std::vector<juce::String> calls;
};

// The ids and texts of the learn items, which come last in a menu with assigned sources and stand
// alone in one without.
const std::vector<juce::String> learnItems = { "1 MIDI learn whole range", "2 MIDI learn lower half", "3 MIDI learn upper half" };
}

TEST (MidiLearnMenu, ParameterWithoutControllers_GetsTheThreeLearnItemsOnly)
{
    MapOnThisThread mirror;
    // An assignment to a different parameter, which must not add a submenu to the menus built
    // below.
    mirror.map.assign (5, kOscMod, 0.0f, 1.0f);

    EXPECT_EQ (describeMenu (MidiLearnMenu::build (mirror.map, kOscPhase)), learnItems);
    EXPECT_EQ (describeMenu (MidiLearnMenu::build (mirror.map, kMasterLevel)), learnItems);
    EXPECT_TRUE (describeMenu (MidiLearnMenu::build (mirror.map, kMasterLevel + 1)).empty());
    EXPECT_TRUE (describeMenu (MidiLearnMenu::build (mirror.map, -1)).empty());
}

TEST (MidiLearnMenu, AssignedSources_GetASubmenuEachInSourceOrder)
{
    MapOnThisThread mirror;
    // Assigned in the order 128, 7, 1, so the expected order 1, 7, 128 cannot come from insertion
    // order.
    mirror.map.assign (MidiControl::kPitchWheelSource, kLpfResonance, 0.0f, 1.0f);
    mirror.map.assign (7, kLpfResonance, 0.0f, 1.0f);
    mirror.map.assign (7, kOscPhase, 0.0f, 1.0f);
    mirror.map.assign (1, kLpfResonance, 0.0f, 1.0f);
    mirror.map.assign (0, kOscPhase, 0.0f, 1.0f);

    // An entry's id encodes its source: 7 * source + 7 forgets it, + 8 sets the minimum and + 9
    // the maximum. CC 7 thus gets 56, 57 and 58, and pitch bend, source 128, gets 903, 904 and
    // 905.
    const std::vector<juce::String> expected = {
        "[Mod wheel]",
        "  15 Set current value as mininimum",
        "  16 Set current value as maximum",
        "  14 Forget controller",
        "[CC 7]",
        "  57 Set current value as mininimum",
        "  58 Set current value as maximum",
        "  56 Forget controller",
        "[Pitch bend]",
        "  904 Set current value as mininimum",
        "  905 Set current value as maximum",
        "  903 Forget controller",
        "---",
        learnItems[0],
        learnItems[1],
        learnItems[2],
    };
    EXPECT_EQ (describeMenu (MidiLearnMenu::build (mirror.map, kLpfResonance)), expected);

    const auto phaseMenu = describeMenu (MidiLearnMenu::build (mirror.map, kOscPhase));
    // Stops the test before the indexing below could run past the end of a shorter menu.
    ASSERT_GE (phaseMenu.size(), 4u);
    EXPECT_EQ (phaseMenu[0], "[CC 0]");
    EXPECT_EQ (phaseMenu[1], "  8 Set current value as mininimum");
    EXPECT_EQ (phaseMenu[3], "  7 Forget controller");
}

TEST (MidiLearnMenu, SourceTitles)
{
    const std::pair<int, const char*> cases[] = {
        { 0, "CC 0" }, { 1, "Mod wheel" }, { 2, "CC 2" }, { 127, "CC 127" }, { 128, "Pitch bend" }, { 129, "Aftertouch" }, { 130, "Channel pressure" }
    };

    for (const auto& [source, title] : cases)
        EXPECT_EQ (MidiLearnMenu::getSourceTitle (source), title) << source;
}

TEST (MidiLearnMenu, ChosenIds_ActOnTheProcessor)
{
    const struct
    {
        // The ids cover the gaps as well as the entries. 4 and 6 lie between the learn items and
        // source 0, 10 and 13 are unused places in source 0's block of seven, and 924 = 7 * 131 +
        // 7 would belong to source 131, one past the last.
        int id;
        const char* call;
    } cases[] = {
        { 0, nullptr },
        { 1, "learn 20 0 1" },
        { 2, "learn 20 0.5 0" },
        { 3, "learn 20 0.5 1" },
        { 4, nullptr },
        { 6, nullptr },
        { 7, "remove 0 20" },
        { 8, "min 0 20 0.25" },
        { 9, "max 0 20 0.25" },
        { 10, nullptr },
        { 13, nullptr },
        { 14, "remove 1 20" },
        { 905, "max 128 20 0.25" },
        { 917, "remove 130 20" },
        { 919, "max 130 20 0.25" },
        { 924, nullptr },
        { -3, nullptr },
    };

    for (const auto& c : cases)
    {
        // A fresh target for each id, so a call left from an earlier case cannot satisfy or spoil
        // this one.
        RecordingTarget target;
        MidiLearnMenu::act (c.id, kLpfResonance, 0.25f, target);

        if (c.call == nullptr)
            EXPECT_TRUE (target.calls.empty()) << c.id;
        else
            EXPECT_EQ (target.calls, std::vector<juce::String>{ c.call }) << c.id;
    }

    RecordingTarget target;
    MidiLearnMenu::act (1, kMasterLevel + 1, 0.25f, target);
    EXPECT_TRUE (target.calls.empty()) << "no menu, no action, beyond the master level";
}

TEST (MidiLearnMenu, ChosenIds_ReachTheProcessorsMapAfterTheNextBlock)
{
    EditorTest::WindowRig rig;
    ProcessorServicesForVelmora services (*rig.processor);
    auto& map = rig.state().getMidiControl();
    const int tag = kLpfResonance;
    rig.audioThread->runBetweenBlocks ([&]
                                       { map.assign (7, tag, 0.0f, 1.0f); });

    // Gives the range source holds for the parameter as "min max", or "none" once the assignment
    // is gone.
    const auto rangeOf = [&] (int source) -> juce::String
    {
        const auto list = map.getAssignments (source);

        for (int i = 0; i < list.count; ++i)
            if (list.items[i].parameter == tag)
                return juce::String (list.items[i].min) + " " + juce::String (list.items[i].max);

        return "none";
    };

    // The cases build on one another, as the map is not reset between them: 57 sets source 7's
    // minimum, 58 its maximum, and 56 removes the assignment.
    const struct
    {
        int id;
        float value;
        const char* rangeAfter;
    } cases[] = {
        { 57, 0.75f, "0.75 1" }, // minimum above the maximum: the controller runs backwards
        { 58, 0.25f, "0.75 0.25" },
        { 15, 0.5f, "0.75 0.25" }, // source 1 holds nothing of the parameter
        { 56, 0.5f, "none" },
    };

    for (const auto& c : cases)
    {
        MidiLearnMenu::act (c.id, tag, c.value, services);
        // The change reaches the map on the audio thread, so reading before a block has passed
        // could still show the old range.
        rig.audioThread->waitForBlock();
        EXPECT_EQ (rangeOf (7), c.rangeAfter) << c.id;
    }

    MidiLearnMenu::act (MidiLearnMenu::learnLowerHalf, tag, 0.5f, services);
    rig.audioThread->waitForBlock();
    EXPECT_EQ (rig.processor->getMidiProcessor().getLearnParameter(), tag);
}
