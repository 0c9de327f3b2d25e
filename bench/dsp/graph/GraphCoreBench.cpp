#include "dsp/graph/Add.h"
#include "dsp/mapping/Decibel.h"
#include "dsp/mapping/Gain.h"
#include "dsp/mapping/Log.h"
#include "dsp/mapping/ModGain.h"
#include "dsp/graph/Mux.h"
#include "dsp/mapping/Octave.h"
#include "dsp/mapping/Unit.h"

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

namespace
{
// Largest block the voice pulls at once.
constexpr int kBlock = 256;

void enableFlushToZero()
{
    _mm_setcsr (_mm_getcsr() | 0x8040);
}

/** One audio block through a gain steered by a control chain: the control-rate interpolation and
    the per-sample modulation. */
void BM_ModGainWithControlChain (benchmark::State& state)
{
    enableFlushToZero();
    SPKit::Unit audio, depth;
    SPKit::Decibel curve;
    SPKit::ModGain gain;
    audio.setUnit (0.5f);
    depth.setUnit (0.9f);
    curve.setInput (&depth);
    gain.setInput (&audio);
    gain.setControlInput (&curve);

    float buffer[kBlock];
    for (auto _ : state)
    {
        gain.process (buffer, kBlock);
        benchmark::DoNotOptimize (buffer);
    }
    state.SetItemsProcessed (state.iterations() * kBlock);
}
BENCHMARK (BM_ModGainWithControlChain);

/** The fast logarithm over one block. */
void BM_Log (benchmark::State& state)
{
    enableFlushToZero();
    SPKit::Unit source;
    SPKit::Log log;
    source.setUnit (440.0f);
    log.setInput (&source);

    float buffer[kBlock];
    for (auto _ : state)
    {
        log.process (buffer, kBlock);
        benchmark::DoNotOptimize (buffer);
    }
    state.SetItemsProcessed (state.iterations() * kBlock);
}
BENCHMARK (BM_Log);

/** A pitch-like product at control rate: six factors, two of them octave maps of smoothed depths,
    shared through a Mux with three consumers. */
void BM_ProductThroughMux (benchmark::State& state)
{
    enableFlushToZero();
    SPKit::Unit frequency, tune, depthSource;
    SPKit::SmoothGain depthA, depthB;
    SPKit::Octave octaveA, octaveB;
    SPKit::Mul product;
    SPKit::Mux shared;
    SPKit::Unit consumers[3];

    frequency.setUnit (440.0f);
    tune.setUnit (1.0f);
    depthSource.setUnit (0.1f);
    depthA.setInput (&depthSource);
    depthB.setInput (&depthSource);
    octaveA.setRange (40.0f);
    octaveB.setRange (40.0f);
    octaveA.setInput (&depthA);
    octaveB.setInput (&depthB);
    for (auto* p : { static_cast<SPKit::Processor*> (&tune), static_cast<SPKit::Processor*> (&frequency), static_cast<SPKit::Processor*> (&octaveA), static_cast<SPKit::Processor*> (&octaveB) })
        product.addInput (p);
    shared.setInput (&product);
    for (auto& consumer : consumers)
        shared.setOutput (&consumer);

    constexpr int controlBlock = kBlock / 8;
    float buffer[controlBlock];
    for (auto _ : state)
    {
        for (int consumer = 0; consumer < 3; ++consumer)
            shared.process (buffer, controlBlock);
        benchmark::DoNotOptimize (buffer);
    }
    state.SetItemsProcessed (state.iterations() * controlBlock);
}
BENCHMARK (BM_ProductThroughMux);
}
