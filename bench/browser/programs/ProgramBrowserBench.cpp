#include "browser/programs/ProgramManager.h"
#include "core/presets/VelmoraPresetProvider.h"
#include "core/state/PluginProcessorState.h"
#include "core/threads/ManualCallQueue.h"

#include <benchmark/benchmark.h>

namespace
{
/** The browser over a state holding the factory bank (254 programs), on this thread. */
struct FactoryBrowser
{
    FactoryBrowser()
        : state (queue, Halvorn::PluginProcessorState::createState (Halvorn::VelmoraPresetProvider()))
        , browser (state, queue)
    {
        queue.synchronize();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    vf::ManualCallQueue queue{ "Browser bench" };
    Halvorn::PluginState state;
    Halvorn::ProgramManager browser;
};
}

// What every new bank or added program costs the message thread: both lists rebuilt,
// the programs sorted by name.
static void BM_ProgramBrowserFollowsNewState (benchmark::State& state)
{
    FactoryBrowser factory;

    for (auto _ : state)
        factory.browser.stateChanged ({});
}
BENCHMARK (BM_ProgramBrowserFollowsNewState)->Unit (benchmark::kMicrosecond);

// A click on a category row: the program list of that category, sorted.
static void BM_ProgramBrowserListsOneCategory (benchmark::State& state)
{
    FactoryBrowser factory;
    auto& categories = factory.browser.getCategoryList();

    for (auto _ : state)
    {
        categories.selectRow (2);
        categories.selectRow (0);
    }
}
BENCHMARK (BM_ProgramBrowserListsOneCategory)->Unit (benchmark::kMicrosecond);
