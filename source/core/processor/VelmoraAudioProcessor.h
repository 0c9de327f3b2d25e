#pragma once

#include "core/display/ParamConvert.h"
#include "core/display/StringConvert.h"
#include "core/processor/AutomationManager.h"
#include "core/processor/MidiProcessor.h"
#include "core/state/PluginProcessorState.h"
#include "core/threads/GuiCallQueue.h"
#include "core/threads/ManualCallQueue.h"
#include "core/threads/ThreadWithCallQueue.h"
#include "engine/parameters/ParameterListener.h"
#include "engine/parameters/VelmoraParameterIndex.h"
#include "engine/synthesizer/VelmoraSynthesizer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace Halvorn
{
/** The object a host talks to: one per plug-in instance, created with no arguments on the
    message thread. It owns the synthesizer with its one voice, the three call queues, MIDI
    learn, the automation gestures and the processor-side state.

    Threads: construction, destruction, the editor and as a rule the state chunks on the
    message thread; processBlock on the host's audio thread, which drains "Audio" at the
    start of every block; prepareToPlay and releaseResources on whatever thread the host
    uses for them, never during a block. Requests from other threads reach the audio
    thread only through "Audio". */
class VelmoraAudioProcessor : public juce::AudioProcessor,
                              public ParameterListener,
                              public StringConvert::Parameters,
                              public AutomationManager::Host
{
public:
    /** Tempo assumed when the host reports none, in beats per minute. */
    static constexpr double kDefaultTempo = 120.0;
    /** Slowest tempo the voice is given. */
    static constexpr double kMinTempo = 10.0;
    /** Fastest tempo the voice is given. */
    static constexpr double kMaxTempo = 1000.0;
    /** How long a MIDI learn listens, in milliseconds of audio. */
    static constexpr int kLearnTimeoutMilliseconds = 5000;

    /** Builds everything in member order on the calling (message) thread, reads the default
        bank from the settings folder and starts the "Worker" thread. */
    VelmoraAudioProcessor();

    /** Runs every request still waiting on "Audio", closes the queues, then tears down. */
    ~VelmoraAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int index) const override;
    bool isOutputChannelStereoPair (int index) const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    /** The window the installed editor factory builds, or nullptr when none is installed. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    //==============================================================================
    // The host parameter interface by index: 0..121 are the parameter objects, 122..129
    // "Unused" placeholders; every other index reads 0, "Unused" and an empty text.
    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    const juce::String getParameterText (int index) override;
    /** Stores the value at once on the "Audio" thread, otherwise at its next drain; never clamped. */
    void setParameter (int index, float value) override;
    using juce::AudioProcessor::getParameterName;
    using juce::AudioProcessor::getParameterText;

    /** Has every host parameter that changed since the last announcement, and whose value
        now differs from the last one the host set or was told, sent to the host listeners
        from the message thread, so that hosts which keep their own copy of the values (LV2
        hosts, generic editors) show what a restore, a program change or an edit loaded.
        Any thread; never waits, and a burst of calls gives one announcement. */
    void announceChangedValuesToHost();

    /** Tells the host listeners, last registered first, of a value the host did not set
        itself (the editor's edits, the MIDI mapping). Under the VST3 wrapper, calls off the
        message thread are forwarded to it so the host records them in order. */
    void sendParamChangeMessageToListeners (int index, float value);

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    /** Sets a metadata text of a program on the "Audio" queue's thread. */
    void setProgramMetadata (int program, juce::String key, juce::String value);

    //==============================================================================
    void getStateInformation (juce::MemoryBlock& destData) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    /** A whole state made ready for setStateInternal: the state, a copy of it nobody else
        holds, and the names it uses. */
    struct PreparedState
    {
        juce::ValueTree tree, copy;
        std::unordered_set<const void*> names;
    };

    /** Replaces the whole state: a state without programs is refused and a current program
        index outside the bank is brought into it. The state is checked, copied and its
        names counted here, on the calling thread, and setStateInternal posted to "Audio". */
    void setState (juce::ValueTree newState);
    /** Makes the prepared state, checked and brought into shape, the state; only swaps
        trees in. */
    void setStateInternal (std::shared_ptr<PreparedState> newState);
    /** Appends the bank's programs, or makes it the bank (an empty bank never replaces one),
        through "Audio", with the copies and checks made here. */
    void loadBank (juce::ValueTree bank, bool append);
    /** Appends the programs of the prepared bank, or makes it the bank. */
    void loadBankInternal (std::shared_ptr<PluginState::PreparedBank> bank, bool append);
    /** Inserts a program through "Audio"; copied and measured here. */
    void addProgram (int index, juce::ValueTree program);
    /** Inserts the prepared program; posted to "Audio" by addProgram. */
    void addProgramInternal (int index, std::shared_ptr<PluginState::PreparedProgram> program);
    /** Replaces a program through "Audio"; copied and measured here. */
    void setProgramTree (int index, juce::ValueTree program);
    /** Replaces a program by the prepared one; posted to "Audio" by setProgramTree. */
    void setProgramTreeInternal (int index, std::shared_ptr<PluginState::PreparedProgram> program);
    /** Removes a program unless it is the last one; posted to "Audio" by the browser. */
    void removeProgramInternal (int index, int nextProgram);
    /** Posts appendAndSelectProgramInternal to "Audio" as one request, with the program
        checked, copied and measured here; an invalid program tree is refused. */
    void appendAndSelectProgram (juce::ValueTree program);
    /** Appends the prepared program after the last one and switches to it through the
        program-change fade. The index is taken here, on the "Audio" thread, so requests
        made in a row land in their order and the last one ends up selected. */
    void appendAndSelectProgramInternal (std::shared_ptr<PluginState::PreparedProgram> program);
    /** Starts MIDI learn of parameter over min..max: at once on the "Audio" thread,
        otherwise at the next block. */
    void learnMidiControl (int parameter, float min, float max);

    /** How long the host may run no block before requests are run without it, in ms. */
    static constexpr int kIdleRequestMilliseconds = 500;
    /** When no block has started for idleMilliseconds (a stopped host, a bypassed or not
        yet started processor), runs every request waiting on "Audio" on the calling thread,
        shut out from blocks as a block is, finishes a program switch they started, and
        returns true; otherwise returns false. The audio thread stays the owner of "Audio".
        For the message thread. */
    bool runRequestsIfIdle (int idleMilliseconds = kIdleRequestMilliseconds);
    /** How many times "Audio" has been drained so far, by blocks or by runRequestsIfIdle:
        two more than at a request's posting means the request has run. */
    juce::uint64 getNumRequestDrains() const noexcept
    {
        return requestDrains.load();
    }

    //==============================================================================
    /** The converter a control of this parameter snaps its values with. */
    std::shared_ptr<ParamConvert> getParamConvert (int index) const;

    /** The host's sample rate, 0 until the host has set one. */
    float getSampleRate() const override;
    /** The value of parameter index, read under its lock; 0 outside 0..121. */
    float getParameter (int index) const override;
    /** The processor listens to every parameter while it is prepared: a value the host
        does not know yet is announced to it. */
    void parameterChanged (int index, float value) override;

    void hostGestureBegan (int index) override;
    void hostGestureEnded (int index) override;

    /** The MIDI-learn state. */
    MidiProcessor& getMidiProcessor() noexcept
    {
        return midiProcessor;
    }

    /** The host tempo the voice was given last. */
    double getTempo() const noexcept
    {
        return tempo;
    }

    //==============================================================================
    VelmoraSynthesizer synthesizer;
    /** The host's display name of every host parameter. */
    const char* parameterNames[kNumHostParameters];
    /** The value each control resets to (0 for the placeholders). */
    float controlDefaults[kNumHostParameters];
    /** The host tempo in beats per minute, within 10..1000 after the first block. */
    double tempo = kDefaultTempo;
    vf::ManualCallQueue audioQueue;
    vf::GuiCallQueue guiQueue;
    vf::ThreadWithCallQueue workerQueue;
    MidiProcessor midiProcessor;
    AutomationManager automationManager;
    PluginProcessorState state;
    /** The settings folder with a trailing separator, or empty when there is none. */
    juce::String userDataFolder;

private:
    bool isValidParameterIndex (int index) const noexcept
    {
        return index >= 0 && index < state.getNumParameters();
    }

    void readDefaultBank();
    void registerListeners();
    void unregisterListeners();
    void followHostTempo();
    /** Runs a program switch in progress to its end on silent samples, for requests run while
        the host runs no blocks, shut out from blocks. */
    void finishProgramSwitchWithoutBlocks();
    void startBlock (int numSamples);
    /** Renders the block and applies the program-change fade to it, part by part during a switch. */
    void renderAndFade (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midiMessages);
    juce::AudioBuffer<float>& scratchFor (int numSamples);
    void holdMidiForNextBlock (const juce::MidiBuffer& midi, bool withNoteOns);
    const juce::MidiBuffer& withHeldMidi (const juce::MidiBuffer& midi);
    void endNotesWithoutRendering (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);
    bool mustForwardToMessageThread() const;
    void tellHostGestureBegan (int index);
    void tellHostGestureEnded (int index);
    void tellHostValue (int index, float value);
    void tellHostChangedValues();
    void rememberValuesKnownToHost();

    /** Brings a state that is about to be applied into shape: false (leave the state alone)
        when it is not a valid state (its programs judged by isValidProgram) or holds no
        program, else its current program index is clamped into the bank. */
    static bool prepareStateToApply (juce::ValueTree& newState, const std::function<bool (const juce::ValueTree&)>& isValidProgram = PluginState::isValidProgramTree);

    // Nodes the "Worker" queue's pool starts with: more than the trees a few requests in a
    // row let go of on the audio thread before "Worker" frees them.
    static constexpr int kWorkerCallsPooledAtStart = 32;

    // prepareToPlay may come again without releaseResources; the listeners are registered once.
    bool listenersRegistered = false;
    // Set while an announcement of changed values waits on "GuiCallQueue".
    std::atomic<bool> announcementPending{ false };
    // The value of each host parameter as the host knows it: the last one it set or was sent.
    std::atomic<float> valuesKnownToHost[kNumHostParameters];
    // Set for each parameter that changed to a value the host did not know, until announced.
    std::atomic<bool> changedForHost[kNumHostParameters];

    // Held by every block and by requests run while the host runs none. The audio thread
    // only tries it: a block that finds it taken plays silence rather than wait.
    std::mutex blockExclusion;
    std::atomic<juce::uint32> lastBlockStartMillis{ juce::Time::getMillisecondCounter() };
    std::atomic<juce::uint64> requestDrains{ 0 };

    // The least room made for blocks rendered aside, in samples, whatever block size the
    // host names, and for their MIDI, in bytes (about 1,500 three-byte events).
    static constexpr int kMinScratchSamples = 4096;
    static constexpr int kHeldMidiBytes = 16384;
    // Blocks the host's buffer cannot take (fewer than two channels) render here, so that
    // the voice hears their MIDI and goes on as in any block; sized in prepareToPlay.
    juce::AudioBuffer<float> scratchBuffer;
    // Events of blocks that could not reach the synthesiser (shut out while requests ran),
    // handed to the next block ahead of its own; the merged MIDI of that block; a bypassed
    // block's events that end notes. Room for all three is made in prepareToPlay.
    juce::MidiBuffer heldMidi, mergedMidi, noteEndingMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraAudioProcessor)
};

}
