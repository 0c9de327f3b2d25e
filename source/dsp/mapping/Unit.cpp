/*
 * Fills buffers with one stored constant and ignores any input it is offered.
 */
#include "dsp/mapping/Unit.h"
#include "dsp/graph/ScaleSamples.h"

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
    fillSamples (buffer, 0, n, unit);
}

void Unit::setInput (Processor*)
{
}

}
