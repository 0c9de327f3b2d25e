#pragma once

#include "dsp/resampling/HalfBandDesigner.h"
#include "dsp/resampling/HalfBandDownsampler2x.h"
#include "dsp/resampling/HalfBandUpsampler2x.h"

namespace SPKit
{

/** Rate factor of the 16x resamplers: four cascaded 2x stages. */
constexpr int kHiirOversampling = 16;

/** Turns an oversampled rate into the base rate (1 / 16). */
constexpr float kHiirRateScale = 0.0625f;

/** Samples a work buffer holds: the voice's largest chunk (256) at 16 times its rate. */
constexpr int kHiirWorkBufferSize = 4096;

// The four half-band designs, by coefficient count and transition bandwidth (relative to the
// stage's higher rate). The steepest one works next to the base rate; every pass band reaches
// the same 0.49 of the base rate, the wider transitions of the others fall where the earlier
// stages have already removed the images.
constexpr int kHiirStage16Coefs = 16;
constexpr double kHiirStage16Transition = 0.01;
constexpr int kHiirStage8Coefs = 8;
constexpr double kHiirStage8Transition = 0.255;
constexpr int kHiirStage4Coefs = 4;
constexpr double kHiirStage4Transition = 0.3775;
constexpr int kHiirStage2Coefs = 2;
constexpr double kHiirStage2Transition = 0.43865;

/** Designs a half-band filter of NumCoefs coefficients (in double precision) and loads it into a
    2x stage. */
template <int NumCoefs, typename Stage>
void loadHalfBandDesign (Stage& stage, double transitionBandwidth)
{
    double coefs[NumCoefs];
    designHalfBandCoefficients (coefs, NumCoefs, transitionBandwidth);
    stage.setCoefficients (coefs);
}

/** The single-channel stages. */
template <int NumCoefs>
using MonoUpsampler2x = HalfBandUpsampler2x<NumCoefs, 1>;

template <int NumCoefs>
using MonoDownsampler2x = HalfBandDownsampler2x<NumCoefs, 1>;

/** The four stages of one resampler direction, steepest first, with their designs loaded. */
template <template <int, int> class Stage, int NumChannels = 1>
struct HiirStages
{
    HiirStages()
    {
        loadHalfBandDesign<kHiirStage16Coefs> (stage16, kHiirStage16Transition);
        loadHalfBandDesign<kHiirStage8Coefs> (stage8, kHiirStage8Transition);
        loadHalfBandDesign<kHiirStage4Coefs> (stage4, kHiirStage4Transition);
        loadHalfBandDesign<kHiirStage2Coefs> (stage2, kHiirStage2Transition);
    }

    /** Clears the filter memories of all four stages. */
    void clear()
    {
        stage16.clear();
        stage8.clear();
        stage4.clear();
        stage2.clear();
    }

    Stage<kHiirStage16Coefs, NumChannels> stage16;
    Stage<kHiirStage8Coefs, NumChannels> stage8;
    Stage<kHiirStage4Coefs, NumChannels> stage4;
    Stage<kHiirStage2Coefs, NumChannels> stage2;
};

/** A 16-byte aligned work buffer for one oversampled block. */
struct alignas (16) HiirWorkBuffer
{
    float samples[kHiirWorkBufferSize] = {};
};

}
