/*
 * Pins down which value trees the four PluginState validators accept, from a midi map through a
 * program and a bank up to a whole state. Small builders nest valid nodes into one another, a case
 * then typically changes one detail, and the validator's answer is compared with the expected one.
 * The later tests repeat some low-level faults inside larger trees, to show that a fault deep down
 * rejects the levels around it. A juce::ValueTree is a handle to a shared node, so an edit made
 * through a child handle changes the tree it was taken from; the cases rely on this, and the
 * builders therefore make new nodes on each call.
 */
#include "core/state/PluginState.h"
#include "core/state/StateTreeIds.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Halvorn;
namespace ids = Halvorn::StateTreeIds;

namespace
{
// An entry carries tag, min and max. Cases below remove min or max in turn to show that both must
// be present.
juce::ValueTree makeEntry (int tag)
{
    return juce::ValueTree (ids::entry, { { ids::tag, tag }, { ids::min, 0.0 }, { ids::max, 1.0 } });
}

// Builds midi > controllers > controller (tag 7) > entry (tag 3), one child at each level. Cases
// that walk down with getChild (0) depend on this shape, so another node placed ahead of these
// would make them edit the wrong one.
juce::ValueTree makeMidi()
{
    juce::ValueTree controller (ids::controller, { { ids::tag, 7 } });
    controller.appendChild (makeEntry (3), nullptr);

    juce::ValueTree controllers (ids::controllers);
    controllers.appendChild (controller, nullptr);

    juce::ValueTree midi (ids::midi);
    midi.appendChild (controllers, nullptr);
    return midi;
}

// Builds a program that passes validation: its metadata properties, one midi map and three
// parameters tagged 0, 1 and 2. The tests index into those three parameters, so reducing their
// number would leave some edits without a target.
juce::ValueTree makeProgram()
{
    juce::ValueTree preset (ids::preset, { { ids::name, "Lead" }, { ids::category, "Keys" }, { ids::author, "" }, { ids::url, "" }, { ids::info, "" }, { ids::version, "1.2.5" } });
    preset.appendChild (makeMidi(), nullptr);

    juce::ValueTree parameters (ids::parameters);

    for (int k = 0; k < 3; ++k)
        parameters.appendChild (juce::ValueTree (ids::parameter, { { ids::tag, k }, { ids::value, 0.25 } }), nullptr);

    preset.appendChild (parameters, nullptr);
    return preset;
}

// Wraps the given number of programs in a state that also has a parameters node of its own,
// separate from the one inside each program. Its single parameter has tag 121, one past the 0 to
// 120 that the limits test uses for program parameters. With 0 programs the presets node is still
// there, just empty.
juce::ValueTree makeState (int numPrograms)
{
    juce::ValueTree state (ids::state, { { ids::version, 0 }, { ids::currentProgramIndex, 0 } });
    juce::ValueTree presets (ids::presets);

    // Each pass needs its own program, because a node can have only one parent.
    for (int i = 0; i < numPrograms; ++i)
        presets.appendChild (makeProgram(), nullptr);

    juce::ValueTree parameters (ids::parameters);
    parameters.appendChild (juce::ValueTree (ids::parameter, { { ids::tag, 121 }, { ids::value, 0.5 } }), nullptr);

    state.appendChild (presets, nullptr);
    state.appendChild (parameters, nullptr);
    return state;
}

// Returns a handle into the given program, not a copy, so removing a property from the result
// changes the program itself. If midi or controllers is absent, the lookups yield an invalid tree.
juce::ValueTree firstController (juce::ValueTree program)
{
    return program.getChildWithName (ids::midi).getChildWithName (ids::controllers).getChild (0);
}

/** One tree, built valid and then changed, with what each validator must say of it. */
struct ValidatorCase
{
    const char* what;
    // A function rather than a finished tree, so the nodes are made when the case runs and no edit
    // can leak into another case.
    std::function<juce::ValueTree()> build;
    bool expected;
};

// Uses EXPECT rather than ASSERT, so one failing case does not hide those after it, and its label
// tells which one failed. The validator is a plain function pointer, which fits static member
// functions only.
void expectCases (const std::vector<ValidatorCase>& cases, bool (*validator) (juce::ValueTree))
{
    for (const auto& c : cases)
        EXPECT_EQ (validator (c.build()), c.expected) << c.what;
}
}

