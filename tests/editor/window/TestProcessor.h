/*
 * Lets tests open the real editor on a processor that makes no sound. WindowRig owns the
 * TestProcessor and a BlockThread that keeps calling its processBlock; each editor it creates
 * talks to that processor through its own TestProcessorServices and shares its gui and worker
 * queues. Value changes go into the processor's log on the calling thread, while gesture begins
 * and ends and changes to MIDI control ranges wait in the audio queue until a block drains it. The
 * rig has to outlive its editors, because their services hold a plain reference to the processor.
 */
#pragma once

#include "core/parameters/ParameterTable.h"
#include "core/presets/VelmoraPresetProvider.h"
#include "core/state/PluginProcessorState.h"
#include "core/threads/GuiCallQueue.h"
#include "core/threads/ManualCallQueue.h"
#include "core/threads/ThreadWithCallQueue.h"
#include "editor/services/ProcessorServices.h"
#include "editor/window/VelmoraAudioProcessorEditor.h"

#include <mutex>

namespace EditorTest
{
/** A processor with the plug-in's state, parameters and queues but no sound: each block
    drains "Audio". It writes what the host would hear (values, gesture begins and ends)
    into a log, gestures when "Audio" runs them, as the plug-in's gesture manager does. */
class TestProcessor : public juce::AudioProcessor
{
public:
    TestProcessor()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo()))
        , state (provider, audio)
    {
    }

    ~TestProcessor() override
    {
        /* Closes the queue while state, which was constructed with it, still exists; the members
           are destroyed only after this body. */
        audio.close();
    }

    const juce::String getName() const override
    {
        return "Velmora";
    }

    void prepareToPlay (double, int) override
    {
    }

    void releaseResources() override
    {
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        /* Queued calls run before the buffer is cleared, on whichever thread runs the block, so
           their effects are in place by the time the block ends. */
        audio.synchronize();
        buffer.clear();
    }

    juce::AudioProcessorEditor* createEditor() override
    {
        /* Editors come from WindowRig::createEditor instead, which can pass in the services and
           the two queues. */
        return nullptr;
    }

    bool hasEditor() const override
    {
        return true;
    }

    bool acceptsMidi() const override
    {
        return true;
    }

    bool producesMidi() const override
    {
        return false;
    }

    double getTailLengthSeconds() const override
    {
        return 0.0;
    }

    int getNumPrograms() override
    {
        return 1;
    }

    int getCurrentProgram() override
    {
        return 0;
    }

    void setCurrentProgram (int) override
    {
    }

    const juce::String getProgramName (int) override
    {
        return "Velmora";
    }

    void changeProgramName (int, const juce::String&) override
    {
    }

    void getStateInformation (juce::MemoryBlock&) override
    {
    }

    void setStateInformation (const void*, int) override
    {
    }

    void log (const juce::String& line)
    {
        /* Value lines arrive from the editor's side and gesture lines from the block thread, so
           every access to hostLog takes this lock. */
        const std::lock_guard<std::mutex> lock (logLock);
        hostLog.add (line);
    }

    juce::StringArray takeLog()
    {
        const std::lock_guard<std::mutex> lock (logLock);
        /* Copying and clearing under one lock means a line added meanwhile lands in this result or
           the next, never in neither. */
        auto lines = hostLog;
        hostLog.clear();
        return lines;
    }

    vf::GuiCallQueue gui;
    vf::ManualCallQueue audio{ "Audio" };
    vf::ThreadWithCallQueue worker{ "Worker" };
    Halvorn::VelmoraPresetProvider provider;
    /* Built from provider and audio, so both must stay declared above it. */
    Halvorn::PluginProcessorState state;
    /* The path is fixed, so every TestProcessor resolves to the same folder and files left there
       are seen by the next one. */
    juce::File settingsFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmora-editor-tests");

private:
    std::mutex logLock;
    juce::StringArray hostLog;
};

/** The editor's view of a TestProcessor. */
class TestProcessorServices : public Halvorn::ProcessorServices
{
public:
    explicit TestProcessorServices (TestProcessor& processorToUse)
        : processor (processorToUse)
    {
    }

    juce::AudioProcessor& getAudioProcessor() override
    {
        return processor;
    }

    Halvorn::PluginState& getProcessorState() override
    {
        return processor.state;
    }

    Halvorn::Parameter* getParameterObject (int index) override
    {
        return processor.state.getParameterObject (index);
    }

    float getControlDefault (int index) const override
    {
        return Halvorn::getControlDefault (index);
    }

    juce::String getUserDataFolder() const override
    {
        /* Created on demand, so the returned path exists even on a first run; the trailing
           separator lets a caller append a file name directly. */
        processor.settingsFolder.createDirectory();
        return processor.settingsFolder.getFullPathName() + juce::File::getSeparatorString();
    }

    float getSampleRate() const override
    {
        /* Has to agree with the rate WindowRig passes to prepareToPlay. */
        return 44100.0f;
    }

