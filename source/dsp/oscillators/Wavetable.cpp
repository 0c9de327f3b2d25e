#include "dsp/oscillators/Wavetable.h"

#include <cstdlib>

namespace SPKit
{

Wavetable::__rep::__rep (int numTables, int wavetableSize, int designRate, float** odd, float** even,
                         int* frequencyToTable, int* tableToFrequency, void* storageBlock)
    : tableCount (numTables)
    , tableSize (wavetableSize)
    , samplingRate (designRate)
    , oddTables (odd)
    , evenTables (even)
    , frq2Table (frequencyToTable)
    , table2Frq (tableToFrequency)
    , storage (storageBlock)
{
}

Wavetable::__rep::~__rep()
{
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
    ++rep->referenceCount;
}

Wavetable::~Wavetable()
{
    release();
}

void Wavetable::release()
{
    if (--rep->referenceCount == 0)
        delete rep;

    rep = nullptr;
}

Wavetable& Wavetable::operator= (const Wavetable& other)
{
    if (rep != other.rep)
    {
        release();
        rep = other.rep;
        ++rep->referenceCount;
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
    return rep->referenceCount;
}

} // namespace SPKit
