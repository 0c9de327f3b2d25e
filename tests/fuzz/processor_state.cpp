// Feeds arbitrary bytes to a whole processor as a host would: as the bank chunk and as the
// program chunk, each followed by an audio block that applies what the chunk asked for.
// A chunk the processor takes must leave a state it writes out and takes back again, and
// no parameter or stored value that is NaN, infinite or outside 0..1.
#include "StoredValueCheck.h"
#include "core/processor/VelmoraAudioProcessor.h"
#include "core/state/PluginState.h"
#include "core/state/TreeReader.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
constexpr double kSampleRate = 44100.0;
constexpr int kBlockSize = 64;

struct Session
{
    Session()
    {
        // Keep the settings folder out of the real home.
        const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmora-fuzz-home");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");

        processor = std::make_unique<Halvorn::VelmoraAudioProcessor>();
        processor->setRateAndBufferSizeDetails (kSampleRate, kBlockSize);
        processor->prepareToPlay (kSampleRate, kBlockSize);
        // A small bank to start every input from, so that resetting stays cheap.
        juce::MemoryBlock factory;
        processor->getStateInformation (factory);
        auto small = Halvorn::readTreeChecked (factory.getData(), factory.getSize());
        auto presets = small.getChildWithName ("presets");

        while (presets.getNumChildren() > 2)
            presets.removeChild (presets.getNumChildren() - 1, nullptr);

        juce::MemoryOutputStream stream (startState, false);
        small.writeToStream (stream);
        stream.flush();
        processor->setStateInformation (startState.getData(), (int) startState.getSize());
        block();
    }

    void block()
    {
        buffer.clear();
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<Halvorn::VelmoraAudioProcessor> processor;
    juce::MemoryBlock startState;
    juce::AudioBuffer<float> buffer{ 2, kBlockSize };
};

Session& session()
{
    static Session instance;
    return instance;
}

void checkStateIsSound (Session& s)
{
    juce::MemoryBlock saved;
    s.processor->getStateInformation (saved);
    auto tree = Halvorn::readTreeChecked (saved.getData(), saved.getSize());

    if (! Halvorn::PluginState::isValidStateTree (tree) || s.processor->state.getNumPrograms() < 1)
        std::abort();

    VelmoraFuzz::abortOnValueOutOfRange (tree);

    for (int index = 0; index < Halvorn::kNumParameters; ++index)
        if (! VelmoraFuzz::isInRange (s.processor->getParameter (index)))
            std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& s = session();
    const int length = (int) size;

    s.processor->setStateInformation (data, length);
    s.block();
    checkStateIsSound (s);

    s.processor->setCurrentProgramStateInformation (data, length);
    s.block();
    checkStateIsSound (s);

    // Start the next input from the same small bank, so inputs do not pile up programs.
    s.processor->setStateInformation (s.startState.getData(), (int) s.startState.getSize());
    s.block();
    return 0;
}
