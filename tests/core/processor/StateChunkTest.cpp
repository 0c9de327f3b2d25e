/*
 * Saves and restores the processor's state and its current program through the host's chunk calls,
 * as value trees and in two legacy forms, raw records and tagged chunks. Helpers turn a chunk into
 * a tree and back, so a test can take a valid chunk, alter the tree and feed it in again. Blocks
 * are rendered between a change and the check of its result, because the audio thread takes part
 * in applying it and keeps a copy of its own. Comparing whole chunks byte for byte shows that
 * nothing else in the state has moved.
 */
#include "ProcessorTestUtils.h"
#include "core/legacy/LegacyChunkBytes.h"

#include "core/legacy/IChunk.h"
#include "core/legacy/VstProgram.h"
#include "core/parameters/ParameterTable.h"
#include "core/state/StateTreeIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <map>

using namespace Halvorn;
using VelmoraTest::ProcessorHarness;
namespace ids = Halvorn::StateTreeIds;

namespace
{
using namespace VelmoraTest;

/** A raw legacy program record: name, the format words 1000 and 181, every value 0.25. */
Bytes rawRecord()
{
    return rawProgramRecord ("Old Lead", [] (int)
                             { return 0.25f; });
}

/** A tagged legacy chunk of one program: name, values, version; CRC over the payload. */
Bytes taggedChunk (int version, bool breakChecksum = false)
{
    // The tests expect version 1001 with an intact checksum to load, and version 1000 or a broken
    // checksum to leave the state as it was.
    return TaggedChunkBuilder().name (0, "Tagged").values (0, 0.75f).version (0, version).build (breakChecksum);
}

// What is saved depends on the calling thread: run through harness.audioThread, this gives the
// audio thread's own copy, elsewhere the copy other threads read.
juce::MemoryBlock stateOf (VelmoraAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

juce::MemoryBlock programOf (VelmoraAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getCurrentProgramStateInformation (block);
    return block;
}

// Bytes that don't parse give an invalid tree. Each call builds a new tree, so editing one result
// leaves the block and earlier results alone.
juce::ValueTree treeOf (const juce::MemoryBlock& block)
{
    return juce::ValueTree::readFromData (block.getData(), block.getSize());
}

/** Writes a state tree into a chunk. */
juce::MemoryBlock chunkOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream (block, false);
    tree.writeToStream (stream);
    // The stream enlarges the block ahead of what it writes, and flushing trims it to the real
    // length. Without this the block could be returned with surplus bytes at its end.
    stream.flush();
    return block;
}
}

TEST (CrcCheckValue, MatchesTheStandardCheckOfCcittFalse)
{
    const char check[] = "123456789";
    // The length is 9, not sizeof (check), which is 10 with the terminating zero. With no bytes to
    // process the result is the initial value, 0xFFFF.
    EXPECT_EQ (crc16CcittFalse (reinterpret_cast<const unsigned char*> (check), 9), 0x29B1);
    EXPECT_EQ (crc16CcittFalse (nullptr, 0), 0xFFFF);
}

TEST (StateChunks, RoundTripWithIdenticalBytes)
{
    ProcessorHarness first;
    first.prepare();
    first.processor->state.setCurrentProgramIndex (7);
    // Lets the switch to program 7 finish before the two edits below, so the edits land on the new
    // program and are not replaced by its values.
    first.renderSamples (4096, 512);
    // 0.3125 is 5/16 and 0.625 is 5/8. Both are exact in binary floating point, so the comparisons
    // after the restore can ask for equality.
    first.processor->setParameter (kLpfResonance, 0.3125f);
    first.processor->setParameter (kMasterLevel, 0.625f);
    first.renderSamples (1024, 512);
    const auto saved = stateOf (*first.processor);

    // Restored, as hosts do, on another thread than the one that renders, and on that one.
    for (const bool restoreOnAudioThread : { false, true })
    {
        SCOPED_TRACE (restoreOnAudioThread ? "restored on the audio thread" : "restored on another thread");
        ProcessorHarness second;
        second.prepare();
        // A first block makes the rendering thread the owner of the audio thread's copy.
        second.renderSamples (512, 512);
        auto restore = [&]
        { second.processor->setStateInformation (saved.getData(), (int) saved.getSize()); };

        if (restoreOnAudioThread)
            second.audioThread.run (restore);
        else
            restore();

        second.renderSamples (4096, 512);

        // Both copies the state keeps: the one other threads read and the audio thread's own.
        EXPECT_EQ (stateOf (*second.processor), saved);
        juce::MemoryBlock savedOnAudioThread;
        second.audioThread.run ([&]
                                { savedOnAudioThread = stateOf (*second.processor); });
        EXPECT_EQ (savedOnAudioThread, saved);

        EXPECT_EQ (second.processor->state.getCurrentProgramIndex(), 7);
        EXPECT_EQ (second.processor->getParameter (kLpfResonance), 0.3125f);
        EXPECT_EQ (second.processor->getParameter (kMasterLevel), 0.625f);
    }
}

