/*
 * Checks a set of 256 band-limited overtone tables against frequency maps, closed formulas and a
 * slow reference build, then checks the reference-counted handle that shares such a set. A
 * frequency selects a level through one map, and a second map gives each level's lower edge.
 * Higher levels hold fewer overtones, odd and even ones in separate tables, and the level pairs
 * repeat the same samples in interleaved order. The handle tests follow the count through copies,
 * assignments, scope ends and concurrent threads.
 */
#include "dsp/oscillators/WavetableBuilder.h"
#include "dsp/oscillators/WavetableManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace
{

constexpr int tableSize = 4096;
constexpr float phaseStep = 0.0015339808f; // 2 pi / 4096 in single precision

/** The tables computed the plain way, one sinf per overtone and sample, level by level. */
struct PlainWavetableSet
{
    std::vector<std::vector<float>> odd, even;

    PlainWavetableSet()
        : odd (256, std::vector<float> (tableSize, 0.0f))
        , even (256, std::vector<float> (tableSize, 0.0f))
    {
        // This is 24000 Hz as a MIDI note, about 138.23. Levels divide that range into 256 equal
        // steps of pitch, so level 127 starts at note 68.58, or 429 Hz.
        const float top = ((logf (24000.0f) - logf (440.0f)) * 12.0f) / logf (2.0f) + 69.0f;
        int upper = 24000;
        int h = 2;

        for (int level = 254; level >= 0; --level)
        {
            // Until the next line replaces it, upper is still the lower edge of the level above,
            // which is the highest frequency this level serves. The order matters: level 254 gets
            // 48000 / 24000 = 2, so only overtone 2 fits below half of 96 kHz.
            const int limit = 48000 / upper;
            upper = (int) (exp2f (((float) level * top * 0.00390625f - 69.0f) / 12.0f) * 440.0f);
            // Each level starts from the one above and h is not reset, so every overtone is
            // computed once and carried down to all lower levels. Level 255 stays silent.
            odd[level] = odd[level + 1];
            even[level] = even[level + 1];

            for (; h <= limit; ++h)
            {
                auto& table = (h % 2 != 0) ? odd[level] : even[level];
                float x = 0.0f;

                for (int i = 0; i < tableSize; ++i)
                {
                    // The phase x builds up in single precision, so its rounding is part of the
                    // reference values.
                    table[i] = table[i] + (sinf (h * x) * 0.5f) / h;
                    x = x + phaseStep;
                }
            }
        }
    }
};

float maxDifference (const float* table, const std::vector<float>& expected)
{
    float worst = 0.0f;

    for (int i = 0; i < tableSize; ++i)
        worst = std::max (worst, std::abs (table[i] - expected[(size_t) i]));

    return worst;
}

class WavetableSetTest : public ::testing::Test
{
protected:
    // Every test gets a new fixture, and this handle keeps the table pointers valid while the test
    // runs.
    SPKit::Wavetable wavetable{ Halvorn::wavetableManager.getWavetable() };
};

} // namespace

TEST_F (WavetableSetTest, HasTheSizesOfTheSet)
{
    EXPECT_EQ (wavetable.getNumTables(), 256);
    EXPECT_EQ (wavetable.getWavetableSize(), 4096);
    EXPECT_EQ (wavetable.getSamplingRate(), 96000);
}

TEST_F (WavetableSetTest, FrequencyToTable_MapsEachFrequencyToTheLevelWhoseRangeHoldsIt)
{
    struct Case
    {
        int frequency, level;
    };

    // A level excludes its lower edge and includes its upper one: level 128 has edge 442, so 442
    // still maps to 127 and 443 is the first to reach 128.
    const Case cases[] = { { 0, 0 }, { 8, 0 }, { 440, 127 }, { 442, 127 }, { 443, 128 }, { 24000, 254 }, { 24001, 255 }, { 48000, 255 } };
    const int* frq2Table = wavetable.getFrq2Table();

    for (const auto& c : cases)
        EXPECT_EQ (frq2Table[c.frequency], c.level) << "frequency " << c.frequency;

    for (int f = 1; f <= 48000; ++f)
        ASSERT_GE (frq2Table[f], frq2Table[f - 1]) << "levels must rise with frequency at " << f;
}

