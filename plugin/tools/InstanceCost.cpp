// velmora_instance_cost: loads the 2.4-ABI build of the plug-in as a host does and reports
// what its instances cost: the time to load the library (its static initialisation), then
// for each instance the time to create and prepare it, the memory it keeps and its first
// blocks. Without JUCE, so that nothing but the plug-in itself is measured.
//
//   velmora_instance_cost <plug-in module> [instances] [sample rate]

#define FST2VST 1
#include <pluginterfaces/fst/fst.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int kBlockSize = 512;
constexpr int kFirstBlocks = 16;
constexpr int kHostVersion = 2400;
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;

using EntryPoint = AEffect* (*) (audioMasterCallback);

// The callback through which the plug-in asks its host questions. Only the version query gets a
// real answer; every other opcode gets 0.
VstIntPtr host (AEffect*, int opcode, int, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? kHostVersion : 0;
}

// The steady clock never steps back, but its origin is arbitrary, so only differences between two
// calls mean anything.
double milliseconds()
{
    using namespace std::chrono;
    return duration<double, std::milli> (steady_clock::now().time_since_epoch()).count();
}

// The second field of statm counts resident pages: 2560 pages of 4096 bytes make 10 MB. If the
// file cannot be opened or parsed, the result is 0.
double residentMegabytes()
{
    long pages = 0, resident = 0;

    if (auto* file = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (file, "%ld %ld", &pages, &resident) != 2)
            resident = 0;

        std::fclose (file);
    }

    return (double) resident * (double) getpagesize() / kBytesPerMegabyte;
}

// Counts the faults of the whole process since it started, so callers subtract an earlier reading.
long pageFaults()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: velmora_instance_cost <plug-in module> [instances] [sample rate]\n");
        return 2;
    }

    // Text that is not a number gives 0 here; the loop below then does not run and only the
    // library load is reported.
    const int numInstances = argc > 2 ? std::atoi (argv[2]) : 8;
    const float sampleRate = argc > 3 ? (float) std::atof (argv[3]) : 48000.0f;

    const double residentAtStart = residentMegabytes();
    const double loadStart = milliseconds();
    // RTLD_NOW resolves all symbols during the load, so that this cost does not turn up later in
    // the first instance's figures.
    void* library = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        std::fprintf (stderr, "velmora_instance_cost: %s\n", dlerror());
        return 1;
    }

    std::printf ("library load: %.1f ms, %.1f MB\n", milliseconds() - loadStart, residentMegabytes() - residentAtStart);

    auto entry = reinterpret_cast<EntryPoint> (dlsym (library, "VSTPluginMain"));

    if (entry == nullptr)
    {
        std::fprintf (stderr, "velmora_instance_cost: no entry point\n");
        return 1;
    }

    std::vector<float> left (kBlockSize), right (kBlockSize);
    float* outputs[] = { left.data(), right.data() };
    std::vector<AEffect*> instances;

    for (int i = 0; i < numInstances; ++i)
    {
        const double residentBefore = residentMegabytes();
        const double start = milliseconds();

        auto* effect = entry (host);
        // The rate travels in the float argument and the block size in the pointer-sized one. Both
        // are set before effMainsChanged with 1 switches processing on, so the plug-in can prepare
        // for them.
        effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);
        effect->dispatcher (effect, effSetSampleRate, 0, 0, nullptr, sampleRate);
        effect->dispatcher (effect, effSetBlockSize, 0, kBlockSize, nullptr, 0.0f);
        effect->dispatcher (effect, effMainsChanged, 0, 1, nullptr, 0.0f);
        const double prepared = milliseconds();

        const long faultsBefore = pageFaults();
        effect->processReplacing (effect, outputs, outputs, kBlockSize);
        const double firstBlock = milliseconds();

        // Starts at 1 because the first block was timed on its own above. The total printed below
        // covers all 16, about 171 ms of sound at 48 kHz.
        for (int block = 1; block < kFirstBlocks; ++block)
            effect->processReplacing (effect, outputs, outputs, kBlockSize);

        // Memory is read here, after the blocks, so it includes pages that were first touched
        // while rendering.
        std::printf ("instance %d: created and prepared in %.1f ms, %.1f MB; first block %.3f ms, %d blocks %.2f ms with %ld page faults\n",
                     i + 1, prepared - start, residentMegabytes() - residentBefore, firstBlock - prepared, kFirstBlocks,
                     milliseconds() - prepared, pageFaults() - faultsBefore);
        // Instances stay open until all are measured; closing one earlier could let the next reuse
        // its memory and look cheaper.
        instances.push_back (effect);
    }

    for (auto* effect : instances)
    {
        // Processing is switched off before closing. The effect must not be used after effClose.
        effect->dispatcher (effect, effMainsChanged, 0, 0, nullptr, 0.0f);
        effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
    }

    return 0;
}
