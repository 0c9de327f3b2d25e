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
    // x (-0 becomes +0, a denormal 0), so the addition stays; it is done in the same pass as the
    // second term's, in the same order.
    inputs[0]->process (out, n);

    if (count == 1)
    {
        offsetSamples (out, 0, n, 0.0f);
        return;
    }

    float* const terms = buffer;
    inputs[1]->process (terms, n);
    offsetAndAddSamples (out, terms, 0, n, 0.0f);

    for (int k = 2; k < count; ++k)
    {
        inputs[k]->process (terms, n);
        addSamples (out, terms, 0, n);
    }
}

void Mul::process (float* out, int n)
{
    if (count == 0)
    {
        fillSamples (out, 0, n, 1.0f);
        return;
    }

    // The product starts from 1, and 1 * x turns a denormal into 0 while denormals are flushed, so
    // the first factor is multiplied by a one read from memory (a constant 1 would be optimised
    // away); with a second factor both products are done in one pass, in the same order.
    inputs[0]->process (out, n);
    const float one = unity;

    if (count == 1)
    {
        scaleSamples (out, 0, n, one);
        return;
    }

    float* const factors = buffer;
    inputs[1]->process (factors, n);
    scaleAndMultiplySamples (out, factors, 0, n, one);

    for (int k = 2; k < count; ++k)
    {
        inputs[k]->process (factors, n);
        multiplySamples (out, factors, 0, n);
    }
}

}
