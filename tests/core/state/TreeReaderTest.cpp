/*
 * Holds the checked tree reader, the pair reader and the stream writer to JUCE's own binary form
 * of a ValueTree. Trees and hand-written streams go through them, and the result is mostly
 * compared as bytes with what JUCE makes of the same input. Other tests feed malformed, oversized
 * or randomly changed streams, which must be refused or read as JUCE reads them. The pair tests
 * vary the number of helper threads and check that the two trees are separate. The last tests
 * cover stored parameter values, which are brought into 0 to 1 and so can differ from JUCE's
 * result.
 */
#include "core/parameters/ParameterTable.h"
#include "core/presets/VelmoraPresetProvider.h"
#include "core/state/PluginProcessorState.h"
#include "core/state/StateTreeIds.h"
#include "core/state/TreePairBuilder.h"
#include "core/state/TreeReader.h"
#include "core/state/TreeStreamWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // The buffer belongs to the stream, so its content is copied before the stream is destroyed.
    auto* data = static_cast<const uint8_t*> (out.getData());
    return Bytes (data, data + out.getDataSize());
}

juce::ValueTree read (const Bytes& bytes)
{
    return readTreeChecked (bytes.data(), bytes.size());
}

/** A tree using every kind of property value the binary form knows. */
juce::ValueTree makeRichTree()
{
    // The cast binds before the shift, so 1 << 40 is computed in 64 bits. The text literal is
    // split before its last "e" because a hex escape swallows all hex digits that follow, and
    // \x9fe would not fit a char.
    juce::ValueTree root ("state", { { "version", 0 }, { "big", (juce::int64) 1 << 40 }, { "value", 0.125 }, { "on", true }, { "off", false }, { "text", juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f"
                                                                                                                                                                                               "e")) },
                                     { "void", juce::var() } });

    juce::Array<juce::var> inner{ 1, "two" };
    juce::Array<juce::var> outer{ juce::var (inner), 3.5, juce::var() };
    // An array inside an array, with a void element beside it, makes a reader handle values nested
    // in values and not just nodes nested in nodes.
    root.setProperty ("list", outer, nullptr);

    // The zeros at both ends show whether the block is kept by its length or cut at a zero byte.
    const char blob[] = { 0, 1, 2, 3, 0 };
    root.setProperty ("blob", juce::var (juce::MemoryBlock (blob, sizeof (blob))), nullptr);

    juce::ValueTree presets ("presets");

    for (int i = 0; i < 3; ++i)
    {
        juce::ValueTree preset ("preset", { { "name", "P" + juce::String (i) } });
        preset.appendChild (juce::ValueTree ("midi"), nullptr);
        presets.appendChild (preset, nullptr);
    }

    root.appendChild (presets, nullptr);
    root.appendChild (juce::ValueTree ("parameters"), nullptr);

    // Names in two-, three- and four-byte UTF-8.
    juce::Identifier wideName (juce::String (juce::CharPointer_UTF8 ("n\xc3\xa4m\xe2\x82\xac\xf0\x9d\x84\x9e")));
    root.appendChild (juce::ValueTree (wideName, { { wideName, 1 } }), nullptr);
    return root;
}

/** What JUCE's own reader makes of bytes, written again: the bytes say every type, value
    and order, so two trees that write the same bytes were read alike. */
Bytes asJuceReadsIt (const Bytes& bytes)
{
    return toBytes (juce::ValueTree::readFromData (bytes.data(), bytes.size()));
}

/** Streams that JUCE's reader takes in ways worth copying exactly. */
struct JuceReadCase
{
    const char* what;
    Bytes bytes;
};

