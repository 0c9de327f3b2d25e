/*
 * Checks that reading a stored tree brings parameter values and controller bounds into the range 0
 * to 1, while a value already in range keeps its type. One table of cases drives it:
 * makeStateHoldingTheCases puts the cases into a tree, toBytes serialises it, a reader parses the
 * bytes, and expectCasesRead compares the result with the table. The single reader and both trees
 * of the pair reader face the same expectations. A case is tied to its parameter by its position
 * in the table, so building and checking must walk the table in the same order.
 */
#include "core/parameters/ParameterTable.h"
#include "core/state/StateTreeIds.h"
#include "core/state/TreePairBuilder.h"
#include "core/state/TreeReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Halvorn;
namespace ids = Halvorn::StateTreeIds;

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes toBytes (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    // The bytes are copied out because the stream's buffer goes away with the stream on return.
    auto* data = static_cast<const uint8_t*> (out.getData());
    return Bytes (data, data + out.getDataSize());
}

const double nan = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

/** A stored value and what a reader must make of it. */
struct Case
{
    const char* what;
    juce::var stored;
    juce::var expected; // void: the Init value of the parameter
};

// The position of a case is also its parameter tag and its index into VelmoraParameterInitValue.
// "NaN in a text" is case 1, so it expects VelmoraParameterInitValue[1].
const std::vector<Case> cases = {
    { "NaN", nan, {} },
    { "NaN in a text", "nan", {} },
    { "infinity", infinity, 1.0 },
    { "minus infinity", -infinity, 0.0 },
    { "above 1", 1.5, 1.0 },
    { "far above 1", 1.0e300, 1.0 },
    { "below 0", -0.25, 0.0 },
    { "an int above 1", 3, 1.0 },
    { "a text above 1", "2.5", 1.0 },
    // In range: kept as stored, type and all.
    { "0.25", 0.25, 0.25 },
    { "the int 1", 1, 1 },
    { "the int 0", 0, 0 },
    { "a text in range", "0.5", "0.5" },
    { "true", true, true },
};

/** A state whose first program holds the cases as its values, whose controller entry
    holds them as bounds (one entry per case), and whose instance parameter holds NaN. */
juce::ValueTree makeStateHoldingTheCases()
{
    juce::ValueTree parameters (ids::parameters);
    juce::ValueTree controller (ids::controller, { { ids::tag, 7 } });

    for (size_t k = 0; k < cases.size(); ++k)
    {
        parameters.appendChild (juce::ValueTree (ids::parameter, { { ids::tag, (int) k }, { ids::value, cases[k].stored } }), nullptr);
        controller.appendChild (juce::ValueTree (ids::entry, { { ids::tag, (int) k }, { ids::min, cases[k].stored }, { ids::max, cases[k].stored } }), nullptr);
    }

    juce::ValueTree program (ids::preset, { { ids::name, "Odd" }, { ids::category, "" }, { ids::author, "" }, { ids::url, "" }, { ids::info, "" } });
    program.appendChild (juce::ValueTree (ids::midi, {}, { juce::ValueTree (ids::controllers, {}, { controller }) }), nullptr);
    program.appendChild (parameters, nullptr);

    juce::ValueTree state (ids::state, { { ids::version, 0 }, { ids::currentProgramIndex, 0 } });
    state.appendChild (juce::ValueTree (ids::presets, {}, { program }), nullptr);
    // The NaN sits at position 0 but under tag 121, and its expected value is looked up with
    // kMasterLevel. The Init value therefore has to follow the tag and not the position.
    state.appendChild (juce::ValueTree (ids::parameters, {}, { juce::ValueTree (ids::parameter, { { ids::tag, 121 }, { ids::value, nan } }) }), nullptr);
    return state;
}

void expectCasesRead (const juce::ValueTree& state, const char* reader)
{
    // ASSERT_TRUE leaves only this function, so the calling test still goes on to its next reader.
    ASSERT_TRUE (state.isValid()) << reader;
    const auto program = state.getChildWithName (ids::presets).getChild (0);
    const auto parameters = program.getChildWithName (ids::parameters);
    const auto entries = program.getChildWithName (ids::midi).getChildWithName (ids::controllers).getChild (0);

    for (size_t k = 0; k < cases.size(); ++k)
    {
        const auto& c = cases[k];
        // The Init value is wrapped as a double, so a NaN that was stored as text must come back
        // as a number.
        const juce::var expected = c.expected.isVoid() ? juce::var ((double) VelmoraParameterInitValue[k]) : c.expected;

        for (const auto& [stored, where] : { std::pair (parameters.getChild ((int) k)[ids::value], "value"),
                                             std::pair (entries.getChild ((int) k)[ids::min], "min"),
                                             std::pair (entries.getChild ((int) k)[ids::max], "max") })
        {
            // The type is compared as well because var equality converts between types: the int 1
            // equals the double 1.0.
            EXPECT_TRUE (stored.hasSameTypeAs (expected) && stored == expected)
                << reader << ", " << c.what << " as " << where << ": " << stored.toString() << " read";
        }
    }

    EXPECT_EQ ((double) state.getChildWithName (ids::parameters).getChild (0)[ids::value], (double) VelmoraParameterInitValue[kMasterLevel])
        << reader << ": the instance parameter's NaN gives its own Init value";
}
}

TEST (StoredValues, EveryReaderBringsValuesIntoZeroToOneAndLeavesValuesInRangeAsStored)
{
    const auto bytes = toBytes (makeStateHoldingTheCases());

    expectCasesRead (readTreeChecked (bytes.data(), bytes.size()), "single reader");

    for (const int helpers : { 0, 3 })
    {
        const auto pair = readTreePairChecked (bytes.data(), bytes.size(), helpers, {});
        expectCasesRead (pair.tree, "pair reader");
        expectCasesRead (pair.copy, "pair reader's copy");
    }

    // A bank and a lone program file are read alike; a program's values are its own.
    const auto program = makeStateHoldingTheCases().getChildWithName (ids::presets).getChild (0);
    // Here the program itself is the root. Its child 0 held NaN and gives the Init value; its
    // child 2 held infinity and gives 1.0.
    const auto programBytes = toBytes (program);
    const auto readProgram = readTreeChecked (programBytes.data(), programBytes.size());
    EXPECT_EQ ((double) readProgram.getChildWithName (ids::parameters).getChild (0)[ids::value], (double) VelmoraParameterInitValue[0]);
    EXPECT_EQ ((double) readProgram.getChildWithName (ids::parameters).getChild (2)[ids::value], 1.0);
}

TEST (StoredValues, ATreeWhoseValuesAreInRangeReadsBackToTheSameBytes)
{
    auto state = makeStateHoldingTheCases();
    // The state still holds values out of range, so this first read is what produces the tree in
    // range. The temporary vectors live until the call returns, which keeps the pointer valid.
    const auto read = readTreeChecked (toBytes (state).data(), toBytes (state).size());
    const auto sound = toBytes (read);

    EXPECT_EQ (toBytes (readTreeChecked (sound.data(), sound.size())), sound);
    EXPECT_EQ (toBytes (readTreePairChecked (sound.data(), sound.size(), 3, {}).tree), sound);
}
