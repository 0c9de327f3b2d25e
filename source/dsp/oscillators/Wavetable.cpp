/*
 * Shares one set of tables among many handles by counting them in the set itself. Copying and
 * assigning move only a pointer and the count, never table data, and the getters read straight
 * through that pointer. The tables are freed by whichever handle brings the count to zero.
 */
#include "dsp/oscillators/Wavetable.h"

#include <cstdlib>

namespace SPKit
{

Wavetable::__rep::__rep (int numTables, int wavetableSize, int designRate, float** odd, float** even,
                         float** pairs, int* frequencyToTable, int* tableToFrequency, void* storageBlock)
    : tableCount (numTables)
    , tableSize (wavetableSize)
    , samplingRate (designRate)
    , oddTables (odd)
    , evenTables (even)
    , levelPairs (pairs)
    , frq2Table (frequencyToTable)
    , table2Frq (tableToFrequency)
    , storage (storageBlock)
{
}

Wavetable::__rep::~__rep()
{
    // The table pointers lead into this one block, so they are not freed separately. In an empty
    // set all three pointers are null and nothing happens here.
    std::free (storage);
    delete[] frq2Table;
    delete[] table2Frq;
}

Wavetable::Wavetable()
    : rep (new __rep())
{
}

Wavetable::Wavetable (__rep* adopted)
    : rep (adopted)
{
}

Wavetable::Wavetable (const Wavetable& other)
    : rep (other.rep)
{
    // A new share needs no ordering: the one it is copied from keeps the set alive meanwhile.
    rep->referenceCount.fetch_add (1, std::memory_order_relaxed);
}

Wavetable::~Wavetable()
{
    release();
}

void Wavetable::release()
{
    // The last share must see every other thread's use of the set finished before freeing it.
    if (rep->referenceCount.fetch_sub (1, std::memory_order_acq_rel) == 1)
        delete rep;

    // The getters do not test for null, so a released handle must get a new set or be destroyed.
    rep = nullptr;
}

Wavetable& Wavetable::operator= (const Wavetable& other)
{
    // Without this test, assigning a sole handle to itself would free the set and then read the
    // pointer that release has just cleared.
    if (rep != other.rep)
    {
        release();
        rep = other.rep;
        rep->referenceCount.fetch_add (1, std::memory_order_relaxed);
    }

    return *this;
}

int Wavetable::getNumTables() const
{
    return rep->tableCount;
}

int Wavetable::getWavetableSize() const
{
    return rep->tableSize;
}

int Wavetable::getSamplingRate() const
{
    return rep->samplingRate;
}

const float* const* Wavetable::getOddTable() const
{
    return rep->oddTables;
}

const float* const* Wavetable::getEvenTable() const
{
    return rep->evenTables;
}

const float* const* Wavetable::getLevelPairs() const
{
    return rep->levelPairs;
}

const int* Wavetable::getFrq2Table() const
{
    return rep->frq2Table;
}

const int* Wavetable::getTable2Frq() const
{
    return rep->table2Frq;
}

int Wavetable::getReferenceCount() const
{
    return rep->referenceCount.load();
}

} // namespace SPKit