// The single reader and the pair reader are both run over these rows. A row belongs here only if
// the stream must be accepted; streams to refuse go into RejectsCountsAndLengthsThatCannotFit. No
// expected tree is written down, since asJuceReadsIt works it out from the same bytes.
std::vector<JuceReadCase> juceReadCases()
{
    // "t\0", property count, ..., child count
    return {
        { "rich tree", toBytes (makeRichTree()) },
        { "repeated property name: the last value wins in the first place", { 't', 0, 0x01, 3, 'p', 0, 0x01, 1, 2, 'q', 0, 0x01, 1, 3, 'p', 0, 0x01, 5, 1, 7, 0, 0, 0, 0 } },
        { "unknown value type", { 't', 0, 0x01, 1, 'p', 0, 0x01, 3, 0x42, 1, 2, 0 } },
        { "text with a zero byte inside", { 't', 0, 0x01, 1, 'p', 0, 0x01, 5, 5, 'a', 0, 'b', 0, 0 } },
        { "text that is not UTF-8", { 't', 0, 0x01, 1, 'p', 0, 0x01, 4, 5, 0xff, 0xc1, 0, 0 } },
        { "text without terminator", { 't', 0, 0x01, 1, 'p', 0, 0x01, 3, 5, 'a', 'b', 0 } },
        { "empty text and empty value", { 't', 0, 0x01, 2, 'p', 0, 0x01, 1, 5, 'q', 0, 0, 0 } },
        { "negative zero counts", { 't', 0, 0x80, 0x80 } },
        { "counts written with more bytes than needed", { 't', 0, 0x04, 1, 0, 0, 0, 'p', 0, 0x02, 5, 0, 1, 7, 0, 0, 0, 0x02, 1, 0, 'c', 0, 0, 0 } },
        { "negative int, NaN and int64", { 't', 0, 0x01, 3, 'i', 0, 0x01, 5, 1, 0xfe, 0xff, 0xff, 0xff, 'd', 0, 0x01, 9, 4, 0, 0, 0, 0, 0, 0, 0xf8, 0x7f, 'l', 0, 0x01, 9, 6, 1, 2, 3, 4, 5, 6, 7, 0x88, 0 } },
        { "empty array and empty binary", { 't', 0, 0x01, 2, 'a', 0, 0x01, 2, 7, 0, 'b', 0, 0x01, 1, 8, 0 } },
    };
}

// The depth counts nodes, root included: 3 gives the root and two descendants, 1 gives the root
// alone.
juce::ValueTree makeChain (int depth)
{
    juce::ValueTree root ("n");
    // A ValueTree is a handle to a shared node, so this one can move down the chain while root
    // keeps hold of the top.
    auto node = root;

    for (int i = 1; i < depth; ++i)
    {
        juce::ValueTree child ("n");
        node.appendChild (child, nullptr);
        node = child;
    }

    return root;
}

const double nan = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

/** A stored value and what a reader must make of it. */
struct StoredValueCase
{
    const char* what;
    juce::var stored;
    juce::var expected; // void: the Init value of the parameter
};

