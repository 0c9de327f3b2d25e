/*
 * Pulls one sixteenth of the requested samples through Base and doubles them four times, the two
 * work buffers swapping roles as source and target until the last stage writes the caller's
 * buffer.
 */
#include "dsp/resampling/HiirUpsampler.h"

namespace SPKit
{

HiirUpsampler::HiirUpsampler()
    : stages (std::make_unique<HiirStages<HalfBandUpsampler2x>>())
    , workP (std::make_unique<HiirWorkBuffer>())
    , workQ (std::make_unique<HiirWorkBuffer>())
{
}

HiirUpsampler::~HiirUpsampler() = default;

void HiirUpsampler::process (float* buffer, int n)
{
    float* p = workP->samples;
    float* q = workQ->samples;

    // Every count comes from n itself, so n is expected to be a multiple of 16.
    Base::process (q, n / 16);

    // The counts are input samples: n = 64 pulls 4, which grow to 8, 16, 32 and finally 64.
    if (n >= 16)
        stages->stage16.process (p, q, n / 16);

    if (n >= 8)
        stages->stage8.process (q, p, n / 8);

    if (n >= 4)
        stages->stage4.process (p, q, n / 4);

    if (n >= 2)
        stages->stage2.process (buffer, p, n / 2);
}

void HiirUpsampler::setSamplingRate (float hz)
{
    ownRate = hz;
    Base::setSamplingRate (hz * kHiirRateScale);
}

void HiirUpsampler::reset()
{
    stages->clear();
}

bool HiirUpsampler::invariant() const
{
    return true;
}

}
