// Blocks the processor does not render (too few output channels, bypassed by the host, shut
// out while requests run without the host) still apply what waits for them and keep their
// MIDI, so the instrument goes on exactly as if it had heard the events.

#include "AllocationCounter.h"
#include "ProcessorTestUtils.h"

#include "engine/parameters/VelmoraParameterIndex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

using namespace Halvorn;
using VelmoraTest::ProcessorHarness;
using VelmoraTest::ScopedAllocationCounter;

namespace
{
constexpr int kBlockSize = 256;
// Long enough for the program switch that preparing starts (2,524 samples at 44.1 kHz).
constexpr int kSettlingBlocks = 12;
// Blocks compared after the block under test: a note's attack, sustain and release.
constexpr int kComparedBlocks = 60;

enum class BlockKind
{
    stereo,
    mono,
    noChannels,
    bypassed,
    shutOut // arrives while requests run for an idle host
};

struct Block
{
    BlockKind kind;
    juce::MidiBuffer midi;
};

Block stereo (juce::MidiBuffer midi = {})
{
    return { BlockKind::stereo, std::move (midi) };
}

Block unrendered (BlockKind kind, juce::MidiBuffer midi)
{
    return { kind, std::move (midi) };
}

juce::MidiBuffer noteOn (int position)
{
    return VelmoraTest::midiOf ({ { juce::MidiMessage::noteOn (1, 57, 0.9f), position } });
}

juce::MidiBuffer noteOff (int position)
{
    return VelmoraTest::midiOf ({ { juce::MidiMessage::noteOff (1, 57), position } });
}

int numChannelsOf (BlockKind kind)
{
    switch (kind)
    {
        case BlockKind::mono:
            return 1;
        case BlockKind::noChannels:
            return 0;
        default:
            return 2;
    }
}

/** Holds the "Audio" queue inside a request that runs from another thread, as the message
    thread runs requests for a host that has stopped calling, so that a block meets the
    exclusion. */
class RequestsRunningWithoutTheHost
{
public:
    explicit RequestsRunningWithoutTheHost (VelmoraAudioProcessor& p)
    {
        auto releaseFuture = release.get_future().share();
        p.audioQueue.queue ([this, releaseFuture]
                            {
                                started.set_value();
                                releaseFuture.wait(); });
        idleRun = std::async (std::launch::async, [&p]
                              { return p.runRequestsIfIdle (0); });
        started.get_future().wait();
    }

    ~RequestsRunningWithoutTheHost()
    {
        release.set_value();
        idleRun.get();
    }

private:
    std::promise<void> started, release;
    std::future<bool> idleRun;
};

/** Plays the blocks on a fresh processor after it has settled and returns both channels of
    every stereo block after the last unrendered one. Unrendered blocks must leave their
    buffers silent. */
std::vector<float> play (const std::vector<Block>& blocks)
{
    ProcessorHarness h;
    h.prepare (44100.0, kBlockSize);
    auto& p = *h.processor;

    for (int i = 0; i < kSettlingBlocks; ++i)
        h.render (kBlockSize);

    std::vector<float> out;

    for (const auto& block : blocks)
    {
        auto midi = block.midi;

        if (block.kind == BlockKind::stereo)
        {
            const auto buffer = h.render (kBlockSize, midi);

            for (int channel = 0; channel < 2; ++channel)
                out.insert (out.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + kBlockSize);

            continue;
        }

        out.clear();
        const int channels = numChannelsOf (block.kind);
        juce::AudioBuffer<float> buffer (channels, kBlockSize);

        for (int channel = 0; channel < channels; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, kBlockSize);

        if (block.kind == BlockKind::shutOut)
        {
            const RequestsRunningWithoutTheHost requests (p);
            h.audioThread.run ([&]
                               { p.processBlock (buffer, midi); });
        }
        else
        {
            h.audioThread.run ([&]
                               {
                                   if (block.kind == BlockKind::bypassed)
                                       p.processBlockBypassed (buffer, midi);
                                   else
                                       p.processBlock (buffer, midi); });
        }

        for (int channel = 0; channel < channels; ++channel)
            EXPECT_EQ (buffer.getMagnitude (channel, 0, kBlockSize), 0.0f) << "an unrendered block is silent";
    }

    return out;
}

std::vector<Block> followedBySilentBlocks (std::vector<Block> blocks, int count)
{
    for (int i = 0; i < count; ++i)
        blocks.push_back (stereo());

    return blocks;
}
}