// A row's position is its parameter tag and its index into VelmoraParameterInitValue, so inserting
// a row moves the later ones to other parameters. Rows 0 and 2 are also read by position in the
// lone program check. "a hair below 0" lies much nearer to 0.0 than a double's epsilon of about
// 2.2e-16, so var equality alone would let it pass unchanged.
const std::vector<StoredValueCase> storedValueCases = {
    { "NaN", nan, {} },
    { "NaN in a text", "nan", {} },
    { "infinity", infinity, 1.0 },
    { "minus infinity", -infinity, 0.0 },
    { "above 1", 1.5, 1.0 },
    { "far above 1", 1.0e300, 1.0 },
    { "below 0", -0.25, 0.0 },
    { "a hair below 0", -1.0e-43, 0.0 },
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

    for (size_t k = 0; k < storedValueCases.size(); ++k)
    {
        parameters.appendChild (juce::ValueTree (ids::parameter, { { ids::tag, (int) k }, { ids::value, storedValueCases[k].stored } }), nullptr);
        // Each entry carries the case index as its own tag. The Init value expected for a NaN
        // bound is the one for that tag, not the one for the controller's tag 7.
        controller.appendChild (juce::ValueTree (ids::entry, { { ids::tag, (int) k }, { ids::min, storedValueCases[k].stored }, { ids::max, storedValueCases[k].stored } }), nullptr);
    }

    juce::ValueTree program (ids::preset, { { ids::name, "Odd" }, { ids::category, "" }, { ids::author, "" }, { ids::url, "" }, { ids::info, "" } });
    program.appendChild (juce::ValueTree (ids::midi, {}, { juce::ValueTree (ids::controllers, {}, { controller }) }), nullptr);
    program.appendChild (parameters, nullptr);

    juce::ValueTree state (ids::state, { { ids::version, 0 }, { ids::currentProgramIndex, 0 } });
    state.appendChild (juce::ValueTree (ids::presets, {}, { program }), nullptr);
    // This parameters node hangs under the state and not under a program. Its only child is at
    // position 0 with tag 121, so a reader that went by position would look up the wrong Init
    // value.
    state.appendChild (juce::ValueTree (ids::parameters, {}, { juce::ValueTree (ids::parameter, { { ids::tag, 121 }, { ids::value, nan } }) }), nullptr);
    return state;
}

void expectCasesRead (const juce::ValueTree& state, const char* reader)
{
    // A failed assertion returns from this helper only; the caller carries on with the next tree
    // it has to check.
    ASSERT_TRUE (state.isValid()) << reader;
    const auto program = state.getChildWithName (ids::presets).getChild (0);
    const auto parameters = program.getChildWithName (ids::parameters);
    const auto entries = program.getChildWithName (ids::midi).getChildWithName (ids::controllers).getChild (0);

    for (size_t k = 0; k < storedValueCases.size(); ++k)
    {
        const auto& c = storedValueCases[k];
        // A void expectation stands for the Init value, taken as a double. A NaN stored as text
        // must therefore change its type as well as its value.
        const juce::var expected = c.expected.isVoid() ? juce::var ((double) VelmoraParameterInitValue[k]) : c.expected;

        for (const auto& [stored, where] : { std::pair (parameters.getChild ((int) k)[ids::value], "value"),
                                             std::pair (entries.getChild ((int) k)[ids::min], "min"),
                                             std::pair (entries.getChild ((int) k)[ids::max], "max") })
        {
            // JUCE takes doubles within its epsilon for equal: the numbers are compared too.
            EXPECT_TRUE (stored.hasSameTypeAs (expected) && stored == expected && (double) stored == (double) expected)
                << reader << ", " << c.what << " as " << where << ": " << stored.toString() << " read";
        }
    }

    EXPECT_EQ ((double) state.getChildWithName (ids::parameters).getChild (0)[ids::value], (double) VelmoraParameterInitValue[kMasterLevel])
        << reader << ": the instance parameter's NaN gives its own Init value";
}
}

TEST (TreeReader, AcceptsEveryTreeJuceWrites)
{
    // The chain has exactly the permitted depth. RejectsNestingBeyondTheLimit tries one node more,
    // so the two tests fix the limit from both sides.
    for (const auto& tree : { makeRichTree(), juce::ValueTree ("single"), makeChain (maxStoredTreeDepth) })
    {
        auto readBack = read (toBytes (tree));
        ASSERT_TRUE (readBack.isValid()) << tree.getType().toString();
        // The comparison goes by content: types, properties and children. The == operator would
        // fail even for a perfect result, because it asks whether both handles refer to the same
        // node.
        EXPECT_TRUE (readBack.isEquivalentTo (tree)) << tree.getType().toString();
    }
}

TEST (TreeReader, BuildsExactlyWhatJuceReadsFromTheSameBytes)
{
    for (const auto& c : juceReadCases())
    {
        const auto tree = read (c.bytes);
        ASSERT_TRUE (tree.isValid()) << c.what;
        EXPECT_EQ (toBytes (tree), asJuceReadsIt (c.bytes)) << c.what;
    }
}

