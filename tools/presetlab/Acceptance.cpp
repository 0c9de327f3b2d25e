/*
 * Judges a bank of measured presets and prints a report. Each result is first paired with its
 * nearest neighbour by fingerprint distance and the bank's median loudness is taken, because the
 * per-row checks that follow depend on both. Those checks record the names of what failed inside
 * each result and feed a table per category. Checks on the whole bank come next: Bass against Lead
 * brightness, duplicate rows and use of the sections. One flag gathers the bank checks and every
 * recorded failure into the returned verdict.
 */
#include "PresetLab.h"

#include "engine/parameters/VelmoraParameterIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>

// What the bank promises. A designed row (every row but 0, 87 and Init) keeps its sample peak at
// or below -1 dBFS struck at velocity 127, on its category phrase and over the note range; rows
// 0 and 87 keep the peak of their phrase at velocity 100 below -0.5 dBFS. On its phrase at
// velocity 100 every row holds an RMS level between -30 and -8 dBFS, and a designed row's
// loudness lies within kLoudnessSpreadLu of the bank's median. Every two rows, Init included,
// differ by at least kDistinctDb on the note range. Each category keeps its character, bass
// sits below lead, every row differs from every other and every section is used.

namespace PresetLab
{
namespace
{
constexpr float kPeakCeilingDb = -1.0f;
constexpr float kFixedRowPeakCeilingDb = -0.5f;
constexpr float kRmsLowestDb = -30.0f, kRmsHighestDb = -8.0f;

/** How far a designed row's loudness may lie from the median of the bank, in LU. */
constexpr float kLoudnessSpreadLu = 5.0f;

/** The smallest difference of two rows' fingerprints, in dB, that a listener hears as two sounds. */
constexpr float kDistinctDb = 4.0f;

// The order of the printed table. The names must match the category strings of the results
// exactly, since they serve as keys into the tally; Init is absent because it is never tallied.
const char* const categories[] = { "Bass", "Lead", "Keys", "Pad", "Arp", "Bleep", "Buzz", "SFX" };

// Averages the two decibel figures themselves, not their power: -10 and -20 give -15.
float meanOf (const float (&x)[2])
{
    return 0.5f * (x[0] + x[1]);
}

// Takes its argument by value because sorting reorders it. An even count gives the upper of the
// two middle values (index 2 of four), and an empty list gives 0.
float median (std::vector<float> x)
{
    std::sort (x.begin(), x.end());
    return x.empty() ? 0.0f : x[x.size() / 2];
}

// Most categories are judged by measurements, Arp and Bleep by the row's parameters alone, and
// Buzz by either. A category without a rule here, such as Lead, passes.
bool hasCategoryCharacter (const Result& r, const Row& v)
{
    const auto& m = r.m;
    const auto& c = r.category;
    // A fundamental of 0 fails too, so a Bass row needs a positive reading as well as a low one.
    if (c == "Bass")
        return m.fundamentalHz > 0 && m.fundamentalHz < 200.0f;
    if (c == "Pad")
        return m.attackMs >= 150.0f || m.releaseMs >= 500.0f;
    if (c == "Keys")
        return m.levelAfter1sDb <= -6.0f || m.releaseMs < 300.0f;
    if (c == "Arp" || c == "Bleep")
        return movesWithTempo (v);
    if (c == "Buzz")
        return v[Halvorn::kDrive] >= 0.1f || m.centroidHz > 2000.0f;
    if (c == "SFX")
        return m.pitchRangeSemitones >= 3.0f || m.centroidRangeOctaves >= 1.0f;
    return true;
}

/** Finds every row's nearest neighbour on the note range. */
void findClosestRows (std::vector<Result>& results)
{
    for (auto& r : results)
    {
        // Resetting first lets a repeated run start afresh; the huge distance makes the first real
        // comparison win.
        r.closestRow = -1;
        r.closestDb = 1.0e9f;
    }
    for (size_t a = 0; a < results.size(); ++a)
        for (size_t b = a + 1; b < results.size(); ++b)
        {
            const float d = distanceDb (results[a].loud.fingerprint, results[b].loud.fingerprint);
            // Each pair is measured once and offered to both of its rows. The strict comparison
            // keeps the earlier neighbour on a tie.
            for (auto [self, other] : { std::pair (a, b), std::pair (b, a) })
                if (d < results[self].closestDb)
                {
                    results[self].closestDb = d;
                    results[self].closestRow = results[other].row;
                }
        }
}
} // namespace

// Expects results in row order, so that a result's position equals its row number: closestRow is a
// row number but is also used to index results. It overwrites closestRow, closestDb and failures
// in the results passed in.
bool checkAcceptance (std::vector<Result>& results, const std::vector<Row>& rows, const Row& init)
{
    findClosestRows (results);

    std::vector<float> loudness;
    // Init stays out of the median, while the fixed rows count towards it although their own
    // loudness is not checked.
    for (const auto& r : results)
        if (r.category != "Init")
            loudness.push_back (r.m.loudnessLufs);
    const float medianLoudness = median (loudness);

    struct Tally
    {
        int rows = 0, finite = 0, dc = 0, peak = 0, rms = 0, loudness = 0, distinct = 0, character = 0;
    };
    std::map<juce::String, Tally> tally;
    std::map<juce::String, std::vector<float>> centroids;

    for (auto& r : results)
    {
        const auto& m = r.m;
        const auto& v = rows[(size_t) r.row];
        auto& f = r.failures;
        f.clear();

        // Two fixed rows may be alike, as neither is held to the distance. A designed row close to
        // a fixed one still fails through its own nearest neighbour. This comes before the Init
        // exit, so Init is tested for likeness and nothing else.
        if (r.closestDb < kDistinctDb && ! (r.fixed && results[(size_t) r.closestRow].fixed))
            f.add ("alike");
        if (r.category == "Init")
            continue;

        const bool finite = m.nonFinite == 0;
        // Each channel is tested separately, so opposite offsets cannot cancel out.
        const bool dc = std::abs (m.dc[0]) < 0.01f && std::abs (m.dc[1]) < 0.01f;
        const bool peak = r.fixed ? std::max (m.peakDb[0], m.peakDb[1]) <= kFixedRowPeakCeilingDb
                                  : r.loud.peakDb() <= kPeakCeilingDb;
        const float rms = meanOf (m.rmsDb);
        const bool rmsOk = rms >= kRmsLowestDb && rms <= kRmsHighestDb;
        // With a median of -20 LUFS, a designed row passes from -25 to -15.
        const bool loudnessOk = r.fixed || std::abs (m.loudnessLufs - medianLoudness) <= kLoudnessSpreadLu;
        const bool character = hasCategoryCharacter (r, v);

        // All the checks are evaluated before any is reported, so a row lists every failure and
        // not just the first.
        const std::pair<bool, const char*> checks[] = { { finite, "non-finite" }, { dc, "dc" }, { peak, "peak" }, { rmsOk, "rms" }, { loudnessOk, "loudness" }, { character, "character" } };
        for (const auto& [passed, name] : checks)
            if (! passed)
                f.add (name);

        auto& t = tally[r.category];
        ++t.rows;
        // Each bool adds 1 when passed, so a column equal to the row count means the whole
        // category passed.
        t.finite += finite;
        t.dc += dc;
        t.peak += peak;
        t.rms += rmsOk;
        t.loudness += loudnessOk;
        t.distinct += ! f.contains ("alike");
        t.character += character;
        centroids[r.category].push_back (m.centroidHz);
    }

    std::cout << "category  rows finite  dc  peak  rms  loudness  distinct  character\n";
    for (auto* c : categories)
    {
        // Looking up a category that has no rows creates an empty tally, which prints as zeros.
        const auto& t = tally[c];
        std::printf ("%-8s %5d %6d %4d %5d %4d %9d %9d %10d\n", c, t.rows, t.finite, t.dc, t.peak, t.rms, t.loudness, t.distinct, t.character);
    }

    // The bank's figures at full velocity and in loudness.
    int overCeiling = 0, overFullScale = 0;
    const Result* loudest = nullptr;
    const Result* quietest = nullptr;
    const Result* loudestByLoudness = nullptr;
    const Result* closest = nullptr;
    // The starting values lie beyond any expected level, so the first row replaces both.
    float rmsLow = 200.0f, rmsHigh = -200.0f;
    for (const auto& r : results)
    {
        if (r.category == "Init")
            continue;
        if (! r.fixed)
        {
            overCeiling += r.loud.peakDb() > kPeakCeilingDb;
            overFullScale += r.loud.peakDb() > 0.0f;
            if (loudest == nullptr || r.loud.peakDb() > loudest->loud.peakDb())
                loudest = &r;
        }
        if (quietest == nullptr || r.m.loudnessLufs < quietest->m.loudnessLufs)
            quietest = &r;
        if (loudestByLoudness == nullptr || r.m.loudnessLufs > loudestByLoudness->m.loudnessLufs)
            loudestByLoudness = &r;
        rmsLow = std::min (rmsLow, meanOf (r.m.rmsDb));
        rmsHigh = std::max (rmsHigh, meanOf (r.m.rmsDb));
    }
    // Init and pairs of fixed rows take part here, so the pair reported may be closer than
    // kDistinctDb without failing.
    for (const auto& r : results)
        if (closest == nullptr || r.closestDb < closest->closestDb)
            closest = &r;

    std::printf ("designed rows at velocity 127: %d above %.0f dBFS, %d above 0 dBFS; loudest %.1f dBFS (%d \"%s\", %s)\n",
                 overCeiling, (double) kPeakCeilingDb, overFullScale, (double) loudest->loud.peakDb(), loudest->row, loudest->name.toRawUTF8(),
                 loudest->loud.rangePeakDb >= loudest->loud.phrasePeakDb ? ("note " + juce::String (loudest->loud.rangePeakNote)).toRawUTF8() : "phrase");
    std::printf ("RMS on the phrases at velocity 100: %.1f to %.1f dBFS\n", (double) rmsLow, (double) rmsHigh);
    std::printf ("loudness: median %.1f LUFS, quietest %.1f LU (%d \"%s\"), loudest %+.1f LU (%d \"%s\")\n", (double) medianLoudness,
                 (double) (quietest->m.loudnessLufs - medianLoudness), quietest->row, quietest->name.toRawUTF8(),
                 (double) (loudestByLoudness->m.loudnessLufs - medianLoudness), loudestByLoudness->row, loudestByLoudness->name.toRawUTF8());
    std::printf ("closest pair: %d \"%s\" and %d \"%s\", %.2f dB apart\n", closest->row, closest->name.toRawUTF8(), closest->closestRow,
                 results[(size_t) closest->closestRow].name.toRawUTF8(), (double) closest->closestDb);

    const float bassCentroid = median (centroids["Bass"]), leadCentroid = median (centroids["Lead"]);
    std::printf ("median centroid: Bass %.0f Hz, Lead %.0f Hz\n", (double) bassCentroid, (double) leadCentroid);
    bool ok = bassCentroid < leadCentroid;

    // Inserting init adds nothing when the rows already hold it, so the sizes agree when init is
    // among the rows and no two rows are equal.
    std::set<Row> distinct (rows.begin(), rows.end());
    distinct.insert (init);
    std::printf ("distinct rows: %d of %d\n", (int) distinct.size(), (int) rows.size());
    ok = ok && distinct.size() == rows.size();

    for (int s = 0; s < numSections; ++s)
    {
        const auto used = std::count_if (rows.begin(), rows.end(), [&] (const Row& v)
                                         { return usesSection (v, init, s); });
        std::printf ("section %-8s used by %3d rows\n", sectionNames[s], (int) used);
        // A section needs at least ten rows using it; the loop goes on after a shortfall so that
        // every section is printed.
        ok = ok && used >= 10;
    }

    for (const auto& r : results)
        if (! r.failures.isEmpty())
        {
            ok = false;
            std::printf ("FAIL %d %s (%s): %s; rms %.1f, peak at 127 %.1f, loudness %+.1f LU, closest %d at %.2f dB\n", r.row, r.name.toRawUTF8(),
                         r.category.toRawUTF8(), r.failures.joinIntoString (" ").toRawUTF8(), (double) meanOf (r.m.rmsDb), (double) r.loud.peakDb(),
                         (double) (r.m.loudnessLufs - medianLoudness), r.closestRow, (double) r.closestDb);
        }

    std::cout << (ok ? "acceptance holds\n" : "acceptance fails\n");
    return ok;
}

} // namespace PresetLab
