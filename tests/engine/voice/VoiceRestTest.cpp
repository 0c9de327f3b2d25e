#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// A voice whose note and tails have ended rests: it writes exact zeros and runs no unit, and the
// next note finds its free-running modulators where a voice that ran on would have them.

using namespace Halvorn;

namespace
{
/** Below -120 dBFS. */
constexpr float kRestLevel = 1.0e-6f;

/** Seconds after a note's release by which every tail has ended: the band-pass delay's loop
    envelope, the longest, takes 50 s. */
constexpr double kTailSeconds = 52.0;

/** A session: a preset row with settings over it, played at a host block size. */
struct Session
{
    const char* name;
    int row;
    std::vector<std::pair<int, float>> settings;
    int blockSize;
};

/** Free-running modulators of different rates and sync settings, the oscillator's vibrato, the
    spread, the phaser and both delays on, the oscillator restarting at each note. */
const std::vector<std::pair<int, float>> modulatorsAndEffects = {
    { kOscRetrigMode, 1.0f }, { kOscPhase, 0.0f }, { kOscMass, 0.6f }, { kOscMassRate, 0.7f }, { kOscMassSpread, 0.5f }, { kLfo1RetrigMode, 0.0f }, { kLfo1SyncMode, 0.0f }, { kLfo1Rate, 0.63f }, { kLfo1DelayTime, 0.0f }, { kLfo1EnvTime, 0.0f }, { kLfo1EnvHold, 1.0f }, { kLpfCutoffLfoLevel, 0.6f }, { kPitchLfo1Level, 0.52f }, { kAmpLfoLevel, 0.3f }, { kVibraRetrigMode, 0.0f }, { kVibraSyncMode, 1.0f }, { kVibraSyncRate, 0.4f }, { kVibraTune, 0.6f }, { kVibraSyncEnvHold, 1.0f }, { kBleepRetrigMode, 0.0f }, { kBleepRate, 0.37f }, { kBleepTune, 0.55f }, { kBleepEnvHold, 1.0f }, { kSpread, 1.0f }, { kSpreadLfoRate, 0.71f }, { kLpfCutoffSpread, 0.5f }, { kPhaserEnable, 1.0f }, { kPhaserRate, 0.3f }, { kPhaserDepth, 0.8f }, { kDelayEnable, 1.0f }, { kHpfDelayMix, 0.7f }, { kBpfDelayMix, 0.7f }, { kHpfDelayFeedback, 0.5f }, { kBpfDelayFeedback, 0.5f }, { kDelayLengthL, 0.05f }, { kDelayLengthR, 0.0731f }, { kDrive, 0.5f }, { kEqEnable, 1.0f }, { kEq1Gain, 0.7f }, { kAmpEnvRelease, 0.3f }
};

const Session sessions[] = {
    { "Init", VoiceRig::kInitRow, {}, 512 },
    { "ModulatorsAndEffects", VoiceRig::kInitRow, modulatorsAndEffects, 100 },
    { "ModulatorsAndEffectsOddBlocks", VoiceRig::kInitRow, modulatorsAndEffects, 77 },
};

struct Player
{
    Player (const Session& session, bool mayRest)
        : rig (48000.0, session.row)
        , blockSize (session.blockSize)
    {
        rig.voice->mayRest = mayRest;

        for (const auto& [index, value] : session.settings)
            rig.voice->parameterChanged (index, value);
    }

    void render (double seconds)
    {
        rig.render (rig.samplesFor (seconds), blockSize);
    }

    /** Half a second of a note, then its release and the seconds after it. */
    void playAndRelease (double secondsAfter)
    {
        rig.noteOn (60, 0.8f);
        render (0.5);
        rig.voice->stopNote (true);
        render (secondsAfter);
    }

    VoiceRig rig;
    int blockSize;
};

/** Index of the first sample from which on the output stays exact zeros, or the length. */
size_t silentFrom (const std::vector<float>& samples)
{
    size_t i = samples.size();

    while (i > 0 && samples[i - 1] == 0.0f)
        --i;

    return i;
}

float largestDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to)
{
    float d = 0.0f;

    for (size_t i = from; i < to; ++i)
        d = std::max (d, std::fabs (a[i] - b[i]));

    return d;
}
} // namespace