TEST (TreeStreamWriter, WritesWhatJuceWrites)
{
    // The added properties cover values the rich tree lacks: a negative int, a NaN, an empty text
    // and an undefined var.
    auto rich = makeRichTree();
    rich.setProperty ("negative", -70000, nullptr);
    rich.setProperty ("nan", std::nan (""), nullptr);
    rich.setProperty ("empty", juce::String(), nullptr);
    rich.setProperty ("undefined", juce::var::undefined(), nullptr);

    const auto factoryState = PluginProcessorState::createState (VelmoraPresetProvider());

    // The last entry is an invalid tree, for which the writer must still produce the bytes JUCE
    // writes.
    for (const auto& tree : { rich, factoryState, juce::ValueTree ("single"), makeChain (maxStoredTreeDepth), juce::ValueTree() })
    {
        // The block starts with 11 bytes of other content, so a writer that appended to it or left
        // a tail behind would fail the comparison.
        juce::MemoryBlock written ("old content", 11);
        writeTreeToBlock (tree, written);
        const auto* bytes = static_cast<const uint8_t*> (written.getData());
        // Comparing bytes also covers the NaN, which is unequal to itself when compared as a
        // value.
        EXPECT_EQ (Bytes (bytes, bytes + written.getSize()), toBytes (tree)) << tree.getType().toString();
    }
}

TEST (TreeReader, RejectsEveryTruncationAndTrailingBytes)
{
    auto bytes = toBytes (makeRichTree());

    // The lengths run from 0 to one byte short of the whole stream, so the empty input is covered
    // too.
    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE (readTreeChecked (bytes.data(), length).isValid()) << "prefix of " << length << " bytes";

    // The stream before this byte is complete, so the reader must insist on using up its input
    // exactly.
    bytes.push_back (0);
    EXPECT_FALSE (read (bytes).isValid());
    // A null pointer has to be refused even when the size claims 16 bytes.
    EXPECT_FALSE (readTreeChecked (nullptr, 16).isValid());
}

TEST (TreeReader, RejectsNestingBeyondTheLimit)
{
    EXPECT_FALSE (read (toBytes (makeChain (maxStoredTreeDepth + 1))).isValid());

    // Arrays nested inside one property count towards the same limit.
    juce::var nested = juce::Array<juce::var>{};

    // Each turn wraps one more array around the empty one, so the value ends up maxStoredTreeDepth
    // + 2 arrays deep although the tree itself has a single node.
    for (int i = 0; i < maxStoredTreeDepth + 1; ++i)
        nested = juce::Array<juce::var>{ nested };

    EXPECT_FALSE (read (toBytes (juce::ValueTree ("n", { { "deep", nested } }))).isValid());
}