TEST (StateChunks, HostileOrEmptyStatesChangeNothing)
{
    ProcessorHarness harness;
    harness.prepare();
    harness.render (512);
    const auto before = stateOf (*harness.processor);

    // Each damaged tree is parsed anew from the saved bytes, so every one carries a single fault
    // and the reference chunk stays intact.
    auto emptyBank = treeOf (before);
    emptyBank.getChildWithName (ids::presets).removeAllChildren (nullptr);

    // Large states whose fault lies deep in the bank, among the programs built on other
    // threads than the host's.
    auto programWithoutName = treeOf (before);
    programWithoutName.getChildWithName (ids::presets).getChild (200).removeProperty (ids::name, nullptr);
    auto parameterWithoutValue = treeOf (before);
    parameterWithoutValue.getChildWithName (ids::presets).getChild (100).getChildWithName (ids::parameters).getChild (5).removeProperty (ids::value, nullptr);

    // The size is that of a raw bank and the first record has its 1000, but 180 stands where a
    // valid record has 181. A fitting size alone is therefore not enough to be accepted.
    Bytes rawBankWrongCount (Vst::rawBankSize, 0);
    putWord (rawBankWrongCount, 28, 1000);
    putWord (rawBankWrongCount, 32, 180);

    // MemoryBlock copies the bytes while the temporary chunks still exist. The pointer and the
    // size come from two separate but equal builds.
    std::vector<juce::MemoryBlock> hostile = {
        juce::MemoryBlock ("garbage", 7),
        juce::MemoryBlock (before.getData(), before.getSize() / 2),
        chunkOf (emptyBank),
        chunkOf (juce::ValueTree ("state")),
        chunkOf (programWithoutName),
        chunkOf (parameterWithoutValue),
        juce::MemoryBlock (rawBankWrongCount.data(), rawBankWrongCount.size()),
        juce::MemoryBlock (taggedChunk (1000).data(), taggedChunk (1000).size()),
        juce::MemoryBlock (taggedChunk (1001, true).data(), taggedChunk (1001, true).size()),
    };

    for (const auto& chunk : hostile)
    {
        harness.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        harness.processor->setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize());
        // A chunk that was wrongly accepted might show only once a block has run, so the
        // comparison waits for one.
        harness.render (512);
        EXPECT_EQ (stateOf (*harness.processor), before);
    }

    // The pointer and the length are tested apart: null with a length of 10, then valid data with
    // a length of 0, then neither.
    harness.processor->setStateInformation (nullptr, 10);
    harness.processor->setStateInformation (before.getData(), 0);
    harness.processor->setStateInformation (nullptr, 0);
    harness.processor->setCurrentProgramStateInformation (nullptr, 0);
    EXPECT_EQ (stateOf (*harness.processor), before);
}

TEST (StateChunks, CurrentProgramIndexOutsideTheBankIsClamped)
{
    struct Case
    {
        juce::var stored;
        int expected;
    };

    // The bank holds 254 programs, so valid indices run from 0 to 253. 1000 comes down to 253, -4
    // goes up to 0, the text "12" is read as the number 12, and NaN falls back to 0.
    const Case cases[] = { { 1000, 253 }, { -4, 0 }, { 253, 253 }, { "12", 12 }, { std::nan (""), 0 } };

    for (const auto& c : cases)
    {
        ProcessorHarness harness;
        harness.prepare();
        auto tree = treeOf (stateOf (*harness.processor));
        tree.setProperty (ids::currentProgramIndex, c.stored, nullptr);
        const auto chunk = chunkOf (tree);

        harness.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        harness.renderSamples (4096, 512);

        EXPECT_EQ (harness.processor->state.getCurrentProgramIndex(), c.expected) << c.stored.toString();

        // The audio thread's own copy was brought into the bank alike.
        int indexOnAudioThread = -1;
        harness.audioThread.run ([&]
                                 { indexOnAudioThread = harness.processor->state.getCurrentProgramIndex(); });
        EXPECT_EQ (indexOnAudioThread, c.expected) << c.stored.toString();

        // A corrected index is not enough: the parameter value in use has to come from the program
        // at that index. The expectation is read from the bank, so it follows the factory data.
        const auto expectedValue = harness.processor->state.getProgramParameterValue (c.expected, kLpfResonance);
        EXPECT_EQ (harness.processor->getParameter (kLpfResonance), expectedValue);
    }
}

