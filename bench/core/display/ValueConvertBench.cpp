#include "core/display/ParamConvert.h"
#include "engine/parameters/VelmoraParameterIndex.h"
#include "core/display/VelmoraStringConvert.h"

#include <benchmark/benchmark.h>

namespace
{
/** Every switch on, as in a synced preset, so that time texts take their beat form. */
struct SyncedParameters : Halvorn::StringConvert::Parameters
{
    float getParameter (int) const override
    {
        return 1.0f;
    }

    float getSampleRate() const override
    {
        return 44100.0f;
    }
};

// A host refreshing its parameter list asks for every display text at once.
void ValueConvert_DisplayTextOfEveryParameter (benchmark::State& state)
{
    SyncedParameters parameters;
    float value = 0.37f;

    for (auto _ : state)
    {
        for (int index = 0; index < Halvorn::kNumParameters; ++index)
            benchmark::DoNotOptimize (Halvorn::VelmoraStringConvert (index, &parameters).convert (value));
        value = value < 0.99f ? value + 0.01f : 0.0f;
    }

    state.SetItemsProcessed (state.iterations() * Halvorn::kNumParameters);
}
BENCHMARK (ValueConvert_DisplayTextOfEveryParameter);

// A control being dragged snaps every mouse move.
void ValueConvert_SnapEveryParameter (benchmark::State& state)
{
    SyncedParameters parameters;
    std::shared_ptr<Halvorn::ParamConvert> converters[Halvorn::kNumParameters];
    for (int index = 0; index < Halvorn::kNumParameters; ++index)
        converters[index] = Halvorn::getParamConvert (index, &parameters);

    float value = 0.37f;
    for (auto _ : state)
    {
        for (const auto& converter : converters)
            benchmark::DoNotOptimize (converter->convert (value, false));
        value = value < 0.99f ? value + 0.01f : 0.0f;
    }

    state.SetItemsProcessed (state.iterations() * Halvorn::kNumParameters);
}
BENCHMARK (ValueConvert_SnapEveryParameter);

} // namespace
