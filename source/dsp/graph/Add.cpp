#include "dsp/graph/Add.h"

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
    std::fill (out, out + n, 0.0f);

    for (int k = 0; k < count; ++k)
    {
        inputs[k]->process (buffer, n);

        for (int i = 0; i < n; ++i)
            out[i] += buffer[i];
    }
}

void Mul::process (float* out, int n)
{
    std::fill (out, out + n, 1.0f);

    for (int k = 0; k < count; ++k)
    {
        inputs[k]->process (buffer, n);

        for (int i = 0; i < n; ++i)
            out[i] *= buffer[i];
    }
}

}
