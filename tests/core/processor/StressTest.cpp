#include "ProcessorTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace Halvorn;
using VelmoraTest::ProcessorHarness;

namespace
{
/** Stands in for an editor control: hears its parameter on the message thread. */
struct GuiSideListener : public ParameterListener
{
    std::atomic<int> heard{ 0 };

    void parameterChanged (int, float) override
    {
        ++heard;
    }
};
}

// Meant to be run under ThreadSanitizer (-DVELMORA_TSAN=ON) as well as in the normal build.
TEST (ProcessorStress, RenderingAutomatingAndRestoringStateAtOnceStaysConsistent)
{
    ProcessorHarness h;
    auto& p = *h.processor;
    h.prepare (44100.0, 128);

    GuiSideListener gui;
    const int watched[] = { kLpfResonance, kDrive, kMasterLevel };

    for (int index : watched)
        p.state.getParameterObject (index)->addListener (&gui, p.guiQueue);

    juce::MemoryBlock initialState;
    p.getStateInformation (initialState);

    std::atomic<bool> stop{ false };
    std::atomic<int> blocksRendered{ 0 };
    std::atomic<bool> allFinite{ true };

    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, 128);
                           int block = 0;

                           while (! stop.load())
                           {
                               juce::MidiBuffer midi;

                               if (block % 16 == 0)
                                   midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block % 24, 0.8f), 3);
                               if (block % 16 == 9)
                                   midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);

                               p.processBlock (buffer, midi);

                               for (int channel = 0; channel < 2; ++channel)
                                   for (int i = 0; i < buffer.getNumSamples(); ++i)
                                       if (! std::isfinite (buffer.getSample (channel, i)))
                                           allFinite = false;

                               ++block;
                               ++blocksRendered;
                           } });

    std::thread automation ([&]
                            {
                                juce::Random random (1234);
                                int round = 0;

                                while (! stop.load())
                                {
                                    for (int k = 0; k < 20; ++k)
                                        p.setParameter (random.nextInt (kNumHostParameters), random.nextFloat());

                                    p.getParameters()[kDrive]->setValue (random.nextFloat());
                                    juce::ignoreUnused (p.getParameterText (kLfo1DelayTime));

                                    juce::MemoryBlock saved;
                                    p.getStateInformation (saved);

                                    if (round % 3 == 0)
                                        p.setStateInformation (saved.getData(), (int) saved.getSize());
                                    else if (round % 3 == 1)
                                        p.setStateInformation (initialState.getData(), (int) initialState.getSize());

                                    juce::MemoryBlock program;
                                    p.getCurrentProgramStateInformation (program);
                                    p.setCurrentProgramStateInformation (program.getData(), (int) program.getSize());

                                    p.state.getProgramChangeManager().setTargetProgram (random.nextInt (20));
                                    ++round;
                                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                } });

    // The test thread is the message thread: it drains "GuiCallQueue" meanwhile.
    const auto end = juce::Time::getMillisecondCounter() + 1500;

    while (juce::Time::getMillisecondCounter() < end)
        ProcessorHarness::runMessageLoop (20);

    stop = true;
    audio.join();
    automation.join();
    ProcessorHarness::runMessageLoop (20);

    for (int index : watched)
        p.state.getParameterObject (index)->removeListener (&gui);

    EXPECT_GT (blocksRendered.load(), 100);
    EXPECT_GT (gui.heard.load(), 3);
    EXPECT_TRUE (allFinite.load());

    // What the state holds afterwards is still a valid state the processor takes back.
    juce::MemoryBlock finalState;
    p.getStateInformation (finalState);
    auto tree = juce::ValueTree::readFromData (finalState.getData(), finalState.getSize());
    EXPECT_TRUE (PluginState::isValidStateTree (tree));
}