// The controllers node is required but may be empty. What is checked in a controller or entry is
// that its properties are present, not that their values make sense.
TEST (StateTreeValidation, MidiTreeRules)
{
    expectCases ({
                     { "complete map", []
                       { return makeMidi(); },
                       true },
                     { "invalid tree", []
                       { return juce::ValueTree(); },
                       false },
                     { "no controllers", []
                       { return juce::ValueTree (ids::midi); },
                       false },
                     { "empty controllers", []
                       {
                           juce::ValueTree midi (ids::midi);
                           midi.appendChild (juce::ValueTree (ids::controllers), nullptr);
                           return midi;
                       },
                       true },
                     { "controller without tag, no entries", []
                       {
                           auto midi = makeMidi();
                           auto controller = midi.getChild (0).getChild (0);
                           // The entries go as well as the tag, which shows that a controller
                           // needs its tag even when it maps nothing.
                           controller.removeProperty (ids::tag, nullptr);
                           controller.removeAllChildren (nullptr);
                           return midi;
                       },
                       false },
                     { "entry without min", []
                       {
                           auto midi = makeMidi();
                           midi.getChild (0).getChild (0).getChild (0).removeProperty (ids::min, nullptr);
                           return midi;
                       },
                       false },
                     { "entry without max", []
                       {
                           auto midi = makeMidi();
                           midi.getChild (0).getChild (0).getChild (0).removeProperty (ids::max, nullptr);
                           return midi;
                       },
                       false },
                     { "child of controllers of another type, tagged", []
                       {
                           auto midi = makeMidi();
                           // The added node sits beside the valid controller and has a tag of its
                           // own, so the case says only that a foreign type is tolerated, not that
                           // an untagged one would be.
                           midi.getChild (0).appendChild (juce::ValueTree ("other", { { ids::tag, 1 } }), nullptr);
                           return midi;
                       },
                       true },
                     // Ranges are left to whoever builds the controller map.
                     { "controller tag 131 and entry tag 500", []
                       {
                           auto midi = makeMidi();
                           auto controller = midi.getChild (0).getChild (0);
                           controller.setProperty (ids::tag, 131, nullptr);
                           controller.getChild (0).setProperty (ids::tag, 500, nullptr);
                           return midi;
                       },
                       true },
                     { "negative controller tag", []
                       {
                           auto midi = makeMidi();
                           // Presence is enough here too: -1 passes, although it can't serve as an
                           // index.
                           midi.getChild (0).getChild (0).setProperty (ids::tag, -1, nullptr);
                           return midi;
                       },
                       true },
                 },
                 &PluginState::isValidMidiTree);
}

// A program needs name, category, author, url and info, a parameters node and a valid midi map.
// Its version may be missing, unlike that of a state.
TEST (StateTreeValidation, ProgramTreeRules)
{
    // Makes a builder for a program lacking one property, so that the metadata cases fit on one
    // line each.
    auto without = [] (const juce::Identifier& property)
    {
        // The returned builder runs after this call has ended and holds only a reference, so the
        // identifier passed in must outlive it. A temporary would leave the reference dangling.
        return [&property]
        {
            auto program = makeProgram();
            program.removeProperty (property, nullptr);
            return program;
        };
    };

    expectCases ({
                     { "complete program", []
                       { return makeProgram(); },
                       true },
                     { "without name", without (ids::name), false },
                     { "without category", without (ids::category), false },
                     { "without author", without (ids::author), false },
                     { "without url", without (ids::url), false },
                     { "without info", without (ids::info), false },
                     { "without version", without (ids::version), true },
                     { "no parameters node", []
                       {
                           auto program = makeProgram();
                           program.removeChild (program.getChildWithName (ids::parameters), nullptr);
                           return program;
                       },
                       false },
                     { "empty parameters", []
                       {
                           auto program = makeProgram();
                           // Against the case before it, this separates a missing node, which is
                           // invalid, from one with nothing in it, which is valid.
                           program.getChildWithName (ids::parameters).removeAllChildren (nullptr);
                           return program;
                       },
                       true },
                     { "parameter without value", []
                       {
                           auto program = makeProgram();
                           // Breaks the middle of the three parameters, and the next case the
                           // last, so a check that stopped at the first would be caught.
                           program.getChildWithName (ids::parameters).getChild (1).removeProperty (ids::value, nullptr);
                           return program;
                       },
                       false },
                     { "parameter without tag", []
                       {
                           auto program = makeProgram();
                           program.getChildWithName (ids::parameters).getChild (2).removeProperty (ids::tag, nullptr);
                           return program;
                       },
                       false },
                     { "no midi", []
                       {
                           auto program = makeProgram();
                           program.removeChild (program.getChildWithName (ids::midi), nullptr);
                           return program;
                       },
                       false },
                     { "midi without controllers", []
                       {
                           auto program = makeProgram();
                           program.getChildWithName (ids::midi).removeAllChildren (nullptr);
                           return program;
                       },
                       false },
                     { "controller without tag", []
                       {
                           auto program = makeProgram();
                           // The same fault as in the midi rules, now one level up: a program is
                           // only as valid as the map it holds.
                           firstController (program).removeProperty (ids::tag, nullptr);
                           return program;
                       },
                       false },
                     { "only the first midi counts", []
                       {
                           auto program = makeProgram();
                           // The appended midi has no controllers and would be rejected on its
                           // own. The program still passes because the complete midi comes before
                           // it.
                           program.appendChild (juce::ValueTree (ids::midi), nullptr);
                           return program;
                       },
                       true },
                     { "metadata held as numbers", []
                       {
                           auto program = makeProgram();
                           // The name becomes the integer 12 and still passes, so metadata is
                           // checked for presence and not for type.
                           program.setProperty (ids::name, 12, nullptr);
                           return program;
                       },
                       true },
                 },
                 &PluginState::isValidProgramTree);
}

