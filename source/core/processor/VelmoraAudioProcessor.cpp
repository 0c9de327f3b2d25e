#include "core/processor/VelmoraAudioProcessor.h"

#include "core/parameters/ParameterTable.h"
#include "core/presets/VelmoraPresetProvider.h"
#include "core/processor/EditorFactory.h"
#include "core/processor/HostParameter.h"
#include "core/processor/SettingsFolder.h"
#include "engine/synthesizer/VelmoraSound.h"
#include "engine/voice/VelmoraVoice.h"

namespace Halvorn
{
VelmoraAudioProcessor::VelmoraAudioProcessor()
    // An instrument: no input, one stereo output.
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameterNames()
    , controlDefaults()
    , audioQueue ("Audio")
    , workerQueue ("Worker")
    , midiProcessor (audioQueue)
    , automationManager (kNumParameters, audioQueue)
    , state (VelmoraPresetProvider(), audioQueue)
{
    userDataFolder = SettingsFolder::open();
    readDefaultBank();

    for (int index = 0; index < kNumHostParameters; ++index)
    {
        parameterNames[index] = getParameterHostName (index);
        controlDefaults[index] = getControlDefault (index);
    }

    for (int index = 0; index < kNumHostParameters; ++index)
        addParameter (new HostParameter (*this, index));

    rememberValuesKnownToHost();

    synthesizer.addVoice (new VelmoraVoice());
    synthesizer.addSound (new VelmoraSound());

    workerQueue.start();

    // A restored state or bank replaces tens of thousands of nodes: the host's thread need
    // not wait while they are freed.
    state.setTreeReleaseQueue (&workerQueue);

    // The audio thread hands what it lets go of to "Worker" too: nodes waiting in the queue's
    // pool carry those hand-overs without allocating, however slowly "Worker" runs.
    workerQueue.reserveNodes (kWorkerCallsPooledAtStart);
}

VelmoraAudioProcessor::~VelmoraAudioProcessor()
{
    // Requests still waiting (program selections, editor edits) run before anything goes.
    audioQueue.synchronize();
    audioQueue.close();
    guiQueue.close();

    // A host that never released the processor leaves the voice registered.
    unregisterListeners();
}

void VelmoraAudioProcessor::readDefaultBank()
{
    if (userDataFolder.isEmpty())
        return;

    const juce::File file (userDataFolder + SettingsFolder::kDefaultBankFileName);

    if (! file.existsAsFile())
        return;

    auto bank = PluginState::readAndCheckBankTree (file);

    // An empty bank would leave the instrument without a program.
    if (bank.isValid() && bank.getNumChildren() > 0)
        state.setBankTree (bank);
}

//==============================================================================
void VelmoraAudioProcessor::registerListeners()
{
    if (listenersRegistered)
        return;

    auto* voice = synthesizer.getCurrentVoice();

    for (int index = 0; index < state.getNumParameters(); ++index)
    {
        if (auto* parameter = state.getParameterObject (index))
        {
            parameter->addListener (this, audioQueue);

            if (voice != nullptr)
                parameter->addListener (voice, audioQueue);
        }
    }

    if (voice != nullptr)
        state.getProgramChangeManager().addListener (voice, audioQueue);

    listenersRegistered = true;
}

void VelmoraAudioProcessor::unregisterListeners()
{
    if (! listenersRegistered)
        return;

    auto* voice = synthesizer.getCurrentVoice();

    for (int index = 0; index < state.getNumParameters(); ++index)
    {
        if (auto* parameter = state.getParameterObject (index))
        {
            if (voice != nullptr)
                parameter->removeListener (voice);

            parameter->removeListener (this);
        }
    }

    if (voice != nullptr)
        state.getProgramChangeManager().removeListener (voice);

    listenersRegistered = false;
}

void VelmoraAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const std::lock_guard<std::mutex> exclusion (blockExclusion);
    registerListeners();

    // Room for the blocks that are not rendered into the host's buffer, so that they
    // allocate nothing on the audio thread.
    scratchBuffer.setSize (2, juce::jmax (samplesPerBlock, kMinScratchSamples), false, false, true);

    for (auto* midi : { &heldMidi, &mergedMidi, &noteEndingMidi })
        midi->ensureSize (kHeldMidiBytes);

    auto* voice = synthesizer.getCurrentVoice();

    // An exact comparison: a NaN rate counts as a change.
    if (! (sampleRate == synthesizer.getSampleRate()))
    {
        const juce::ScopedLock lock (synthesizer.getLock());
        synthesizer.setSampleRate (sampleRate);

        if (voice != nullptr && sampleRate > 0.0)
            voice->prepare (sampleRate);
    }

    auto& programChangeManager = state.getProgramChangeManager();
    programChangeManager.setSampleRate ((float) sampleRate);
    programChangeManager.setTargetProgram (state.getCurrentProgramIndex());

    if (voice != nullptr)
    {
        voice->tempoChanged ((float) tempo);
        voice->flush();
    }
}

void VelmoraAudioProcessor::releaseResources()
{
    const std::lock_guard<std::mutex> exclusion (blockExclusion);

    {
        const juce::ScopedLock lock (synthesizer.getLock());
        synthesizer.allNotesOff (0, false);
    }

    // Notes held for a block that never came would start after the next prepare.
    heldMidi.clear();
    unregisterListeners();
}

//==============================================================================
const juce::String VelmoraAudioProcessor::getName() const
{
    return "Velmora";
}

bool VelmoraAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.inputBuses.isEmpty() && layouts.outputBuses.size() == 1 && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

const juce::String VelmoraAudioProcessor::getInputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

const juce::String VelmoraAudioProcessor::getOutputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

bool VelmoraAudioProcessor::isInputChannelStereoPair (int) const
{
    return true;
}

bool VelmoraAudioProcessor::isOutputChannelStereoPair (int) const
{
    return true;
}

double VelmoraAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool VelmoraAudioProcessor::acceptsMidi() const
{
    return true;
}

bool VelmoraAudioProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* VelmoraAudioProcessor::createEditor()
{
    if (auto factory = getEditorFactory())
        return factory (*this, guiQueue, workerQueue);

    return nullptr;
}

bool VelmoraAudioProcessor::hasEditor() const
{
    return true;
}

float VelmoraAudioProcessor::getSampleRate() const
{
    return (float) juce::AudioProcessor::getSampleRate();
}

std::shared_ptr<ParamConvert> VelmoraAudioProcessor::getParamConvert (int index) const
{
    return Halvorn::getParamConvert (index, this);
}

}