TEST (StateChunks, ProgramChunkRoundTripKeepsTheBankAndReselects)
{
    ProcessorHarness harness;
    harness.prepare();
    harness.processor->state.setCurrentProgramIndex (3);
    harness.renderSamples (4096, 512);

    const auto bankBefore = stateOf (*harness.processor);
    const auto program = programOf (*harness.processor);
    EXPECT_EQ (treeOf (program).getProperty (ids::name), harness.processor->state.getProgramMetadata (3, "name"));

    // An edit made after the save. Restoring the chunk has to undo it both in the stored bank and
    // in the value that plays.
    harness.processor->setParameter (kLpfResonance, 0.99f);
    harness.render (512);
    harness.processor->setCurrentProgramStateInformation (program.getData(), (int) program.getSize());
    harness.render (512);

    EXPECT_EQ (stateOf (*harness.processor), bankBefore);
    EXPECT_EQ (harness.processor->getParameter (kLpfResonance), harness.processor->state.getProgramParameterValue (3, kLpfResonance));
}

TEST (StateChunks, LegacyProgramChunksReplaceAndSelectTheCurrentProgram)
{
    struct Case
    {
        const char* what;
        Bytes chunk;
        const char* name;
    };

    const Case cases[] = {
        { "raw record", rawRecord(), "Old Lead" },
        { "tagged chunk", taggedChunk (1001), "Tagged" },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness harness;
        harness.prepare();
        harness.processor->state.setCurrentProgramIndex (2);
        harness.renderSamples (4096, 512);
        // Taken before the import, to show that the legacy program overwrites slot 2 and is not
        // appended to the bank.
        const int programsBefore = harness.processor->state.getNumPrograms();

        harness.processor->setCurrentProgramStateInformation (c.chunk.data(), (int) c.chunk.size());
        harness.render (512);

        auto& state = harness.processor->state;
        EXPECT_EQ (state.getNumPrograms(), programsBefore) << c.what;
        EXPECT_EQ (state.getCurrentProgramIndex(), 2) << c.what;
        EXPECT_EQ (state.getProgramMetadata (2, "name"), c.name) << c.what;
        EXPECT_EQ (state.getProgramMetadata (2, "category"), "Imported") << c.what;

        // What plays is the stored program.
        for (int k = 0; k < kNumProgramParameters; ++k)
            ASSERT_EQ (harness.processor->getParameter (k), state.getProgramParameterValue (2, k)) << c.what << " parameter " << k;
    }
}

TEST (StateChunks, LegacyBanksReplaceTheBank)
{
    Bytes rawBank (Vst::rawBankSize, 0);

    for (size_t k = 0; k < (size_t) Vst::numLegacyBankPrograms; ++k)
    {
        // Records lie back to back from the first byte, so record k starts at k *
        // rawProgramRecordSize: record 0 at 0, record 2 after two whole records.
        auto record = rawRecord();
        std::copy (record.begin(), record.end(), rawBank.begin() + (std::ptrdiff_t) (k * Vst::rawProgramRecordSize));
    }

    const Bytes chunks[] = { rawBank, taggedChunk (1001) };

    for (const auto& chunk : chunks)
    {
        ProcessorHarness harness;
        harness.prepare();
        harness.processor->setStateInformation (chunk.data(), (int) chunk.size());
        harness.render (512);

        // The tagged chunk describes program 0 alone, yet the bank it gives has the full legacy
        // number of programs, like the raw one.
        EXPECT_EQ (harness.processor->state.getNumPrograms(), Vst::numLegacyBankPrograms);
        EXPECT_EQ (harness.processor->state.getCurrentProgramIndex(), 0);
    }
}

