#include "editor/WindowTestUtils.h"
#include "core/parameters/ParameterTable.h"
#include "editor/window/ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace Halvorn;

namespace
{
/** A host's other thread: automates parameters, saves and restores the whole state and
    the program, and switches programs, as fast as it can. */
class HostAutomationThread : public juce::Thread
{
public:
    explicit HostAutomationThread (VelmoraAudioProcessor& processorToDrive)
        : juce::Thread ("Host automation")
        , processor (processorToDrive)
    {
        processor.getStateInformation (initialState);
    }

    void run() override
    {
        juce::Random random (4321);

        for (int round = 0; ! threadShouldExit(); ++round)
        {
            for (int k = 0; k < 20; ++k)
                processor.setParameter (random.nextInt (kNumHostParameters), random.nextFloat());

            processor.getParameters()[kLpfResonance]->setValue (random.nextFloat());

            juce::MemoryBlock saved;
            processor.getStateInformation (saved);

            if (round % 3 == 0)
                processor.setStateInformation (saved.getData(), (int) saved.getSize());
            else if (round % 3 == 1)
                processor.setStateInformation (initialState.getData(), (int) initialState.getSize());

            juce::MemoryBlock program;
            processor.getCurrentProgramStateInformation (program);
            processor.setCurrentProgramStateInformation (program.getData(), (int) program.getSize());

            processor.state.getProgramChangeManager().setTargetProgram (random.nextInt (20));
            ++rounds;

            // Every restore costs the message thread a copy of the whole state for the
            // editor; restores coming faster than it makes them would keep its queue from
            // ever running dry (many times slower under ThreadSanitizer).
            juce::Thread::sleep (EditorTest::isThreadSanitizerBuild() ? 1000 : 100);
        }
    }

    std::atomic<int> rounds{ 0 };

private:
    VelmoraAudioProcessor& processor;
    juce::MemoryBlock initialState;
};
}

// Meant to be run under ThreadSanitizer (-DVELMORA_TSAN=ON) as well as in the normal
// build: every thread of a host at once, with editors coming and going on the message
// thread, which drains "GuiCallQueue" all the while.
TEST (EditorStress, EditorsComeAndGoWhileBlocksRunAndTheHostAutomatesAndRestores)
{
    EditorTest::WindowRig rig;
    HostAutomationThread automation (*rig.processor);
    automation.startThread();

    // Bounded in time rather than in rounds, so a slow (sanitised) build runs about as
    // long; two editors at least, one of them on screen, and a few rounds of automation,
    // which a ThreadSanitizer build may need far longer to reach.
    constexpr juce::uint32 runMilliseconds = 3000;
    constexpr juce::uint32 longestMilliseconds = 60000;
    constexpr int leastEditors = 2;
    constexpr int leastAutomationRounds = 3;
    const auto start = juce::Time::getMillisecondCounter();
    int editorsBuilt = 0;

    auto goOn = [&]
    {
        const auto elapsed = juce::Time::getMillisecondCounter() - start;
        return editorsBuilt < leastEditors || elapsed < runMilliseconds
               || (automation.rounds.load() < leastAutomationRounds && elapsed < longestMilliseconds);
    };

    while (goOn())
    {
        auto editor = rig.createEditor();

        if (editorsBuilt % 2 == 0)
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
        }

        EditorTest::dispatchFor (100);
        editor->repaint();
        EditorTest::dispatchFor (20);
        editor.reset();
        ++editorsBuilt;
        EditorTest::dispatchFor (5);
    }

    automation.stopThread (10000);
    rig.audioThread->waitForBlock();
    EditorTest::dispatchFor (50);

    EXPECT_GE (automation.rounds.load(), leastAutomationRounds);

    // What the state holds afterwards is still a state the processor takes back whole.
    juce::MemoryBlock finalState;
    rig.processor->getStateInformation (finalState);
    EXPECT_TRUE (PluginState::isValidStateTree (juce::ValueTree::readFromData (finalState.getData(), finalState.getSize())));
}
