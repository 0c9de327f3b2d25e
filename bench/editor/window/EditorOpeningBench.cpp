// Opening and closing the plug-in window over a running processor, as a host does: the time
// from asking for the editor to its first paint on screen, and the memory the opening takes
// and leaves behind, right after closing ("kept") and once the image cache has let go of
// the window's images ("settled"). The first opening of the process is measured on its own
// (images, fonts and caches are made then); later openings after it. Needs an X display
// (run it under xvfb-run).

#include "core/processor/EditorFactory.h"
#include "core/processor/VelmoraAudioProcessor.h"
#include "editor/window/EditorFactory.h"

#include "DesktopSettings.h"

#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <string>
#include <time.h>
#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 256;
constexpr double megabyte = 1024.0 * 1024.0;
// The image cache lets go of images nobody holds 5 s after their last use, checking every
// 2 s: after this long a closed window's images have left it.
constexpr int imageCacheSettleMilliseconds = 7500;

/** Bytes the allocator has handed out and not yet taken back. */
double heapInUse()
{
    return (double) mallinfo2().uordblks;
}

/** Resident memory of the process that belongs to no file (heap, stacks, buffers), as the
    host's process monitor counts it; pages of the program's code are left out. Memory the
    allocator has been given back but keeps counts. */
double residentMemory()
{
    double kilobytes = 0.0;
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/self/status").loadFileAsString());

    for (const auto& line : lines)
        if (line.startsWith ("RssAnon:"))
            kilobytes = line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();

    return kilobytes * 1024.0;
}

/** Processor time the calling thread has used: the part of the opening that a machine busy
    with other work does not stretch. */
double threadSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Runs blocks on its own thread, as a host's audio thread does. */
class AudioThread : public juce::Thread
{
public:
    explicit AudioThread (juce::AudioProcessor& processorToRun)
        : juce::Thread ("Bench audio")
        , processor (processorToRun)
    {
        startThread (juce::Thread::Priority::high);
    }

    ~AudioThread() override
    {
        stopThread (5000);
    }

    void run() override
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        while (! threadShouldExit())
        {
            processor.processBlock (buffer, midi);
            juce::Thread::sleep (5);
        }
    }

private:
    juce::AudioProcessor& processor;
};

/** A speck on top of the window that notes when the window is first painted. */
struct PaintProbe : juce::Component
{
    PaintProbe()
    {
        setInterceptsMouseClicks (false, false);
        setBounds (0, 0, 1, 1);
    }

    void paint (juce::Graphics&) override
    {
        painted = true;
    }

    bool painted = false;
};

/** The processor with its blocks running, made once per process like a loaded plug-in. */
struct LoadedPlugin
{
    LoadedPlugin()
    {
        Halvorn::setEditorFactory (&Halvorn::createVelmoraEditor);
        processor = std::make_unique<Halvorn::VelmoraAudioProcessor>();
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
        audio = std::make_unique<AudioThread> (*processor);
        pump (200);
    }

    ~LoadedPlugin()
    {
        audio.reset();
        processor->releaseResources();
        processor.reset();
    }

    struct Opening
    {
        double secondsToFirstPaint = 0.0, threadSecondsToFirstPaint = 0.0, heapAdded = 0.0, heapKept = 0.0, residentAdded = 0.0, residentKept = 0.0,
               heapSettled = 0.0, residentSettled = 0.0;
    };

