#include "dsp/graph/Add.h"
#include "dsp/graph/ScaleSamples.h"

#include <algorithm>

namespace SPKit
{

Add::Add()
{
    std::fill (inputs, inputs + kMaxInputs, nullptr);
}

void Add::addInput (Processor* p)
{
    // A null input or one beyond capacity would be dereferenced or written out of bounds later.
    if (p == nullptr || count >= kMaxInputs)
        return;

    inputs[count++] = p;
    link (this, p, samplingRate);
}

void Add::removeInput (Processor* p)
{
    for (int i = 0; i < count; ++i)
    {
        if (inputs[i] == p)
        {
            inputs[i] = inputs[--count];
            inputs[count] = nullptr;
            return;
        }
    }
}

int Add::getInputCount() const
{
    return count;
}

void Add::setInput (Processor*)
{
}

void Add::setSamplingRate (float hz)
{
    Base::setSamplingRate (hz);

    for (int i = 0; i < count; ++i)
        if (inputs[i]->getSamplingRate() != hz)
            inputs[i]->setSamplingRate (hz);
}

void Add::process (float* out, int n)
{
    if (count == 0)
    {
        fillSamples (out, 0, n, 0.0f);
        return;
    }

    // The first input is pulled straight into out. The sum starts from 0, and 0 + x is not always
    // x (-0 becomes +0, a denormal 0), so the addition stays.
    inputs[0]->process (out, n);
    offsetSamples (out, 0, n, 0.0f);

    float* const terms = buffer;

    for (int k = 1; k < count; ++k)
    {
        inputs[k]->process (terms, n);
        addSamples (out, terms, 0, n);
    }
}

void Mul::process (float* out, int n)
{
    // The product starts from ones in memory: a constant factor of 1 would be optimised away,
    // although 1 * x turns a denormal into 0 while denormals are flushed.
    fillSamples (out, 0, n, 1.0f);
    float* const factors = buffer;

    for (int k = 0; k < count; ++k)
    {
        inputs[k]->process (factors, n);
        multiplySamples (out, factors, 0, n);
    }
}

}
