/*
 * Renders blocks through a real processor and checks the samples, the tempo and the thread's
 * floating-point mode around them. A test builds its own ProcessorHarness and, except for the one
 * about destruction, prepares it before rendering. Preparing starts a program switch and parameter
 * writes wait for the next block, so tests that need a settled program first render three switch
 * lengths. A test that hands in a TestPlayHead takes it out again before the play head goes out of
 * scope.
 */
#include "ProcessorTestUtils.h"

#include "core/processor/FloatingPointModeGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#if JUCE_INTEL
#include <xmmintrin.h>
#endif

using namespace Halvorn;
using VelmoraTest::ProcessorHarness;

namespace
{
// At 44.1 kHz a program switch fades out over samples 0..661, is silent on 662..1862 and
// fades back in from 1863 on; the whole switch takes 2,524 samples.
constexpr int kFirstSilentSample = 662;
constexpr int kLastSilentSample = 1862;
// The parts add up: 662 samples of fade-out, 1,201 of silence (662..1862) and 661 of fade-in
// (1863..2523) make 2,524.
constexpr int kSwitchLength = 2524;

/** A play head that reports a chosen tempo (or none) and notes the floating-point mode it
    is asked in. */
struct TestPlayHead : public juce::AudioPlayHead
{
    // Empty means a position without a tempo, which is a different case from hasPosition being
    // false, where there is no position at all.
    std::optional<double> bpm;
    bool hasPosition = true;
    unsigned int controlWordSeen = 0;

    // The override has to be const, so noting the control word needs the cast. That is well
    // defined as long as the play head object itself is not declared const.
    juce::Optional<PositionInfo> getPosition() const override
    {
#if JUCE_INTEL
        const_cast<TestPlayHead*> (this)->controlWordSeen = _mm_getcsr();
#endif
        if (! hasPosition)
            return {};

        PositionInfo info;

        if (bpm)
            info.setBpm (*bpm);

        return info;
    }
};

// Both ends are included, so the caller must keep `to` below the size of the vector. A range with
// from above to gives false.
bool anyNonZero (const std::vector<float>& samples, int from, int to)
{
    for (int i = from; i <= to; ++i)
        if (samples[(size_t) i] != 0.0f)
            return true;

    return false;
}
}

class ProgramSwitchWindow : public testing::TestWithParam<int>
{
};

TEST_P (ProgramSwitchWindow, IsSilentOnTheSameSamplesWhateverTheBlockSize)
{
    const int blockSize = GetParam();
    ProcessorHarness harness;
    // The sample constants hold for 44.1 kHz only, so the rate is given outright and just the
    // block size varies.
    harness.prepare (44100.0, blockSize);

    // Let the switch that preparing starts run out, with a note sounding.
    const auto noteOn = VelmoraTest::midiOf ({ { juce::MidiMessage::noteOn (1, 60, 1.0f), 0 } });
    harness.renderSamples (3 * kSwitchLength + 7, blockSize, noteOn);

    harness.processor->state.getProgramChangeManager().setTargetProgram (5);
    const auto out = harness.renderSamples (kSwitchLength + 600, blockSize);

    // The search covers samples 0..602 and leaves out the last 60 of the fade, so the check does
    // not rest on its quietest part.
    EXPECT_TRUE (anyNonZero (out, 0, kFirstSilentSample - 60));

    for (int i = kFirstSilentSample; i <= kLastSilentSample; ++i)
        ASSERT_EQ (out[(size_t) i], 0.0f) << "sample " << i;

    // 3,124 samples were asked for, so this range holds the fade-in and the 600 samples after the
    // switch.
    EXPECT_TRUE (anyNonZero (out, kLastSilentSample + 1, (int) out.size() - 1));
    EXPECT_EQ (harness.processor->state.getCurrentProgramIndex(), 5);
}

// With 64 and 512 the edges of the silence fall inside a block: sample 662 is offset 22 of a
// 64-sample block and offset 150 of a 512-sample one. With 1, every sample is a block of its own.
INSTANTIATE_TEST_SUITE_P (BlockSizes, ProgramSwitchWindow, testing::Values (1, 64, 512));