    /** Opens the window, waits for its first paint, closes it; what it cost, and what
        is left once the image cache has let go of the window's images. */
    Opening openAndClose()
    {
        Opening opening;
        const auto heapBefore = heapInUse();
        const auto residentBefore = residentMemory();
        const auto start = std::chrono::steady_clock::now();
        const auto threadStart = threadSeconds();

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        PaintProbe probe;
        editor->addAndMakeVisible (probe);
        editor->addToDesktop (0);
        editor->setVisible (true);

        while (! probe.painted)
            pump (1);

        opening.secondsToFirstPaint = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        opening.threadSecondsToFirstPaint = threadSeconds() - threadStart;
        opening.heapAdded = heapInUse() - heapBefore;
        opening.residentAdded = residentMemory() - residentBefore;

        // Settled, as after a user's first look.
        pump (300);
        editor->removeChildComponent (&probe);
        editor.reset();
        pump (300);

        opening.heapKept = heapInUse() - heapBefore;
        opening.residentKept = residentMemory() - residentBefore;

        pump (imageCacheSettleMilliseconds);
        opening.heapSettled = heapInUse() - heapBefore;
        opening.residentSettled = residentMemory() - residentBefore;
        return opening;
    }

    std::unique_ptr<Halvorn::VelmoraAudioProcessor> processor;
    std::unique_ptr<AudioThread> audio;
};

LoadedPlugin& plugin()
{
    static LoadedPlugin loaded;
    return loaded;
}

/** Opens and closes the window once per iteration and reports the averages. */
void measureOpenings (benchmark::State& state)
{
    LoadedPlugin::Opening sum;

    for (auto _ : state)
    {
        const auto opening = plugin().openAndClose();
        state.SetIterationTime (opening.secondsToFirstPaint);
        sum.secondsToFirstPaint += opening.secondsToFirstPaint;
        sum.threadSecondsToFirstPaint += opening.threadSecondsToFirstPaint;
        sum.heapAdded += opening.heapAdded;
        sum.heapKept += opening.heapKept;
        sum.residentAdded += opening.residentAdded;
        sum.residentKept += opening.residentKept;
        sum.heapSettled += opening.heapSettled;
        sum.residentSettled += opening.residentSettled;
    }

    const auto average = [&state] (double value)
    { return benchmark::Counter (value, benchmark::Counter::kAvgIterations); };

    state.counters["paint_ms"] = average (sum.secondsToFirstPaint * 1000.0);
    state.counters["paint_cpu_ms"] = average (sum.threadSecondsToFirstPaint * 1000.0);
    state.counters["heap_added_MB"] = average (sum.heapAdded / megabyte);
    state.counters["heap_kept_MB"] = average (sum.heapKept / megabyte);
    state.counters["rss_added_MB"] = average (sum.residentAdded / megabyte);
    state.counters["rss_kept_MB"] = average (sum.residentKept / megabyte);
    state.counters["heap_settled_MB"] = average (sum.heapSettled / megabyte);
    state.counters["rss_settled_MB"] = average (sum.residentSettled / megabyte);
}
}

// The first opening of the process: the one a user waits for after loading the plug-in.
static void BM_EditorFirstOpening (benchmark::State& state)
{
    measureOpenings (state);
}
BENCHMARK (BM_EditorFirstOpening)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

// Later openings, each after the previous window's images have left the cache.
static void BM_EditorLaterOpening (benchmark::State& state)
{
    measureOpenings (state);
}
BENCHMARK (BM_EditorLaterOpening)->Iterations (3)->UseManualTime()->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // --desktop-settings: measure as in a desktop session, whose settings daemon answers
    // JUCE's questions about the theme and the scale; a bare X server leaves JUCE to ask
    // child processes, which the first opening then waits for.
    std::unique_ptr<DesktopSettings> desktopSettings;
    std::vector<char*> arguments (argv, argv + argc);
    const auto flag = std::find_if (arguments.begin(), arguments.end(), [] (const char* argument)
                                    { return std::string (argument) == "--desktop-settings"; });

    if (flag != arguments.end())
    {
        arguments.erase (flag);
        desktopSettings = std::make_unique<DesktopSettings>();

        if (! desktopSettings->isPublished())
            std::fprintf (stderr, "The desktop settings could not be published\n");
    }

    argc = (int) arguments.size();
    const juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, arguments.data());

    if (benchmark::ReportUnrecognizedArguments (argc, arguments.data()))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
