#pragma once

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace VelmoraBench
{
/** JUCE's message thread for the processor's "GuiCallQueue", and a home folder of its own
    so the settings folder is not made in the real one. */
struct BenchEnvironment
{
    BenchEnvironment()
    {
        const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmora-bench-home");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
    }

    juce::ScopedJuceInitialiser_GUI juce;
};

/** Sets the environment up once for the whole run. */
inline void setUpEnvironment()
{
    static BenchEnvironment environment;
}
}