TEST (VoiceRest, SilenceAfterTheTailsRunsNoUnitAndWritesExactZeros)
{
    for (const auto& session : sessions)
    {
        SCOPED_TRACE (session.name);
        Player resting (session, true), running (session, false);

        for (auto* player : { &resting, &running })
            player->playAndRelease (kTailSeconds);

        // The rest begins only where the voice that ran on had fallen below -120 dBFS for good,
        // and until then both wrote the same samples.
        ASSERT_TRUE (resting.rig.voice->resting);
        const size_t restStart = silentFrom (resting.rig.left);
        EXPECT_EQ (largestDifference (resting.rig.left, running.rig.left, 0, restStart), 0.0f);
        EXPECT_EQ (largestDifference (resting.rig.right, running.rig.right, 0, restStart), 0.0f);

        for (size_t i = restStart; i < running.rig.left.size(); ++i)
        {
            ASSERT_LT (std::fabs (running.rig.left[i]), kRestLevel) << i;
            ASSERT_LT (std::fabs (running.rig.right[i]), kRestLevel) << i;
        }

        // Resting, the graph does not run: the oscillator's phase stands still.
        const float phase = resting.rig.voice->oscillator.getPhase();
        resting.rig.clearOutput();
        resting.render (1.0);
        EXPECT_EQ (resting.rig.voice->oscillator.getPhase(), phase);
        EXPECT_EQ (silentFrom (resting.rig.left), 0u);
        EXPECT_EQ (silentFrom (resting.rig.right), 0u);
    }
}

TEST (VoiceRest, TheNoteAfterARestFindsTheModulatorsWhereTheyWouldBeAndSoundsAsBefore)
{
    // The second note comes as the tails end, seconds later, or at no multiple of a block.
    const double restSeconds[] = { 2.3, 0.0, 7.01 };

    for (size_t s = 0; s < std::size (sessions); ++s)
    {
        const Session& session = sessions[s];
        SCOPED_TRACE (session.name);
        Player resting (session, true), running (session, false);

        for (auto* player : { &resting, &running })
        {
            player->playAndRelease (kTailSeconds + restSeconds[s]);
            player->rig.clearOutput();
            player->rig.noteOn (64, 0.8f);
            player->render (1.0);
        }

        // Every free-running modulator is exactly where it would be.
        auto modulators = [] (VoiceProbe& v) -> std::vector<SPKit::Processor*>
        { return { &v.lfoOscillator, &v.vibraOscillator, &v.trillOscillator, &v.spreadLfo, &v.tempoLfo }; };
        const auto restingModulators = modulators (*resting.rig.voice);
        const auto runningModulators = modulators (*running.rig.voice);

        for (size_t k = 0; k < restingModulators.size(); ++k)
        {
            float a[32], b[32];
            restingModulators[k]->process (a, 32);
            runningModulators[k]->process (b, 32);

            for (int i = 0; i < 32; ++i)
                ASSERT_EQ (a[i], b[i]) << "modulator " << k << " step " << i;
        }

        // The note's level follows the same course, window by window of 20 ms.
        const size_t window = 960;

        for (size_t from = 0; from + window <= running.rig.left.size(); from += window)
        {
            double restingEnergy = 1.0e-30, runningEnergy = 1.0e-30;

            for (size_t i = from; i < from + window; ++i)
            {
                restingEnergy += (double) resting.rig.left[i] * resting.rig.left[i];
                runningEnergy += (double) running.rig.left[i] * running.rig.left[i];
            }

            EXPECT_NEAR (10.0 * std::log10 (restingEnergy / runningEnergy), 0.0, 1.0) << "window at " << from;
        }
    }
}

TEST (VoiceRest, AnythingThatCouldChangeTheGraphWakesItAndTheSilenceMustLastAgain)
{
    const std::pair<const char*, std::function<void (VoiceProbe&)>> events[] = {
        { "parameter", [] (VoiceProbe& v)
          { v.parameterChanged (kDelayLengthL, 0.2f); } },
        { "tempo", [] (VoiceProbe& v)
          { v.tempoChanged (97.0f); } },
        { "pitch wheel", [] (VoiceProbe& v)
          { v.pitchWheelMoved (12000); } },
        { "program change", [] (VoiceProbe& v)
          { v.currentProgramChanged (3); } },
        { "flush", [] (VoiceProbe& v)
          { v.flush(); } },
        { "note off", [] (VoiceProbe& v)
          { v.stopNote (true); } },
    };

    for (const auto& [name, event] : events)
    {
        SCOPED_TRACE (name);
        Player player (sessions[0], true);
        player.render (1.5);
        ASSERT_TRUE (player.rig.voice->resting);

        event (*player.rig.voice);
        EXPECT_FALSE (player.rig.voice->resting);

        // A second of silence at least, whatever glides or fades the event started.
        player.render (0.9);
        EXPECT_FALSE (player.rig.voice->resting);
        player.render (0.2);
        EXPECT_TRUE (player.rig.voice->resting);
    }

    // A note wakes the voice, and a held key keeps it awake however quiet it is.
    Player player (sessions[0], true);
    player.render (1.5);
    ASSERT_TRUE (player.rig.voice->resting);
    player.rig.voice->keyIsDown = true;
    player.rig.voice->parameterChanged (kAmpEnvSustain, 0.0f);
    player.rig.noteOn (60, 0.8f);
    EXPECT_FALSE (player.rig.voice->resting);
    player.render (3.0);
    EXPECT_FALSE (player.rig.voice->resting);
}