// Counts and lengths come from the stream itself. A reader that reserved memory or moved ahead by
// them before comparing them with the bytes left could allocate far too much or run past the end.
TEST (TreeReader, RejectsCountsAndLengthsThatCannotFit)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
    };

    // "t\0", property count, ..., child count
    const std::vector<Case> cases{
        { "empty type name", { 0, 0, 0 } },
        { "type name without terminator", { 't', 'y', 'p', 'e' } },
        { "huge child count", { 't', 0, 0, 0x04, 0xff, 0xff, 0xff, 0x7f } },
        { "huge property count", { 't', 0, 0x04, 0xff, 0xff, 0xff, 0x7f, 0 } },
        { "negative child count", { 't', 0, 0, 0x81, 0x01 } },
        { "count of five bytes", { 't', 0, 0, 0x05, 1, 0, 0, 0, 0 } },
        { "count read as negative int", { 't', 0, 0, 0x04, 0xff, 0xff, 0xff, 0xff } },
        { "empty property name", { 't', 0, 0x01, 1, 0, 0, 0 } },
        { "var length past the end", { 't', 0, 0x01, 1, 'p', 0, 0x04, 0xff, 0xff, 0xff, 0x7f, 5, 'x', 0, 0 } },
        { "int var with wrong length", { 't', 0, 0x01, 1, 'p', 0, 0x01, 3, 1, 1, 0, 0 } },
        { "double var with wrong length", { 't', 0, 0x01, 1, 'p', 0, 0x01, 5, 4, 1, 2, 3, 4, 0 } },
        { "bool var with payload", { 't', 0, 0x01, 1, 'p', 0, 0x01, 2, 2, 0, 0 } },
        { "array count past its length", { 't', 0, 0x01, 1, 'p', 0, 0x01, 3, 7, 0x01, 9, 0 } },
        { "array shorter than its length", { 't', 0, 0x01, 1, 'p', 0, 0x01, 5, 7, 0x01, 1, 0, 0, 0 } },
        { "invalid UTF-8 in a name", { 't', 0xff, 0, 0, 0 } },
        { "overlong UTF-8 in a name", { 't', 0xc1, 0xbd, 0, 0, 0 } },
        { "UTF-16 surrogate in a name", { 't', 0xed, 0xa0, 0x80, 0, 0, 0 } },
        { "code point beyond U+10FFFF in a name", { 't', 0xf4, 0x90, 0x80, 0x80, 0, 0, 0 } },
        { "child with empty type", { 't', 0, 0, 0x01, 1, 0, 0x01, 1, 'p', 0, 0, 0 } },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (read (c.bytes).isValid()) << c.what;

    // The same bytes are a row in juceReadCases, where the resulting tree is compared with JUCE's.
    // Here they mark the border to the refused rows above: a known type with a wrong length is an
    // error, an unknown type is not.
    const Bytes unknownVarType{ 't', 0, 0x01, 1, 'p', 0, 0x01, 3, 0x42, 1, 2, 0 };
    EXPECT_TRUE (read (unknownVarType).isValid()) << "JUCE skips an unknown value by its length";
}

TEST (TreeReader, RefusesMoreDistinctNamesThanAStoredTreeUses)
{
    // Every new name costs JUCE a search of all names known so far, so a stream made of
    // ever new names would take quadratic time to load. Root "r" plus one new property
    // name per child: exactly the limit passes, one more is refused.
    auto treeNaming = [] (int distinctNames)
    {
        juce::ValueTree root ("r");

        // Counting starts at 1 because "r" is itself a name: treeNaming (3) uses r, p1 and p2. The
        // children reuse "r" as their type and so add only their property name.
        for (int i = 1; i < distinctNames; ++i)
            root.appendChild (juce::ValueTree ("r", { { juce::Identifier ("p" + juce::String (i)), i } }), nullptr);

        return root;
    };

    EXPECT_TRUE (read (toBytes (treeNaming (maxDistinctTreeNames))).isValid());
    EXPECT_FALSE (read (toBytes (treeNaming (maxDistinctTreeNames + 1))).isValid());

    // Names used again and again cost nothing: a bank of many programs stays readable.
    juce::ValueTree bank ("presets");

    // The bank has twice as many programs as the limit has names, yet it uses only four distinct
    // names: presets, preset, name and category.
    for (int i = 0; i < 2 * maxDistinctTreeNames; ++i)
        bank.appendChild (juce::ValueTree ("preset", { { "name", i }, { "category", i } }), nullptr);

    EXPECT_TRUE (read (toBytes (bank)).isValid());
}