// A bank's root may be of any type as long as the tree is valid, and having no programs is fine. A
// state adds its own properties and nodes on top of the bank's rules.
TEST (StateTreeValidation, BankAndStateTreeRules)
{
    expectCases ({
                     { "two programs", []
                       { return makeState (2).getChildWithName (ids::presets); },
                       true },
                     { "empty bank", []
                       { return juce::ValueTree (ids::presets); },
                       true },
                     { "root of another type", []
                       { return juce::ValueTree ("anything"); },
                       true },
                     { "invalid tree", []
                       { return juce::ValueTree(); },
                       false },
                     { "one broken program", []
                       {
                           // The state is a temporary, but the bank handle keeps its node and
                           // programs alive after it is gone. The fault goes into index 2, the
                           // last of the three, so every program has to be visited to find it.
                           auto bank = makeState (3).getChildWithName (ids::presets);
                           firstController (bank.getChild (2)).removeProperty (ids::tag, nullptr);
                           return bank;
                       },
                       false },
                 },
                 &PluginState::isValidBankTree);

    // Version, currentProgramIndex, presets and parameters must all be present. The index is not
    // compared with the bank: the empty presets case passes although index 0 then points at no
    // program.
    expectCases ({
                     { "fresh state", []
                       { return makeState (2); },
                       true },
                     { "empty presets", []
                       { return makeState (0); },
                       true },
                     { "without version", []
                       {
                           auto state = makeState (1);
                           state.removeProperty (ids::version, nullptr);
                           return state;
                       },
                       false },
                     { "without currentProgramIndex", []
                       {
                           auto state = makeState (1);
                           state.removeProperty (ids::currentProgramIndex, nullptr);
                           return state;
                       },
                       false },
                     { "currentProgramIndex 500 in a bank of 10", []
                       {
                           auto state = makeState (10);
                           // Ten programs have indices 0 to 9, so 500 selects none of them. Code
                           // that uses the index after validation must still check its range.
                           state.setProperty (ids::currentProgramIndex, 500, nullptr);
                           return state;
                       },
                       true },
                     { "negative currentProgramIndex", []
                       {
                           auto state = makeState (1);
                           state.setProperty (ids::currentProgramIndex, -3, nullptr);
                           return state;
                       },
                       true },
                     { "no presets node", []
                       {
                           auto state = makeState (1);
                           state.removeChild (state.getChildWithName (ids::presets), nullptr);
                           return state;
                       },
                       false },
                     { "no parameters node", []
                       {
                           auto state = makeState (1);
                           state.removeChild (state.getChildWithName (ids::parameters), nullptr);
                           return state;
                       },
                       false },
                     { "instance parameter without value", []
                       {
                           auto state = makeState (1);
                           // The lookup sees direct children only, so this reaches the state's own
                           // parameters node and leaves those inside the programs intact.
                           state.getChildWithName (ids::parameters).getChild (0).removeProperty (ids::value, nullptr);
                           return state;
                       },
                       false },
                     { "program with controller without tag", []
                       {
                           auto state = makeState (2);
                           // Damages the second program while the first stays valid, so the fault
                           // must be carried up from controller through midi, program and bank to
                           // the state.
                           firstController (state.getChildWithName (ids::presets).getChild (1)).removeProperty (ids::tag, nullptr);
                           return state;
                       },
                       false },
                 },
                 &PluginState::isValidStateTree);
}

