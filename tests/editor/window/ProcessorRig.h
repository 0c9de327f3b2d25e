#pragma once

#include "core/processor/EditorFactory.h"
#include "core/processor/VelmoraAudioProcessor.h"
#include "editor/window/EditorFactory.h"
#include "editor/window/VelmoraAudioProcessorEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <mutex>

namespace EditorTest
{
/** What a host hears of the processor: values, gesture begins and ends, as lines. */
class HostListener : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        log ("value " + juce::String (index) + " " + juce::String (value));
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override
    {
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        log ("begin " + juce::String (index));
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        log ("end " + juce::String (index));
    }

    /** The lines heard since the last call, oldest first. */
    juce::StringArray take()
    {
        const std::lock_guard<std::mutex> lock (linesLock);
        auto taken = lines;
        lines.clear();
        return taken;
    }

private:
    void log (const juce::String& line)
    {
        const std::lock_guard<std::mutex> lock (linesLock);
        lines.add (line);
    }

    std::mutex linesLock;
    juce::StringArray lines;
};

/** The plug-in's processor, prepared, with a thread that runs blocks as a host's audio
    thread does (or none, as a host that never starts audio), and a host listener. Editors
    are made through the processor, as a host makes them. */
struct WindowRig
{
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 256;

    enum class Audio
    {
        running,
        never
    };

    explicit WindowRig (Audio audio = Audio::running)
    {
        Halvorn::setEditorFactory (&Halvorn::createVelmoraEditor);
        processor = std::make_unique<Halvorn::VelmoraAudioProcessor>();
        processor->addListener (&host);
        // As a host does: the rate is set on the processor, then it is prepared.
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);

        if (audio == Audio::running)
            audioThread = std::make_unique<BlockThread> (*processor);
    }

    /** Stops running blocks, as a host does when it stops or suspends the plug-in. */
    void stopAudio()
    {
        audioThread.reset();
    }

    ~WindowRig()
    {
        audioThread.reset();
        processor->releaseResources();
        processor->removeListener (&host);
        processor.reset();
    }

    std::unique_ptr<Halvorn::VelmoraAudioProcessorEditor> createEditor()
    {
        auto* editor = dynamic_cast<Halvorn::VelmoraAudioProcessorEditor*> (processor->createEditor());
        jassert (editor != nullptr);
        return std::unique_ptr<Halvorn::VelmoraAudioProcessorEditor> (editor);
    }

    Halvorn::PluginState& state()
    {
        return processor->state;
    }

    Halvorn::Parameter& parameter (int index)
    {
        return *processor->state.getParameterObject (index);
    }

    juce::StringArray takeHostLog()
    {
        return host.take();
    }

    /** Runs blocks with a few notes on its own thread. */
    class BlockThread : public juce::Thread
    {
    public:
        explicit BlockThread (juce::AudioProcessor& processorToRun)
            : juce::Thread ("Test audio")
            , processor (processorToRun)
        {
            startThread();
        }

        ~BlockThread() override
        {
            stopThread (5000);
        }

        /** Waits until a block has started and ended after this call. */
        void waitForBlock()
        {
            const int target = blocks.load() + 2;

            while (blocks.load() < target)
                juce::Thread::sleep (1);
        }

        /** Runs function on this thread once, right after a block. */
        void runBetweenBlocks (std::function<void()> function)
        {
            {
                const std::lock_guard<std::mutex> lock (pendingLock);
                pending = std::move (function);
            }

            waitForBlock();
        }

        void run() override
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;

            for (int block = 0; ! threadShouldExit(); ++block)
            {
                midi.clear();

                if (block % 40 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block / 40 % 24, 0.8f), 10);
                else if (block % 40 == 30)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 48 + block / 40 % 24), 0);

                processor.processBlock (buffer, midi);

                std::function<void()> function;

                {
                    const std::lock_guard<std::mutex> lock (pendingLock);
                    std::swap (function, pending);
                }

                if (function)
                    function();

                ++blocks;
                juce::Thread::sleep (1);
            }
        }

    private:
        juce::AudioProcessor& processor;
        std::atomic<int> blocks{ 0 };
        std::mutex pendingLock;
        std::function<void()> pending;
    };

    HostListener host;
    std::unique_ptr<Halvorn::VelmoraAudioProcessor> processor;
    std::unique_ptr<BlockThread> audioThread;
};
}
