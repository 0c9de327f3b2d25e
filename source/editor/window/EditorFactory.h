#pragma once

#include "core/threads/CallQueue.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Halvorn
{
class VelmoraAudioProcessor;

/** Builds the plug-in window of processor; what the plug-in entry point installs with
    setEditorFactory. */
juce::AudioProcessorEditor* createVelmoraEditor (VelmoraAudioProcessor& processor, vf::CallQueue& guiQueue, vf::CallQueue& workerQueue);

}
