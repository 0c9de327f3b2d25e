/*
 * Pulls a block at 16 times the output rate through Base, then halves it four times, alternating
 * between two work buffers until the steepest stage writes the caller's buffer.
 */
#include "dsp/resampling/HiirDownsampler.h"

namespace SPKit
{

HiirDownsampler::HiirDownsampler()
    : stages (std::make_unique<HiirStages<HalfBandDownsampler2x>>())
    , workP (std::make_unique<HiirWorkBuffer>())
    , workQ (std::make_unique<HiirWorkBuffer>())
{
}

HiirDownsampler::~HiirDownsampler() = default;

void HiirDownsampler::process (float* buffer, int n)
{
    if (n <= 0)
        return;

    float* p = workP->samples;
    float* q = workQ->samples;

    // At the limit n = 256 this requests 4096 samples, exactly what workQ holds.
    Base::process (q, kHiirOversampling * n);
    stages->stage2.process (p, q, 8 * n);
    stages->stage4.process (q, p, 4 * n);
    stages->stage8.process (p, q, 2 * n);
    stages->stage16.process (buffer, p, n);
}

void HiirDownsampler::setSamplingRate (float hz)
{
    // Kept apart because Base receives the multiplied rate: 48000 here becomes 768000 there.
    ownRate = hz;
    Base::setSamplingRate (hz * kHiirOversampling);
}

float HiirDownsampler::getSamplingRate() const
{
    return ownRate;
}

void HiirDownsampler::reset()
{
    stages->clear();
}

bool HiirDownsampler::invariant() const
{
    return true;
}

}
