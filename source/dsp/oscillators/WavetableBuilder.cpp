#include "dsp/oscillators/WavetableBuilder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "dsp/simd/Vector.h"

namespace SPKit
{

namespace
{

constexpr int numTables = 256;               // levels, spaced evenly in pitch
constexpr int tableSize = 4096;              // samples per single-cycle table
constexpr int designRate = 96000;            // rate (Hz) at which the tables are band-limited
constexpr int halfDesignRate = 48000;        // no overtone of a level may pass this at the top of its range
constexpr int topLevelFrequency = 24000;     // lower edge of the silent top level
constexpr float phaseStep = 0.0015339808f;   // 2 pi / 4096, accumulated sample by sample
constexpr float levelToNote = 0.00390625f;   // 1 / 256: level index to fraction of the note range
constexpr float referenceNote = 69.0f;       // MIDI note of the tuning reference
constexpr float referenceFrequency = 440.0f; // Hz of the tuning reference
constexpr float semitonesPerOctave = 12.0f;

// Each overtone's sine is evaluated for four samples at once. The argument is formed
// exactly as the plain loop would form it (harmonic number times the accumulated phase,
// in single precision); only the sine itself is computed differently, to within about
// one rounding step, so the tables match a sinf-based build to well below 1e-6.
constexpr float twoOverPi = 0.63661977f;
// pi / 2 split into three parts: the first two have 9 significant bits, so their
// products with a quadrant number below 2^15 (arguments up to 6000 cycles) are exact.
constexpr float halfPiHigh = 1.5703125f;
constexpr float halfPiMid = 4.8351287841796875e-4f;
constexpr float halfPiLow = 3.1391647326017846e-7f;
// Minimax polynomials for sine and cosine on [-pi/4, pi/4].
constexpr float sinC3 = -1.9515295891e-4f;
constexpr float sinC2 = 8.3321608736e-3f;
constexpr float sinC1 = -1.6666654611e-1f;
constexpr float cosC3 = 2.443315711809948e-5f;
constexpr float cosC2 = -1.388731625493765e-3f;
constexpr float cosC1 = 4.166664568298827e-2f;

using Simd::Float4;
using Simd::Int4;

/** sin (a) for four arguments 0 <= a < 2^15 * pi / 2. */
inline Float4 sineOfNonNegative (Float4 a)
{
    // The nearest quadrant, ties to even.
    const Int4 quadrant = xsimd::nearbyint_as_int (a * Float4 (twoOverPi));
    const Float4 q = xsimd::to_float (quadrant);

    Float4 r = a - q * Float4 (halfPiHigh);
    r = r - q * Float4 (halfPiMid);
    r = r - q * Float4 (halfPiLow);
    const Float4 r2 = r * r;

    Float4 sinPoly = Float4 (sinC3) * r2 + Float4 (sinC2);
    sinPoly = sinPoly * r2 + Float4 (sinC1);
    sinPoly = (sinPoly * r2) * r + r;

    Float4 cosPoly = Float4 (cosC3) * r2 + Float4 (cosC2);
    cosPoly = cosPoly * r2 + Float4 (cosC1);
    cosPoly = (cosPoly * r2) * r2;
    cosPoly = (cosPoly - Float4 (0.5f) * r2) + Float4 (1.0f);

    // Odd quadrants take the cosine, quadrants 2 and 3 flip the sign.
    const Int4 one (1);
    const Int4 useCosine = xsimd::select ((quadrant & one) == one, Int4 (-1), Int4 (0));
    const Int4 value = (useCosine & xsimd::bitwise_cast<Int4> (cosPoly)) | (~useCosine & xsimd::bitwise_cast<Int4> (sinPoly));
    const Int4 signBit = (quadrant & Int4 (2)) << 30;

    return xsimd::bitwise_cast<Float4> (value ^ signBit);
}

/** table[i] = table[i] + (sin (h * x[i]) * 0.5) / h, in this order of operations. */
void addOvertone (float* table, const float* phases, int harmonic)
{
    const Float4 h ((float) harmonic);
    const Float4 half (0.5f);

    for (int i = 0; i < tableSize; i += 4)
    {
        const Float4 sine = sineOfNonNegative (h * Float4::load_aligned (phases + i));
        const Float4 term = Simd::divide (sine * half, h);
        (Float4::load_aligned (table + i) + term).store_aligned (table + i);
    }
}

/** Interleaves the odd and even tables of each level with those of the level above (the top level
    with itself), sample by sample, and repeats sample 0 after the last. */
void interleaveLevelPairs (float* const* oddTables, float* const* evenTables, float* const* levelPairs)
{
    for (int level = 0; level < numTables; ++level)
    {
        const int upper = level + 1 < numTables ? level + 1 : level;
        const float* const sources[] = { oddTables[level], oddTables[upper], evenTables[level], evenTables[upper] };
        float* pair = levelPairs[level];

        for (int j = 0; j <= tableSize; ++j)
            for (const float* source : sources)
                *pair++ = source[j < tableSize ? j : 0];
    }
}

struct FreeDeleter
{
    void operator() (void* block) const
    {
        std::free (block);
    }
};

} // namespace

Wavetable buildWavetableSet()
{
    // One block: the three pointer arrays, then the tables as odd 0, even 0, odd 1, even 1, ...,
    // then the interleaved level pairs (four floats per sample, one guard sample each).
    constexpr size_t pairLength = (size_t) 4 * (tableSize + 1);
    const size_t pointerBytes = 3 * numTables * sizeof (float*);
    const size_t tableBytes = (size_t) 2 * numTables * tableSize * sizeof (float);
    const size_t pairBytes = numTables * pairLength * sizeof (float);
    std::unique_ptr<void, FreeDeleter> storage (std::aligned_alloc (16, pointerBytes + tableBytes + pairBytes));

    if (storage == nullptr)
        throw std::bad_alloc();

    auto** oddTables = static_cast<float**> (storage.get());
    auto** evenTables = oddTables + numTables;
    auto** levelPairs = evenTables + numTables;
    auto* samples = reinterpret_cast<float*> (static_cast<char*> (storage.get()) + pointerBytes);
    float* pairSamples = samples + (size_t) 2 * numTables * tableSize;

    for (int level = 0; level < numTables; ++level)
    {
        oddTables[level] = samples + (2 * level) * tableSize;
        evenTables[level] = samples + (2 * level + 1) * tableSize;
        levelPairs[level] = pairSamples + level * pairLength;
    }

    auto frq2Table = std::make_unique<int[]> (halfDesignRate + 1);
    auto table2Frq = std::make_unique<int[]> (numTables);

    alignas (16) float phases[tableSize];
    float x = 0.0f;

    for (float& phase : phases)
    {
        phase = x;
        x = x + phaseStep;
    }

    const int topLevel = numTables - 1;
    std::memset (oddTables[topLevel], 0, tableSize * sizeof (float));
    std::memset (evenTables[topLevel], 0, tableSize * sizeof (float));

    for (int frequency = topLevelFrequency + 1; frequency <= halfDesignRate; ++frequency)
        frq2Table[frequency] = topLevel;

    table2Frq[topLevel] = topLevelFrequency;

    // MIDI note of the top level's edge; the levels divide the notes 0..top evenly.
    const float topNote = ((logf ((float) topLevelFrequency) - logf (referenceFrequency)) * semitonesPerOctave) / logf (2.0f) + referenceNote;

    int upper = topLevelFrequency;
    int levelFrequency = 0;
    int harmonic = 2; // the next overtone to add; each is added once, at the highest level admitting it

    for (int level = topLevel - 1; level >= 0; --level)
    {
        const int highestHarmonic = halfDesignRate / upper;
        const float note = (float) level * topNote * levelToNote - referenceNote;
        levelFrequency = (int) (exp2f (note / semitonesPerOctave) * referenceFrequency);

        for (int frequency = levelFrequency + 1; frequency <= upper; ++frequency)
            frq2Table[frequency] = level;

        upper = levelFrequency;
        table2Frq[level] = levelFrequency;

        std::memcpy (oddTables[level], oddTables[level + 1], tableSize * sizeof (float));
        std::memcpy (evenTables[level], evenTables[level + 1], tableSize * sizeof (float));

        for (; harmonic <= highestHarmonic; ++harmonic)
            addOvertone ((harmonic % 2 != 0) ? oddTables[level] : evenTables[level], phases, harmonic);
    }

    for (int frequency = 0; frequency <= levelFrequency; ++frequency)
        frq2Table[frequency] = 0;

    table2Frq[0] = 0;
    interleaveLevelPairs (oddTables, evenTables, levelPairs);

    auto* rep = new Wavetable::__rep (numTables, tableSize, designRate, oddTables, evenTables, levelPairs,
                                      frq2Table.release(), table2Frq.release(), storage.release());
    return Wavetable (rep);
}

} // namespace SPKit