TEST (TreeReader, RefusesANodeWithMorePropertiesThanTheLimit)
{
    // Each property read searches the node's properties so far.
    auto nodeWith = [] (int numProperties)
    {
        juce::ValueTree node ("n");

        // Every property needs a name of its own, since setting the same name again would replace
        // the value. For the accepted node, maxDistinctTreeNames must leave room for "n" and all
        // these names, or that limit would refuse it first.
        for (int i = 0; i < numProperties; ++i)
            node.setProperty (juce::Identifier ("p" + juce::String (i)), i, nullptr);

        return node;
    };

    EXPECT_TRUE (read (toBytes (nodeWith (maxPropertiesPerStoredNode))).isValid());
    EXPECT_FALSE (read (toBytes (nodeWith (maxPropertiesPerStoredNode + 1))).isValid());

    // The same name repeated is one property to JUCE, but each repeat still costs a search.
    Bytes repeated{ 'n', 0, 0x02, 0, 0 };
    // The count is written by hand into two bytes, so the limit plus one must fit into 16 bits.
    // The low byte comes first: 300 would become 0x2c, 0x01.
    const auto numRepeats = (uint16_t) (maxPropertiesPerStoredNode + 1);
    repeated[3] = (uint8_t) numRepeats;
    repeated[4] = (uint8_t) (numRepeats >> 8);

    // A repeat takes three bytes: the name, its terminator and a value length of zero.
    for (int i = 0; i < numRepeats; ++i)
        repeated.insert (repeated.end(), { 'p', 0, 0 });

    // A child count of zero completes the node. With its bytes complete and only two distinct
    // names in use, the number of properties is what remains to refuse.
    repeated.push_back (0);
    EXPECT_FALSE (read (repeated).isValid());
}

TEST (TreeReader, RandomBytesNeverCrash)
{
    // The fixed seed gives the same sequence each time, so a run number from a failure message can
    // be reproduced.
    juce::Random random (1234);
    auto valid = toBytes (makeRichTree());

    for (int run = 0; run < 2000; ++run)
    {
        auto bytes = valid;

        // The condition decrements before it compares, so a start value of 4 gives four passes. A
        // pass can hit the same byte again or write the value already there.
        for (int flips = 1 + random.nextInt (4); --flips >= 0;)
            bytes[(size_t) random.nextInt ((int) bytes.size())] = (uint8_t) random.nextInt (256);

        auto tree = read (bytes);

        // Refusing a changed stream is a good outcome. Only an accepted one has to match what JUCE
        // reads from the same bytes.
        if (tree.isValid())
        {
            EXPECT_GT (tree.getType().toString().length(), 0);
            EXPECT_EQ (toBytes (tree), asJuceReadsIt (bytes)) << "run " << run;
        }
    }
}

namespace
{
/** Both trees of a pair read with up to helpers threads besides the caller. */
TreePair buildPair (const Bytes& bytes, int helpers, const BranchCheck& check = {})
{
    return readTreePairChecked (bytes.data(), bytes.size(), helpers, check);
}

/** The factory bank as a state, with a few oddities placed among the programs that other
    threads build: an array value, a property name given twice and a deeper node. */
Bytes largeStateBytes()
{
    auto state = PluginProcessorState::createState (VelmoraPresetProvider());
    auto presets = state.getChildWithName (StateTreeIds::presets);
    presets.getChild (130).setProperty ("list", juce::Array<juce::var>{ 1, "two", 3.5 }, nullptr);
    presets.getChild (250).getChildWithName (StateTreeIds::midi).getChild (0).appendChild (juce::ValueTree ("controller", { { "tag", 7 } }), nullptr);
    // A ValueTree cannot hold one property name twice, because setting it again replaces the
    // value. The repeated name therefore has to be patched into the bytes after the tree is
    // written.
    auto bytes = toBytes (state);

    // Program 200's "info" becomes a second "name" (same length, so every count stays
    // right): JUCE keeps the first place and the last value.
    const auto program200 = toBytes (presets.getChild (200));
    // A child is written in full inside its parent, so the bytes of program 200 on its own can be
    // found again within the state's bytes.
    const auto at = std::search (bytes.begin(), bytes.end(), program200.begin(), program200.end());
    const char info[] = "info";
    // The array includes its terminating zero, so the search cannot stop at a longer word that
    // merely starts with "info". The copy below likewise writes five bytes over five.
    const auto infoAt = std::search (at, bytes.end(), std::begin (info), std::end (info));
    const char name[] = "name";
    std::copy (std::begin (name), std::end (name), infoAt);
    return bytes;
}
}