TEST (UnrenderedBlocks, KeepTheirMidiSoTheInstrumentGoesOnAsIfItHadHeardIt)
{
    struct Case
    {
        std::string what;
        std::vector<Block> blocks;
        // The same performance with the unrendered blocks' events where the instrument
        // takes them: in their own block when it is rendered to a scratch buffer, at the
        // start of the next rendered block otherwise.
        std::vector<Block> heardAs;
    };

    // A note held over a few blocks, then the given blocks.
    const auto held = [] (std::vector<Block> then)
    {
        std::vector<Block> blocks{ stereo (noteOn (10)), stereo(), stereo() };
        blocks.insert (blocks.end(), then.begin(), then.end());
        return blocks;
    };

    const std::vector<Case> cases = {
        { "a note-on in a mono block", { unrendered (BlockKind::mono, noteOn (100)) }, { stereo (noteOn (100)) } },
        { "a note-on in a block without channels", { unrendered (BlockKind::noChannels, noteOn (100)) }, { stereo (noteOn (100)) } },
        { "a note-off in a mono block", held ({ unrendered (BlockKind::mono, noteOff (30)) }), held ({ stereo (noteOff (30)) }) },
        { "a note-on in a block shut out by idle requests",
          { unrendered (BlockKind::shutOut, noteOn (100)), stereo() },
          { stereo (noteOn (0)) } },
        { "a note-off in a block shut out by idle requests",
          held ({ unrendered (BlockKind::shutOut, noteOff (30)), stereo() }),
          held ({ stereo (noteOff (0)) }) },
        { "a note-off while bypassed",
          held ({ unrendered (BlockKind::bypassed, noteOff (30)), unrendered (BlockKind::bypassed, {}), stereo() }),
          held ({ stereo (noteOff (0)) }) },
        { "a note-on while bypassed, which starts nothing",
          { unrendered (BlockKind::bypassed, noteOn (30)), stereo() },
          { stereo() } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto heard = play (followedBySilentBlocks (c.blocks, kComparedBlocks));
        const auto expected = play (followedBySilentBlocks (c.heardAs, kComparedBlocks));
        const auto compared = (size_t) (kComparedBlocks * 2 * kBlockSize);

        ASSERT_GE (heard.size(), compared);
        ASSERT_GE (expected.size(), compared);
        EXPECT_TRUE (std::equal (heard.end() - (long) compared, heard.end(), expected.end() - (long) compared));
    }
}

TEST (UnrenderedBlocks, BypassedBlocksApplyHostAutomationAsItComes_SoNothingPilesUpForTheNextBlock)
{
    ProcessorHarness h;
    h.prepare (44100.0, kBlockSize);
    auto& p = *h.processor;

    for (int i = 0; i < kSettlingBlocks; ++i)
        h.render (kBlockSize);

    // Hosts go on automating on the audio thread while the plug-in is bypassed.
    const int automated[] = { kLpfCutoffEnvLevel, kLpfResonance, kDrive, kAmp, kHpfDelayMix, kSpread, kPitchPorta, kPhaserDepth };
    int bypassAllocations = 0, nextBlockAllocations = 0;
    float lastValue = 0.0f;
    std::vector<float> storedBeforeTheNextBlock;

    h.audioThread.run ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, kBlockSize);
                           juce::MidiBuffer midi;

                           for (int block = 0; block < 2000; ++block)
                           {
                               // The first bypassed blocks fill the queues' node pools.
                               ScopedAllocationCounter counter;
                               lastValue = (float) (block % 100) / 100.0f;

                               for (int index : automated)
                                   p.setParameter (index, lastValue);

                               p.processBlockBypassed (buffer, midi);

                               if (block >= 10)
                                   bypassAllocations += counter.count();
                           }

                           // What a host saving the project now would store.
                           for (int index : automated)
                               storedBeforeTheNextBlock.push_back (p.state.getProgramParameterValue (p.state.getCurrentProgramIndex(), index));

                           ScopedAllocationCounter counter;
                           p.processBlock (buffer, midi);
                           nextBlockAllocations = counter.count(); });

    EXPECT_EQ (bypassAllocations, 0) << "notifications piled up";
    EXPECT_EQ (nextBlockAllocations, 0);
    EXPECT_EQ (storedBeforeTheNextBlock, std::vector<float> (std::size (automated), lastValue));
}

TEST (UnrenderedBlocks, AProgramChosenWhileBypassedIsSwitchedToDuringTheBypass)
{
    ProcessorHarness h;
    h.prepare (44100.0, kBlockSize);
    auto& p = *h.processor;

    for (int i = 0; i < kSettlingBlocks; ++i)
        h.render (kBlockSize);

    // Chosen in the window while the host keeps the plug-in bypassed.
    p.state.getProgramChangeManager().setTargetProgram (7);

    h.audioThread.run ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, kBlockSize);
                           juce::MidiBuffer midi;

                           for (int block = 0; block < kSettlingBlocks; ++block)
                               p.processBlockBypassed (buffer, midi); });

    EXPECT_EQ (p.state.getCurrentProgramIndex(), 7);
    EXPECT_FALSE (p.state.getProgramChangeManager().isFading());
    EXPECT_EQ (p.getParameter (kLpfResonance), p.state.getProgramParameterValue (7, kLpfResonance));
}
