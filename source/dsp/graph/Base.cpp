/*
 * Passes work upstream through input: a consumer's pull asks the producer for samples, and a rate
 * change travels the same way, reaching producers further up in turn.
 */
#include "dsp/graph/Base.h"
#include "dsp/graph/ScaleSamples.h"

namespace SPKit
{

void Base::process (float* buffer, int n)
{
    if (input != nullptr)
        input->process (buffer, n);
    else
        fillSamples (buffer, 0, n, 0.0f);
}

void Base::setInput (Processor* p)
{
    input = p;
    link (this, p, samplingRate);
}

void Base::setOutput (Processor*)
{
}

Processor* Base::getInput() const
{
    return input;
}

void Base::setSamplingRate (float hz)
{
    // Stored even while there is no input, because setInput hands this value to a producer linked
    // later.
    samplingRate = hz;

    if (input != nullptr)
        input->setSamplingRate (hz);
}

float Base::getSamplingRate() const
{
    return samplingRate;
}

void Base::reset()
{
}

bool Base::invariant() const
{
    return true;
}

void Base::link (Processor* consumer, Processor* p, float rate)
{
    // Linking null only clears the consumer's pointer; the previous producer is not told.
    if (p == nullptr)
        return;

    p->setOutput (consumer);
    p->setSamplingRate (rate);
}

}