TEST (TreePairBuilder, BothTreesAreWhatJuceReadsWhateverTheNumberOfThreads)
{
    auto cases = juceReadCases();
    const auto large = largeStateBytes();
    ASSERT_EQ (juce::ValueTree::readFromData (large.data(), large.size()).getChild (0).getChild (200).getNumProperties(), 5);
    cases.push_back ({ "factory bank with oddities", large });
    cases.push_back ({ "single node", toBytes (juce::ValueTree ("single")) });
    cases.push_back ({ "deepest chain", toBytes (makeChain (maxStoredTreeDepth)) });

    for (const auto& c : cases)
    {
        // JUCE's result is worked out once per case and serves all thread counts, so a mismatch
        // for just some of them points to the way the work is divided.
        const auto expected = asJuceReadsIt (c.bytes);

        for (const int helpers : { 0, 1, 3 })
        {
            const auto pair = buildPair (c.bytes, helpers);
            ASSERT_TRUE (pair.tree.isValid() && pair.copy.isValid()) << c.what;
            EXPECT_EQ (toBytes (pair.tree), expected) << c.what << ", " << helpers << " helpers";
            EXPECT_EQ (toBytes (pair.copy), expected) << c.what << ", " << helpers << " helpers";
            // No check was passed in, so there is nothing a branch could fail.
            EXPECT_TRUE (pair.failedBranches.empty());
        }
    }
}

TEST (TreePairBuilder, AFaultFoundAfterTheHelpersStartedRefusesTheWhole)
{
    // Faults near the end, where earlier programs are being built already: a count that
    // runs past the end, a byte too many, a name that is not UTF-8.
    const auto good = largeStateBytes();
    auto truncated = good;
    truncated.resize (good.size() - 3);
    auto trailing = good;
    trailing.push_back (0);
    auto badName = good;
    const char value[] = "value";
    // Leaving out the terminator matches the letters alone, and find_end gives their last
    // occurrence, which puts the damage near the end. The "v" is then overwritten with 0xc0, a
    // byte that never occurs in valid UTF-8.
    const auto lastValue = std::find_end (badName.begin(), badName.end(), std::begin (value), std::end (value) - 1);
    ASSERT_NE (lastValue, badName.end());
    *lastValue = 0xc0;

    for (const auto* bytes : { &truncated, &trailing, &badName })
    {
        // Confirms that the edit really broke the stream, so the refusals below are tested on
        // input known to be malformed.
        ASSERT_FALSE (isWellFormedTreeStream (bytes->data(), bytes->size()));

        for (const int helpers : { 0, 3 })
        {
            const auto pair = buildPair (*bytes, helpers);
            // Both trees must be invalid: a fault found late may not leave one of them, or a part
            // built earlier, in the caller's hands.
            EXPECT_FALSE (pair.tree.isValid() || pair.copy.isValid()) << helpers << " helpers";
        }
    }
}

TEST (TreePairBuilder, TheTwoTreesShareNoNode)
{
    const auto bytes = largeStateBytes();
    const auto pair = buildPair (bytes, 3);

    // A node of every level: the root, the bank, a program, its parameters, one parameter.
    auto node = pair.tree;
    auto copy = pair.copy;

    // The handles are compared before each step down, so the root, the bank, program 150 and its
    // child 1 are compared by identity. The parameter reached last is covered by the write below.
    for (const int index : { 0, 150, 1, 9 })
    {
        ASSERT_NE (node, copy);
        node = node.getChild (index);
        copy = copy.getChild (index);
    }

    // Writing to one tree shows whether they share the node: the first tree must still give JUCE's
    // bytes, while the copy must no longer do so.
    copy.setProperty ("value", 0.5, nullptr);
    EXPECT_EQ (toBytes (pair.tree), asJuceReadsIt (bytes));
    EXPECT_NE (toBytes (pair.copy), asJuceReadsIt (bytes));
}