    std::shared_ptr<Halvorn::ParamConvert> getParamConvert (int index) override
    {
        return Halvorn::getParamConvert (index, nullptr);
    }

    juce::String getParameterName (int index) override
    {
        return Halvorn::getParameterHostName (index);
    }

    juce::String getProgramName (int) override
    {
        return "Velmora";
    }

    void sendParamChangeMessageToListeners (int index, float value) override
    {
        /* Logged at once, unlike the gestures below, so a value line can come before the "begin"
           line of its own gesture. */
        processor.log ("value " + juce::String (index) + " " + juce::String (value));
    }

    void beginParameterChangeGesture (int index) override
    {
        processor.audio.call ([this, index]
                              { processor.log ("begin " + juce::String (index)); });
    }

    void endParameterChangeGesture (int index) override
    {
        processor.audio.call ([this, index]
                              { processor.log ("end " + juce::String (index)); });
    }

    void learnMidiControl (int parameter, float min, float max) override
    {
        /* Records the request and its range but assigns no controller in the state. */
        processor.log ("learn " + juce::String (parameter) + " " + juce::String (min) + " " + juce::String (max));
    }

    Halvorn::MidiControl& getMidiControl() override
    {
        return processor.state.getMidiControl();
    }

    void updateMidiControlMin (int source, int parameter, float min) override
    {
        /* Posted to the audio queue, so the new minimum is not visible until a block has drained
           it; a test that reads it back has to wait for one. */
        processor.audio.call (&Halvorn::MidiControl::updateMinInternal, &getMidiControl(), source, parameter, min);
    }

    void updateMidiControlMax (int source, int parameter, float max) override
    {
        processor.audio.call (&Halvorn::MidiControl::updateMaxInternal, &getMidiControl(), source, parameter, max);
    }

    void removeMidiControl (int source, int parameter) override
    {
        getMidiControl().remove (source, parameter);
    }

private:
    TestProcessor& processor;
};

/** The processor under test, its "audio thread" running blocks, and editors on it. */
struct WindowRig
{
    WindowRig()
    {
        /* Prepared before the thread exists, so no block can run on an unprepared processor. */
        processor.prepareToPlay (44100.0, 256);
        audioThread = std::make_unique<BlockThread> (processor);
    }

    ~WindowRig()
    {
        /* The thread goes first: its destructor stops it, so no block overlaps releaseResources. */
        audioThread.reset();
        processor.releaseResources();
    }

    std::unique_ptr<Halvorn::VelmoraAudioProcessorEditor> createEditor()
    {
        return std::make_unique<Halvorn::VelmoraAudioProcessorEditor> (std::make_unique<TestProcessorServices> (processor), processor.gui, processor.worker);
    }

    Halvorn::PluginState& state()
    {
        return processor.state;
    }

    Halvorn::Parameter& parameter (int index)
    {
        /* The pointer is dereferenced without a check, so index must belong to an existing
           parameter. */
        return *processor.state.getParameterObject (index);
    }

    /** Runs blocks on its own thread, as a host's audio thread does. */
    class BlockThread : public juce::Thread
    {
    public:
        explicit BlockThread (juce::AudioProcessor& processorToRun)
            : juce::Thread ("Test audio")
            , processor (processorToRun)
        {
            /* Started in the body, after all members are initialised, because run uses them
               straight away. */
            startThread();
        }

        ~BlockThread() override
        {
            /* Stops the loop while the members it uses still exist, waiting up to five seconds for
               the current block to finish. */
            stopThread (5000);
        }

        /** Waits until a block has started and ended after this call. */
        void waitForBlock()
        {
            /* One more would not do. If the count is 7 while the eighth block is already under
               way, reaching 8 only shows that this older block ended; reaching 9 needs a block
               that began after the call. Calling this on the block thread itself, or once it has
               stopped, would wait forever. */
            const int target = blocks.load() + 2;

            while (blocks.load() < target)
                juce::Thread::sleep (1);
        }

        /** A function run on this thread between two blocks, once. */
        void runBetweenBlocks (std::function<void()> function)
        {
            {
                const std::lock_guard<std::mutex> lock (pendingLock);
                pending = std::move (function);
            }

            /* The counter rises after the pending function has run, so on return the function has
               finished and may have captured the caller's locals by reference. */
            waitForBlock();
        }

        void run() override
        {
            /* As long as the block size given to prepareToPlay. */
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;

            while (! threadShouldExit())
            {
                processor.processBlock (buffer, midi);

                std::function<void()> function;

                {
                    const std::lock_guard<std::mutex> lock (pendingLock);
                    /* Leaves pending empty, so the function runs once, and lets it run with the
                       lock already released. */
                    std::swap (function, pending);
                }

                if (function)
                    function();

                /* Must stay after the function call, since runBetweenBlocks takes the count as
                   proof that its function is done. */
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

    /* Declared before the thread that refers to it, so it is built first and destroyed last. */
    TestProcessor processor;
    std::unique_ptr<BlockThread> audioThread;
};
}
