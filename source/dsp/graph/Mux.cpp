#include "dsp/graph/Mux.h"
#include "dsp/graph/ScaleSamples.h"

namespace SPKit
{

void Mux::setOutput (Processor* p)
{
    outputCount += p != nullptr ? 1 : -1;
}

void Mux::setSamplingRate (float hz)
{
    // Every consumer passes the rate on; only the first one of a change needs to reach upstream.
    if (hz == samplingRate)
        return;

    Base::setSamplingRate (hz);
}

void Mux::process (float* out, int n)
{
    if (outputCount < 2)
    {
        Base::process (out, n);
    }
    else
    {
        if (callIndex == 0)
            Base::process (buffer, n);

        copySamples (out, buffer, 0, n);
    }

    // ">=" rather than "==" keeps the index in range if consumers go away mid-cycle.
    if (++callIndex >= outputCount)
        callIndex = 0;
}

int Mux::getOutputCount() const
{
    return outputCount;
}

}