TEST (StateChunks, RequestsRefuseEmptyBanksAndNeverRemoveTheLastProgram)
{
    ProcessorHarness harness;
    harness.prepare();
    harness.render (512);
    auto& p = *harness.processor;

    // An empty bank is offered in two ways, directly and inside an otherwise complete state. The
    // 254 programs have to survive both.
    p.loadBank (juce::ValueTree (ids::presets), false);
    auto emptyState = treeOf (stateOf (p));
    emptyState.getChildWithName (ids::presets).removeAllChildren (nullptr);
    p.setState (emptyState);
    harness.render (512);
    EXPECT_EQ (p.state.getNumPrograms(), 254);

    // A bank loaded before the next block is not yet in a chunk taken now.
    auto smallBank = treeOf (stateOf (p)).getChildWithName (ids::presets).createCopy();

    // Removing index 2 moves the later programs down, so the loop ends with the first two of the
    // bank.
    while (smallBank.getNumChildren() > 2)
        smallBank.removeChild (2, nullptr);

    p.loadBank (smallBank, false);
    EXPECT_EQ (treeOf (stateOf (p)).getChildWithName (ids::presets).getNumChildren(), 254);
    harness.render (512);
    EXPECT_EQ (p.state.getNumPrograms(), 2);

    // Both removals are queued while the bank still holds two programs. The first leaves one, so
    // the second has to be refused when it runs, not when it is queued.
    p.audioQueue.call (&VelmoraAudioProcessor::removeProgramInternal, &p, 0, 0);
    p.audioQueue.call (&VelmoraAudioProcessor::removeProgramInternal, &p, 0, 0);
    harness.render (512);
    EXPECT_EQ (p.state.getNumPrograms(), 1);
}

TEST (StateChunks, UnderAudioUnitTheProgramChunkCarriesTheWholeState)
{
    // The AudioProcessor constructor takes its wrapper type from this setting. It has to be set
    // before both harnesses are made and put back afterwards, or later tests would build Audio
    // Unit processors too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AudioUnit);
    ProcessorHarness source;
    ProcessorHarness target;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (target.processor->wrapperType, juce::AudioProcessor::wrapperType_AudioUnit);

    source.prepare();
    source.processor->state.setCurrentProgramIndex (11);
    source.renderSamples (4096, 512);
    const auto chunk = programOf (*source.processor);
    EXPECT_EQ (chunk, stateOf (*source.processor));

    target.prepare();
    target.processor->setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize());
    target.renderSamples (4096, 512);
    // Index 11 can only have come from the chunk, which shows that it was taken as a whole state
    // and not as one program.
    EXPECT_EQ (target.processor->state.getCurrentProgramIndex(), 11);

    // A raw legacy program is still taken as one program, not as a state.
    const auto raw = rawRecord();
    target.processor->setCurrentProgramStateInformation (raw.data(), (int) raw.size());
    target.render (512);
    EXPECT_EQ (target.processor->state.getNumPrograms(), 254);
    EXPECT_EQ (target.processor->state.getProgramMetadata (11, "category"), "Imported");
}

