#pragma once

#include "core/threads/CallQueue.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Halvorn
{
class VelmoraAudioProcessor;

/** Builds the editor window of a processor; the core cannot name the editor, so the plug-in
    entry point (and any test that needs a window) installs the function that does. */
using EditorFactory = juce::AudioProcessorEditor* (*) (VelmoraAudioProcessor& processor, vf::CallQueue& guiQueue,
                                                       vf::CallQueue& workerQueue);

/** Installs the function createEditor calls; nullptr removes it. */
void setEditorFactory (EditorFactory factory);

/** The installed function, or nullptr. */
EditorFactory getEditorFactory();

}