TEST_F (WavetableSetTest, TableToFrequency_GivesTheLowerEdgeOfEachLevel)
{
    struct Case
    {
        int level, frequency;
    };

    // Edges are cut to whole hertz, as with level 128 at about 442.97 Hz. The outer two are fixed
    // instead: the pitch formula would put level 255 near 23260 Hz, not 24000.
    const Case cases[] = { { 0, 0 }, { 1, 8 }, { 64, 60 }, { 100, 184 }, { 127, 429 }, { 128, 442 }, { 200, 4184 }, { 240, 14570 }, { 254, 22548 }, { 255, 24000 } };
    const int* table2Frq = wavetable.getTable2Frq();

    for (const auto& c : cases)
        EXPECT_EQ (table2Frq[c.level], c.frequency) << "level " << c.level;

    // Every frequency above a level's edge and up to the next edge maps to that level.
    for (int level = 1; level < 255; ++level)
    {
        // Low levels are narrower than 1 Hz, so cut edges can coincide. Levels 1 and 2 both start
        // at 8 Hz, which maps to level 0, and the check would fail there without this guard.
        if (table2Frq[level + 1] > table2Frq[level])
        {
            EXPECT_EQ (wavetable.getFrq2Table()[table2Frq[level + 1]], level);
        }
    }
}

TEST_F (WavetableSetTest, TopLevelsHoldOnlyTheOvertonesBelowHalfTheDesignRate)
{
    const auto odd = wavetable.getOddTable();
    const auto even = wavetable.getEvenTable();
    constexpr float twoPi = 6.2831855f;
    float worst = 0.0f;

    for (int i = 0; i < tableSize; ++i)
    {
        const double x = (double) i * twoPi / tableSize;
        worst = std::max (worst, std::abs (odd[255][i]));
        worst = std::max (worst, std::abs (even[255][i]));
        worst = std::max (worst, std::abs (odd[254][i]));
        worst = std::max (worst, std::abs (even[254][i] - (float) (0.25 * std::sin (2 * x))));
        // Level 240 serves frequencies up to about 15030 Hz. Three times that stays below 48000
        // and four times does not, so overtones 2 and 3 remain, each with amplitude 0.5 / h.
        worst = std::max (worst, std::abs (odd[240][i] - (float) (std::sin (3 * x) / 6)));
        worst = std::max (worst, std::abs (even[240][i] - (float) (0.25 * std::sin (2 * x))));
    }

    EXPECT_LT (worst, 1e-5f);
}

TEST_F (WavetableSetTest, EveryTableStartsAtZero)
{
    for (int level = 0; level < 256; ++level)
    {
        EXPECT_EQ (wavetable.getOddTable()[level][0], 0.0f);
        EXPECT_EQ (wavetable.getEvenTable()[level][0], 0.0f);
    }
}

TEST_F (WavetableSetTest, LevelPairsInterleaveEachLevelWithTheOneAboveAndRepeatTheFirstSample)
{
    for (int level = 0; level < 256; ++level)
    {
        const int upper = std::min (level + 1, 255);
        const float* const tables[] = { wavetable.getOddTable()[level], wavetable.getOddTable()[upper],
                                        wavetable.getEvenTable()[level], wavetable.getEvenTable()[upper] };
        const float* pair = wavetable.getLevelPairs()[level];
        int mismatches = 0;

        // Position 4096 wraps to sample 0, so a reader at 4095 finds its right neighbour without
        // wrapping. Each pair table therefore holds 4 * 4097 floats. Comparing bytes also tells -0
        // from 0.
        for (int j = 0; j <= tableSize; ++j)
            for (int t = 0; t < 4; ++t)
                mismatches += std::memcmp (pair + 4 * j + t, tables[t] + j % tableSize, sizeof (float)) != 0;

        EXPECT_EQ (mismatches, 0) << "level " << level;
    }
}

