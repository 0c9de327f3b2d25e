#pragma once

#include <atomic>

namespace SPKit
{

/** A reference-counted handle to the shared set of band-limited single-cycle tables.
    Copies share one representation; the last handle to go frees it. */
class Wavetable
{
public:
    /** The shared data behind every handle of one set: the tables and the two frequency maps. */
    struct __rep
    {
        /** An empty representation: no tables, reference count 1. */
        __rep() = default;

        /** Takes ownership of the storage block (tables, interleaved level pairs and pointer arrays)
            and both frequency maps. */
        __rep (int numTables, int wavetableSize, int designRate, float** oddTables, float** evenTables,
               float** levelPairs, int* frq2Table, int* table2Frq, void* storage);

        /** Frees the storage block and both frequency maps. */
        virtual ~__rep();

        int tableCount = 0;
        int tableSize = 0;
        int samplingRate = 0;
        float** oddTables = nullptr;
        float** evenTables = nullptr;
        float** levelPairs = nullptr;
        int* frq2Table = nullptr;
        int* table2Frq = nullptr;
        /** Atomic, since hosts create and destroy instances on several threads at once. */
        std::atomic<int> referenceCount{ 1 };

        void* storage = nullptr;

        __rep (const __rep&) = delete;
        __rep& operator= (const __rep&) = delete;
    };

    /** A handle to its own empty set (no tables). */
    Wavetable();

    /** Adopts a freshly built representation whose count is already 1. */
    explicit Wavetable (__rep* adopted);

    /** Shares other's set. */
    Wavetable (const Wavetable& other);

    /** Releases this handle's share, freeing the set when it was the last one. */
    virtual ~Wavetable();

    /** The number of levels (256 in a built set, 0 when empty). */
    virtual int getNumTables() const;

    /** Samples per table, one cycle each. */
    virtual int getWavetableSize() const;

    /** The design rate in Hz at which the tables are band-limited. */
    virtual int getSamplingRate() const;

    /** One pointer per level to the table of its odd overtones. */
    virtual const float* const* getOddTable() const;

    /** One pointer per level to the table of its even overtones. */
    virtual const float* const* getEvenTable() const;

    /** One pointer per level T to its tables interleaved with those of level T + 1 (the top level
        with itself), four floats per sample: odd T, odd T + 1, even T, even T + 1. A guard sample
        equal to the first follows the last, so sample j + 1 can be read for every j in the table. */
    virtual const float* const* getLevelPairs() const;

    /** The level for each whole frequency in Hz at the design rate, 0 to half the design rate. */
    virtual const int* getFrq2Table() const;

    /** The lower frequency edge of each level, in Hz at the design rate. */
    virtual const int* getTable2Frq() const;

    /** Releases the old set and shares other's; assigning a handle to itself changes nothing. */
    virtual Wavetable& operator= (const Wavetable& other);

    /** How many handles share this set (for checks in tests). */
    int getReferenceCount() const;

private:
    void release();

    __rep* rep;
};

} // namespace SPKit