TEST (VelmoraAudioProcessor, PreparingTwiceFadesAndReloadsWithoutPilingUpListeners)
{
    ProcessorHarness harness;
    harness.prepare();
    harness.renderSamples (3 * kSwitchLength, 512);

    // A second prepare at the same rate: the program is faded and reloaded again.
    harness.prepare();
    // The note starts on the first sample of the switch, yet nothing of it may be heard in the
    // silent window.
    const auto out = harness.renderSamples (kSwitchLength, 512, VelmoraTest::midiOf ({ { juce::MidiMessage::noteOn (1, 60, 1.0f), 0 } }));

    for (int i = kFirstSilentSample; i <= kLastSilentSample; ++i)
        ASSERT_EQ (out[(size_t) i], 0.0f) << "sample " << i;

    // Preparing again after a release works as the first time did.
    harness.processor->releaseResources();
    harness.prepare();
    // The sound is looked for from sample 2524 on, once the switch started by preparing is over.
    EXPECT_TRUE (anyNonZero (harness.renderSamples (3 * kSwitchLength, 512, VelmoraTest::midiOf ({ { juce::MidiMessage::noteOn (1, 60, 1.0f), 0 } })), kSwitchLength, 3 * kSwitchLength - 1));
}

TEST (VelmoraAudioProcessor, BypassClearsEveryOutputAndAppliesWaitingRequests)
{
    ProcessorHarness harness;
    harness.prepare();
    harness.render (64);

    harness.processor->setParameter (kLpfResonance, 0.123f);
    // Taken after an ordinary block, so the difference below counts only the drain made by the
    // bypassed one.
    const auto drainsBefore = harness.processor->getNumRequestDrains();

    // Three channels are one more than the plug-in's two outputs. All start at 0.5, so a channel
    // left untouched would show.
    juce::AudioBuffer<float> buffer (3, 64);

    for (int channel = 0; channel < 3; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, 64);

    juce::MidiBuffer midi;
    harness.audioThread.run ([&]
                             { harness.processor->processBlockBypassed (buffer, midi); });

    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ (buffer.getMagnitude (channel, 0, 64), 0.0f) << channel;

    EXPECT_EQ (harness.processor->getParameter (kLpfResonance), 0.123f);
    EXPECT_EQ (harness.processor->getNumRequestDrains(), drainsBefore + 1);
}

TEST (VelmoraAudioProcessor, FollowsTheHostTempoWithinItsLimits)
{
    ProcessorHarness harness;
    TestPlayHead playHead;
    harness.processor->setPlayHead (&playHead);
    harness.prepare();

    struct Case
    {
        std::optional<double> hostBpm;
        bool hasPosition;
        double expected;
    };

    // The limits are 10 and 1000. A tempo of 0 is a real tempo and is raised to 10, while a
    // missing tempo or position gives 120. NaN comes after the case that ends at 1000, so its 10
    // cannot be a value left over.
    const Case cases[] = {
        { 121.0, true, 121.0 },
        { 5.0, true, 10.0 },
        { 2000.0, true, 1000.0 },
        { std::nan (""), true, 10.0 },
        { std::nullopt, true, 120.0 },
        { 90.0, false, 120.0 },
        { 0.0, true, 10.0 },
    };

    for (const auto& c : cases)
    {
        playHead.bpm = c.hostBpm;
        playHead.hasPosition = c.hasPosition;
        // A block of no samples is enough for the tempo to be read.
        harness.render (0);
        EXPECT_EQ (harness.processor->getTempo(), c.expected);
    }

    // The last case left 10, so 120 here shows that a missing play head brings back the default.
    harness.processor->setPlayHead (nullptr);
    harness.render (16);
    EXPECT_EQ (harness.processor->getTempo(), 120.0);
}