// The oscillator reads sample j + 1 even where the position is exactly j; the zero it adds there
// leaves every table value as it is only while no table holds -0.
TEST_F (WavetableSetTest, NoTableHoldsNegativeZero)
{
    int negativeZeros = 0;

    for (int level = 0; level < 256; ++level)
        for (const float* table : { wavetable.getOddTable()[level], wavetable.getEvenTable()[level] })
            for (int j = 0; j < tableSize; ++j)
                negativeZeros += table[j] == 0.0f && std::signbit (table[j]);

    EXPECT_EQ (negativeZeros, 0);
}

TEST_F (WavetableSetTest, MatchesThePlainSineBuildWithinOneMillionth)
{
    // The reference runs up to overtone 48000 / 8 = 6000, about 24.6 million sinf calls, so only
    // this test builds it.
    const PlainWavetableSet plain;
    float worst = 0.0f;

    for (int level = 0; level < 256; ++level)
    {
        worst = std::max (worst, maxDifference (wavetable.getOddTable()[level], plain.odd[(size_t) level]));
        worst = std::max (worst, maxDifference (wavetable.getEvenTable()[level], plain.even[(size_t) level]));
    }

    EXPECT_LE (worst, 1e-6f);
}

TEST (WavetableHandle, CopiesShareTheSetAndReleaseTheirCount)
{
    auto manager = Halvorn::wavetableManager.getWavetable();
    // Other handles may share the managed set, so the test compares against this count and not a
    // fixed number.
    const int countBefore = manager.getReferenceCount();

    {
        auto copy = Halvorn::wavetableManager.getWavetable();
        EXPECT_EQ (manager.getReferenceCount(), countBefore + 1);
        EXPECT_EQ (copy.getOddTable(), manager.getOddTable());
    }

    EXPECT_EQ (manager.getReferenceCount(), countBefore);

    auto& self = manager;
    manager = self;
    EXPECT_EQ (manager.getReferenceCount(), countBefore);
}

TEST (WavetableHandle, AssignmentReleasesTheOldSet)
{
    SPKit::Wavetable empty;
    EXPECT_EQ (empty.getNumTables(), 0);
    EXPECT_EQ (empty.getOddTable(), nullptr);
    EXPECT_EQ (empty.getReferenceCount(), 1);

    // This set is built apart from the manager's, so its exact counts can be checked.
    SPKit::Wavetable built = SPKit::buildWavetableSet();
    SPKit::Wavetable other = built;
    EXPECT_EQ (built.getReferenceCount(), 2);

    other = empty;
    EXPECT_EQ (built.getReferenceCount(), 1);
    EXPECT_EQ (empty.getReferenceCount(), 2);
    EXPECT_EQ (other.getNumTables(), 0);
}

TEST (WavetableHandle, CopiesMadeAndReleasedOnManyThreadsAtOnceKeepTheCount)
{
    // Held shares keep the set alive even if a lost update let the count fall.
    SPKit::Wavetable shared;
    // With shared itself the count is 1001.
    std::vector<SPKit::Wavetable> held (1000, shared);
    const int countBefore = shared.getReferenceCount();

    constexpr int numThreads = 4;
    constexpr int copiesPerThread = 200000;
    std::atomic<int> ready{ 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&]
                              {
            ++ready;

            // Spinning until all threads have arrived makes their loops overlap, which a lost
            // update needs in order to show.
            while (ready.load() < numThreads)
            {
            }

            // Each pass takes two shares and drops both at its end, so the net change must be
            // zero.
            for (int i = 0; i < copiesPerThread; ++i)
            {
                SPKit::Wavetable copy (shared);
                SPKit::Wavetable assigned;
                assigned = copy;
            } });
    }

    // Joining first ensures that no thread still changes the count or uses the captured locals.
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (shared.getReferenceCount(), countBefore);
}