TEST (StateChunks, RestoresAndProgramChangesTellTheHostEveryNewValue)
{
    ProcessorHarness harness;
    harness.prepare();
    harness.renderSamples (4096, 512);
    auto& processor = *harness.processor;
    // Saved before the edits below, so restoring it has to move both edited parameters back.
    const auto saved = stateOf (processor);

    struct Case
    {
        const char* what;
        std::function<void()> change;
    };

    const Case cases[] = {
        { "state restore", [&]
          {
              processor.setStateInformation (saved.getData(), (int) saved.getSize());
              harness.render (512);
          } },
        { "program change through the fade", [&]
          {
              processor.state.getProgramChangeManager().setTargetProgram (5);
              harness.renderSamples (8192, 512);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.setParameter (kLpfResonance, 0.4140625f);
        processor.setParameter (kMasterLevel, 0.125f);
        harness.render (512);
        // Delivers what the two edits left pending before the listener is added, so the events it
        // records stem from the change under test.
        ProcessorHarness::runMessageLoop();

        // What a host that keeps its own copy of the values (as LV2 hosts do) shows: the
        // values it knew, updated by what it hears.
        std::map<int, float> shown;

        for (int index = 0; index < kNumHostParameters; ++index)
            shown[index] = processor.getParameter (index);

        VelmoraTest::HostListener host;
        processor.addListener (&host);
        c.change();
        // Notifications are delivered by the message loop, so the listener stays registered until
        // it has run.
        ProcessorHarness::runMessageLoop();
        processor.removeListener (&host);

        // Events are applied in the order they came, so the last value heard for a parameter is
        // the one the host shows.
        for (const auto& event : host.events)
            if (event.kind == VelmoraTest::HostListener::Kind::value)
                shown[event.index] = event.value;

        for (const auto& [index, value] : shown)
            EXPECT_EQ (value, processor.getParameter (index)) << "parameter " << index;

        // Guards against an empty success: if the change had done nothing, the shown values would
        // match without a single event.
        EXPECT_NE (shown[kLpfResonance], 0.4140625f);
        EXPECT_LT (host.count (VelmoraTest::HostListener::Kind::value), kNumHostParameters) << "only the values that changed";
        EXPECT_EQ (host.count (VelmoraTest::HostListener::Kind::begin), 0);
    }
}

TEST (StateChunks, NonFiniteAndOutOfRangeValuesNeverReachAParameterTheHostOrTheSound)
{
    ProcessorHarness harness;
    harness.prepare();
    harness.renderSamples (4096, 512);
    auto& processor = *harness.processor;

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Beside the non-finite values there are plain numbers outside 0 to 1, 1.0e300, which is too
    // large for a float, and text that may be read as a number.
    const juce::var odd[] = { nan, infinity, -infinity, 2.0, -0.5, 1.0e300, "nan", "7" };

    // Every value of the current program, the instance parameter and a controller's bounds.
    auto hostile = treeOf (stateOf (processor));
    const int current = hostile[ids::currentProgramIndex];
    auto program = hostile.getChildWithName (ids::presets).getChild (current);
    auto parameters = program.getChildWithName (ids::parameters);

    // The eight odd values repeat: parameter 0 gets NaN, 1 infinity, 3 the value 2.0, and 8 NaN
    // again. The check of parameter 0 against its Init value below relies on this order.
    for (int k = 0; k < parameters.getNumChildren(); ++k)
        parameters.getChild (k).setProperty (ids::value, odd[(size_t) k % std::size (odd)], nullptr);

    hostile.getChildWithName (ids::parameters).getChild (0).setProperty (ids::value, nan, nullptr);
    // Controller 1 is the modulation wheel, and the range it is given runs from minus infinity to
    // NaN. The wheel event sent during rendering puts these bounds to use.
    juce::ValueTree learnt (ids::controller, { { ids::tag, 1 } });
    learnt.appendChild (juce::ValueTree (ids::entry, { { ids::tag, (int) kLpfResonance }, { ids::min, -infinity }, { ids::max, nan } }), nullptr);
    program.getChildWithName (ids::midi).getChildWithName (ids::controllers).appendChild (learnt, nullptr);

    struct Case
    {
        const char* what;
        std::function<void()> restore;
    };

    // Tree handles share their data, so the edits made through program and parameters are in
    // hostile too. Both chunks are written after the last edit and carry the same odd values.
    const auto hostileState = chunkOf (hostile);
    const auto hostileProgram = chunkOf (program);
    const Case cases[] = {
        { "state chunk", [&]
          { processor.setStateInformation (hostileState.getData(), (int) hostileState.getSize()); } },
        { "program chunk", [&]
          { processor.setCurrentProgramStateInformation (hostileProgram.getData(), (int) hostileProgram.getSize()); } },
    };

    // Both cases run on one processor, so the program chunk meets whatever the state chunk left
    // behind.
    for (const auto& c : cases)
    {
        VelmoraTest::HostListener host;
        processor.addListener (&host);
        c.restore();
        // The modulation wheel sweeps the learnt controller over its whole range.
        const auto left = harness.renderSamples (8192, 512, midiOf ({ { juce::MidiMessage::noteOn (1, 48, 0.8f), 0 }, { controller (1, 127), 0 } }));
        ProcessorHarness::runMessageLoop();
        processor.removeListener (&host);

        for (int index = 0; index < kNumParameters; ++index)
        {
            const float value = processor.getParameter (index);
            // NaN fails both comparisons, so this range check catches it as well as values that
            // are too small or too large.
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << c.what << ": parameter " << index << " is " << value;
        }

        for (const auto& event : host.events)
            EXPECT_TRUE (event.value >= 0.0f && event.value <= 1.0f) << c.what << ": the host heard " << event.value << " for " << event.index;

        EXPECT_EQ (processor.getParameter (0), VelmoraParameterInitValue[0]) << c.what << ": NaN gives the Init value";
        EXPECT_EQ (processor.getParameter (kMasterLevel), VelmoraParameterInitValue[kMasterLevel]) << c.what;
        EXPECT_TRUE (std::all_of (left.begin(), left.end(), [] (float sample)
                                  { return std::isfinite (sample); }))
            << c.what;

        // The program is saved again to look at what is stored, not just at what plays: a bad
        // value left in the tree would return with the next restore.
        for (const auto& stored : treeOf (programOf (processor)).getChildWithName (ids::parameters))
        {
            const auto value = (double) stored[ids::value];
            EXPECT_TRUE (value >= 0.0 && value <= 1.0) << c.what << ": a stored value is " << value;
        }
    }
}
