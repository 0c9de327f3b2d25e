#pragma once

#include "core/processor/VelmoraAudioProcessor.h"
#include "TemporaryFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace VelmoraTest
{
/** Points HOME at a fresh temporary folder (and the XDG configuration folder away) for its
    lifetime, so that processors find their settings folder there and never in the real home. */
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome()
        : folder (VelmoraTest::makeUniqueTemporaryFolder ("velmora-home"))
    {
        remember ("HOME", savedHome, hadHome);
        remember ("XDG_CONFIG_HOME", savedXdg, hadXdg);
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
    }

    ~ScopedTemporaryHome()
    {
        restore ("HOME", savedHome, hadHome);
        restore ("XDG_CONFIG_HOME", savedXdg, hadXdg);
        folder.deleteRecursively();
    }

    /** The temporary home folder. */
    const juce::File& getFolder() const noexcept
    {
        return folder;
    }

    /** Where the processor's settings folder lies below this home. */
    juce::File getSettingsFolder() const
    {
        return folder.getChildFile (".config/Halvorn/Velmora");
    }

private:
    static void remember (const char* name, std::string& value, bool& had)
    {
        const char* current = std::getenv (name);
        had = current != nullptr;
        value = had ? current : "";
    }

    static void restore (const char* name, const std::string& value, bool had)
    {
        if (had)
            setenv (name, value.c_str(), 1);
        else
            unsetenv (name);
    }

    juce::File folder;
    std::string savedHome, savedXdg;
    bool hadHome = false, hadXdg = false;
};

/** Makes the processors built in its lifetime believe they run inside the given wrapper. */
struct ScopedWrapperType
{
    explicit ScopedWrapperType (juce::AudioProcessor::WrapperType type)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    }

    ~ScopedWrapperType()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }
};

/** What a host's listener hears from a processor, in order. */
struct HostListener : public juce::AudioProcessorListener
{
    enum class Kind
    {
        value,
        begin,
        end
    };

    struct Event
    {
        Kind kind;
        int index;
        float value;
    };

    std::vector<Event> events;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.push_back ({ Kind::value, index, value });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override
    {
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ Kind::begin, index, 0.0f });
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ Kind::end, index, 0.0f });
    }

    int count (Kind kind, int index = -1) const
    {
        int n = 0;

        for (const auto& event : events)
            n += event.kind == kind && (index < 0 || event.index == index) ? 1 : 0;

        return n;
    }
};

/** Stands in for the host's audio thread: runs jobs one at a time and waits for each, so the
    processor's "Audio" queue belongs to this thread and not to the test (message) thread. */
class TestAudioThread
{
public:
    TestAudioThread()
        : thread ([this]
                  { loop(); })
    {
    }

    ~TestAudioThread()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            quit = true;
        }

        wake.notify_all();
        thread.join();
    }

    /** Runs job on the audio thread and returns when it has finished. */
    void run (std::function<void()> job)
    {
        std::unique_lock<std::mutex> lock (mutex);
        pending = std::move (job);
        wake.notify_all();
        done.wait (lock, [this]
                   { return ! pending; });
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock (mutex);

        for (;;)
        {
            wake.wait (lock, [this]
                       { return quit || pending; });

            if (quit)
                return;

            pending();
            pending = nullptr;
            done.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake, done;
    std::function<void()> pending;
    bool quit = false;
    std::thread thread;
};

/** A processor in a temporary home, with helpers that play the host's part. */
struct ProcessorHarness
{
    ScopedTemporaryHome home;
    std::unique_ptr<Halvorn::VelmoraAudioProcessor> processor = std::make_unique<Halvorn::VelmoraAudioProcessor>();
    TestAudioThread audioThread;

    ~ProcessorHarness()
    {
        // Destroyed on the message thread, as hosts do.
        processor.reset();
    }

    /** Tells the processor the rate and block size as a wrapper does, then prepares it. */
    void prepare (double rate = 44100.0, int blockSize = 512)
    {
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
    }

    /** Runs one block of numSamples with the given MIDI and returns the output. */
    juce::AudioBuffer<float> render (int numSamples, juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        audioThread.run ([&]
                         { processor->processBlock (buffer, midi); });
        return buffer;
    }

    /** Runs blocks of blockSize until numSamples have been rendered; returns channel 0. */
    std::vector<float> renderSamples (int numSamples, int blockSize, juce::MidiBuffer firstBlockMidi = {})
    {
        std::vector<float> left;
        left.reserve ((size_t) numSamples);

        audioThread.run ([&]
                         {
                             juce::AudioBuffer<float> buffer (2, blockSize);

                             for (int done = 0; done < numSamples; done += blockSize)
                             {
                                 const int n = std::min (blockSize, numSamples - done);
                                 juce::MidiBuffer midi (done == 0 ? firstBlockMidi : juce::MidiBuffer());
                                 buffer.setSize (2, n, false, false, true);
                                 buffer.clear();
                                 processor->processBlock (buffer, midi);
                                 left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
                             } });

        return left;
    }

    /** Runs the message loop for a while, so that "GuiCallQueue" and asynchronous calls run. */
    static void runMessageLoop (int milliseconds = 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }
};

/** One MIDI buffer holding the given messages at the given sample positions. */
inline juce::MidiBuffer midiOf (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
{
    juce::MidiBuffer buffer;

    for (const auto& [message, position] : events)
        buffer.addEvent (message, position);

    return buffer;
}

inline juce::MidiMessage controller (int number, int value)
{
    return juce::MidiMessage::controllerEvent (1, number, value);
}

inline juce::MidiMessage pitchWheel (int value)
{
    return juce::MidiMessage::pitchWheel (1, value);
}

}
