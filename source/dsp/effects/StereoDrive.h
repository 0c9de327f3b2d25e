#pragma once

#include "dsp/filters/BiQuad.h"
#include "dsp/graph/Base.h"
#include "dsp/graph/InputAdapter.h"

#include <memory>

namespace SPKit
{

struct StereoDriveStages;

/** The drive section of both channels, computed together: per channel a band-limiting low-pass,
    16x up-sampling, the tube shaper at the high rate and 16x down-sampling, crossfaded against
    the dry signal by one bypass glide shared by both channels.

    Each channel is linked into the graph like a unit (getChannel); the first pull of a block
    pulls both channels' inputs and computes both, and the second pull hands out the block kept
    for the other channel. The resamplers and the shaper run both channels in the lanes of one
    vector, on the best instruction set the processor has; every instruction set gives the same
    samples, and the same as one channel run alone through the single-channel units. Allocates
    only on construction. */
class StereoDrive
{
public:
    /** One channel of the pair: its input is the channel's dry signal. */
    class Channel : public virtual Base
    {
    public:
        Channel (StereoDrive& owner, int channelIndex);

        /** Hands the block of this channel, computed by the owner. */
        void process (float* buffer, int n) override;

        /** Stores hz, passes it to the input and sets the owner's rate. */
        void setSamplingRate (float hz) override;

    private:
        friend class StereoDrive;

        StereoDrive& owner;
        int channelIndex;
    };

    /** The vector code the oversampled part runs. */
    enum class Kernel
    {
        scalarReference, ///< plain floats, lane by lane: what every other kernel must equal
        baseline,        ///< the build's own instruction set: SSE2 on x86-64, NEON on arm64
        avx2             ///< x86-64 processors with AVX2
    };

    /** Fully wet, with the pre-filters at 0.4 of the rate; runs the best kernel available. */
    StereoDrive();
    ~StereoDrive();

    StereoDrive (const StereoDrive&) = delete;
    StereoDrive& operator= (const StereoDrive&) = delete;

    /** Channel i (0 or 1; any other index gives channel 0), for linking. */
    Channel& getChannel (int i) noexcept;

    /** The band-limiting low-pass of channel i, whose type and frequency may be set. */
    BiQuad& getPreFilter (int i) noexcept;

    /** Sets the bypass amount of both channels: 1 bypasses fully, 0 is fully wet. */
    void setBypassLevel (float x);

    /** Ends a bypass glide at once: the wet level jumps to its target. */
    void resetBypass();

    /** Clears the pre-filters and the resamplers' memories. */
    void reset();

    /** The rate the shaper runs at: 16 times the channels' rate. */
    float getOversampledRate() const noexcept;

    /** True if this processor can run kernel k. */
    static bool isAvailable (Kernel k) noexcept;

    /** The best kernel this processor can run. */
    static Kernel bestKernel() noexcept;

    /** Runs kernel k from now on (for tests and benchmarks); an unavailable one is ignored. */
    void setKernel (Kernel k) noexcept;

    /** Computes both channels on the first pull of a block and returns channel's block; the second
        pull returns the block kept for the other channel. n is at most kMaxBlockSize. */
    void process (float* buffer, int n, int channel);

private:
    /** Runs the oversampled part of both channels: wet from preFiltered, kMaxBlockSize apart. */
    using KernelFunction = void (*) (StereoDriveStages&, const float* preFiltered, float* wet, int n);

    void setSamplingRate (float hz);
    void computeBlock (int n);

    Channel channel0, channel1;
    BiQuad preFilters[2];
    InputAdapter preFilterSources[2];
    std::unique_ptr<StereoDriveStages> stages;
    KernelFunction kernel;

    float samplingRate = kDefaultSamplingRate;
    double targetWetLevel = 1.0;
    double currentWetLevel = 1.0;
    double glideCoefficient;

    int pendingChannel = -1;

    alignas (kBufferAlignment) float dry[2][kMaxBlockSize] = {};
    alignas (kBufferAlignment) float preFiltered[2][kMaxBlockSize] = {};
    alignas (kBufferAlignment) float wet[2][kMaxBlockSize] = {};
};

}