TEST (TreePairBuilder, ReportsTheBranchesThatFailTheCheck)
{
    auto state = PluginProcessorState::createState (VelmoraPresetProvider());
    auto presets = state.getChildWithName (StateTreeIds::presets);
    // One fault lies directly on a program and one deeper, in the fourth parameter of program 240.
    // Both have to be reported as the program that holds them.
    presets.getChild (0).removeProperty (StateTreeIds::name, nullptr);
    presets.getChild (240).getChildWithName (StateTreeIds::parameters).getChild (3).removeProperty (StateTreeIds::value, nullptr);

    for (const int helpers : { 0, 3 })
    {
        // Branches of other types pass unexamined, because isValidProgramTree is meant to judge
        // programs only.
        const auto pair = buildPair (toBytes (state), helpers, [] (const juce::ValueTree& branch)
                                     { return ! branch.hasType (StateTreeIds::preset) || PluginState::isValidProgramTree (branch); });
        const auto builtPresets = pair.tree.getChildWithName (StateTreeIds::presets);
        ASSERT_EQ (pair.failedBranches.size(), 2u) << helpers << " helpers";
        // Equality of ValueTrees means the same node, so the reported branches must be nodes of
        // pair.tree itself and not of pair.copy. The order is also fixed: program 0 before program
        // 240, with or without helpers.
        EXPECT_EQ (pair.failedBranches[0], builtPresets.getChild (0));
        EXPECT_EQ (pair.failedBranches[1], builtPresets.getChild (240));
        EXPECT_FALSE (pair.branchPassed (builtPresets.getChild (240)));
        EXPECT_TRUE (pair.branchPassed (builtPresets.getChild (239)));
    }
}

TEST (StoredValues, EveryReaderBringsValuesIntoZeroToOneAndLeavesValuesInRangeAsStored)
{
    const auto bytes = toBytes (makeStateHoldingTheCases());

    expectCasesRead (readTreeChecked (bytes.data(), bytes.size()), "single reader");

    // Without helpers the calling thread does all the work; with three the values must come out
    // the same.
    for (const int helpers : { 0, 3 })
    {
        const auto pair = readTreePairChecked (bytes.data(), bytes.size(), helpers, {});
        expectCasesRead (pair.tree, "pair reader");
        expectCasesRead (pair.copy, "pair reader's copy");
    }

    // A bank and a lone program file are read alike; a program's values are its own.
    const auto program = makeStateHoldingTheCases().getChildWithName (ids::presets).getChild (0);
    const auto programBytes = toBytes (program);
    // With a program as the root there is no enclosing state or bank, so values must be recognised
    // without them. Child 0 held NaN and child 2 held infinity.
    const auto readProgram = readTreeChecked (programBytes.data(), programBytes.size());
    EXPECT_EQ ((double) readProgram.getChildWithName (ids::parameters).getChild (0)[ids::value], (double) VelmoraParameterInitValue[0]);
    EXPECT_EQ ((double) readProgram.getChildWithName (ids::parameters).getChild (2)[ids::value], 1.0);
}

TEST (StoredValues, ATreeWhoseValuesAreInRangeReadsBackToTheSameBytes)
{
    auto state = makeStateHoldingTheCases();
    // The first read changes the values out of range, so its result differs from the state. Only
    // from the bytes of that result on must reading and writing again change nothing.
    const auto read = readTreeChecked (toBytes (state).data(), toBytes (state).size());
    const auto sound = toBytes (read);

    EXPECT_EQ (toBytes (readTreeChecked (sound.data(), sound.size())), sound);
    EXPECT_EQ (toBytes (readTreePairChecked (sound.data(), sound.size(), 3, {}).tree), sound);
}