// Tests each limit at its last valid count and one above it: 121 and 122 parameters, 131 and 132
// controllers, 122 and 123 entries.
TEST (StateTreeValidation, ProgramsHoldingMoreEntriesThanTheFormatHasPlaceForAreInvalid)
{
    // One value per program parameter, one controller per source, one entry per parameter
    // in each: as many is valid, one more is not, in a program, a bank and a state alike.
    auto withParameters = [] (int count)
    {
        auto program = makeProgram();
        auto parameters = program.getChildWithName (ids::parameters);
        // The three default parameters are removed first, so the program ends up with exactly the
        // requested count.
        parameters.removeAllChildren (nullptr);

        // The modulo keeps tags within 0 to 120. For a count of 122 the last k is 121 and wraps to
        // tag 0, so no tag leaves the range and the excess lies in the number of nodes.
        for (int k = 0; k < count; ++k)
            parameters.appendChild (juce::ValueTree (ids::parameter, { { ids::tag, k % 121 }, { ids::value, 0.25 } }), nullptr);

        return program;
    };

    auto withControllers = [] (int count)
    {
        auto program = makeProgram();
        auto controllers = program.getChildWithName (ids::midi).getChildWithName (ids::controllers);

        // Starts at 1 because makeMidi already supplied one controller. For 131 the tags are 7 and
        // then 1 to 130, so 7 occurs twice and the program is still expected to be valid. For 132
        // the added tag is 131, a value the midi rules accept, which leaves the count as the
        // reason for rejection.
        for (int source = controllers.getNumChildren(); source < count; ++source)
            controllers.appendChild (juce::ValueTree (ids::controller, { { ids::tag, source } }), nullptr);

        return program;
    };

    auto withEntries = [] (int count)
    {
        auto program = makeProgram();
        auto controller = firstController (program);

        // One entry with tag 3 exists already. For 122 the loop adds tags 1 to 121, repeating 3;
        // for 123 the last one wraps from 122 to 0, so again the tags stay in range and only the
        // count goes over.
        for (int parameter = controller.getNumChildren(); parameter < count; ++parameter)
            controller.appendChild (makeEntry (parameter % 122), nullptr);

        return program;
    };

    // The midi map has its own expected result because too many parameters spoil the program but
    // not its map, while too many controllers or entries spoil both.
    struct Case
    {
        const char* what;
        juce::ValueTree program;
        bool expected, midiExpected;
    };

    const Case cases[] = {
        { "121 parameters", withParameters (121), true, true },
        { "122 parameters", withParameters (122), false, true },
        { "131 controllers", withControllers (131), true, true },
        { "132 controllers", withControllers (132), false, false },
        { "122 entries for one controller", withEntries (122), true, true },
        { "123 entries for one controller", withEntries (123), false, false },
    };

    for (const auto& c : cases)
    {
        // The program and its map are judged alone first, before the program is placed in a bank.
        EXPECT_EQ (PluginState::isValidProgramTree (c.program), c.expected) << c.what;
        EXPECT_EQ (PluginState::isValidMidiTree (c.program.getChildWithName (ids::midi)), c.midiExpected) << c.what;

        // A new state for each case, with two valid programs, so a rejected program from an
        // earlier case can't affect this one and the program under test comes third.
        auto state = makeState (2);
        // This attaches the case's own node rather than a copy. It works because each case built a
        // separate program and adds it to a parent once.
        state.getChildWithName (ids::presets).appendChild (c.program, nullptr);
        EXPECT_EQ (PluginState::isValidBankTree (state.getChildWithName (ids::presets)), c.expected) << c.what;
        EXPECT_EQ (PluginState::isValidStateTree (state), c.expected) << c.what;
    }
}
