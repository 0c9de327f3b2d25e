#include "dsp/mapping/Unit.h"

#include <algorithm>

namespace SPKit
{

void Unit::setUnit (float value)
{
    unit = value;
}

float Unit::getUnit() const
{
    return unit;
}

void Unit::process (float* buffer, int n)
{
    std::fill (buffer, buffer + n, unit);
}

void Unit::setInput (Processor*)
{
}

}