TEST (VelmoraAudioProcessor, AHostTempoBeyondTheLimitsSoundsExactlyLikeTheLimit)
{
    // Tempo-synced envelopes and modulators on, so that every tempo the voice is given counts.
    const int synced[] = { kAmpEnvSyncMode, kLpfEnvSyncMode, kHpfEnvSyncMode, kLfo1SyncMode, kVibraSyncMode, kBleepSyncMode, kDelayEnable, kDelaySyncMode };

    // Each call builds a fresh processor, so both runs start from the same state and the tempo is
    // the only difference between them.
    auto play = [&] (double hostBpm)
    {
        ProcessorHarness harness;
        TestPlayHead playHead;
        playHead.bpm = hostBpm;
        harness.processor->setPlayHead (&playHead);
        harness.prepare (44100.0, 128);

        for (int index : synced)
            harness.processor->setParameter (index, 1.0f);

        harness.renderSamples (3 * kSwitchLength, 128);
        const auto out = harness.renderSamples (44100, 128, VelmoraTest::midiOf ({ { juce::MidiMessage::noteOn (1, 48, 1.0f), 0 } }));
        harness.processor->setPlayHead (nullptr);
        return out;
    };

    struct Case
    {
        double hostBpm, limit;
    };

    for (const auto& c : { Case{ 5000.0, 1000.0 }, Case{ 0.0, 10.0 }, Case{ std::nan (""), 10.0 } })
    {
        SCOPED_TRACE (c.hostBpm);
        // The vectors are compared sample by sample without tolerance. A NaN in the output would
        // fail as well, since NaN is not equal to itself.
        EXPECT_TRUE (play (c.hostBpm) == play (c.limit));
    }
}

#if JUCE_INTEL
TEST (VelmoraAudioProcessor, RunsTheBlockInFlushToZeroAndRestoresTheCallersModeWithoutFlags)
{
    ProcessorHarness harness;
    TestPlayHead playHead;
    harness.processor->setPlayHead (&playHead);
    harness.prepare();

    // The caller's mode: rounding towards zero, denormals kept, an invalid-operation and an
    // inexact flag raised.
    const unsigned int callersWord = 0x7F80u | 0x01u | 0x20u;
    unsigned int after = 0;

    harness.audioThread.run ([&]
                             {
                                 // The control word belongs to the thread, so saving, setting,
                                 // reading and restoring it all happen inside this one call on the
                                 // audio thread.
                                 const unsigned int saved = _mm_getcsr();
                                 _mm_setcsr (callersWord);
                                 juce::AudioBuffer<float> buffer (2, 64);
                                 juce::MidiBuffer midi;
                                 harness.processor->processBlock (buffer, midi);
                                 after = _mm_getcsr();
                                 _mm_setcsr (saved); });

    // Inside the block only the flags its own arithmetic raises may differ.
    EXPECT_EQ (playHead.controlWordSeen & ~FloatingPointModeGuard::kExceptionFlags, FloatingPointModeGuard::kBlockControlWord);
    EXPECT_EQ (after, callersWord & ~FloatingPointModeGuard::kExceptionFlags);
    harness.processor->setPlayHead (nullptr);
}
#endif

TEST (VelmoraAudioProcessor, RendersFiniteAudioForANote)
{
    ProcessorHarness harness;
    harness.prepare();
    const auto out = harness.renderSamples (44100, 512, VelmoraTest::midiOf ({ { juce::MidiMessage::noteOn (1, 48, 1.0f), 0 } }));

    float peak = 0.0f;

    for (auto sample : out)
    {
        // This must come before the peak: std::max would keep the old peak when given a NaN, and
        // the bad sample would pass unnoticed.
        ASSERT_TRUE (std::isfinite (sample));
        peak = std::max (peak, std::abs (sample));
    }

    EXPECT_GT (peak, 1.0e-3f);
}

TEST (VelmoraAudioProcessor, RunsWaitingRequestsWhenDestroyedBeforeAnyBlock)
{
    ProcessorHarness harness;
    auto& state = harness.processor->state;
    harness.processor->setProgramMetadata (0, "name", "Renamed before audio");
    // No block has run yet, so the old name must still be there. This proves that the rename is
    // waiting in the queue.
    EXPECT_NE (state.getProgramMetadata (0, "name"), "Renamed before audio");

    // Requests wait for the first block; destruction runs them before anything goes.
    harness.processor->audioQueue.call ([&state]
                                        { EXPECT_EQ (state.getProgramMetadata (0, "name"), "Renamed before audio"); });
    // The queued check holds a reference to the state, which is part of the processor, so it has
    // to run before the state is destroyed.
    harness.processor.reset();
}
