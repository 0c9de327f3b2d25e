#pragma once

#include "core/display/ParamConvert.h"
#include "core/parameters/Parameter.h"
#include "core/state/MidiControl.h"
#include "core/state/PluginState.h"
#include "core/threads/CallQueue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace Halvorn
{
/** What the MIDI-learn menu asks of the processor: learning, and changes to the
    processor-side controller map, each taken to the map's own queue. */
class MidiLearnTarget
{
public:
    virtual ~MidiLearnTarget() = default;

    /** Starts MIDI learn for parameter; a learnt source maps its range onto min..max. */
    virtual void learnMidiControl (int parameter, float min, float max) = 0;

    /** Sets the min of an existing assignment on the controller map's own queue. */
    virtual void updateMidiControlMin (int source, int parameter, float min) = 0;

    /** Sets the max of an existing assignment on the controller map's own queue. */
    virtual void updateMidiControlMax (int source, int parameter, float max) = 0;

    /** Forgets the assignment of source to parameter. */
    virtual void removeMidiControl (int source, int parameter) = 0;
};

/** What the editor and the program browser use of the processor, in one place.

    Every call is made on the message thread. Requests that change the sound or the
    program list are handed to the processor's "Audio" queue and take effect at the next
    audio block; reads return at once. The window talks to a real processor through
    ProcessorServicesForVelmora; tests may give the menus a recording stand-in. */
class ProcessorServices : public MidiLearnTarget
{
public:
    /** The processor as the framework sees it: the owner of the editor. */
    virtual juce::AudioProcessor& getAudioProcessor() = 0;

    /** The processor-side state, bound to the "Audio" queue. Only listeners and consistent
        copies may be taken from the message thread; its tree is never read directly. */
    virtual PluginState& getProcessorState() = 0;

    /** The parameter object of index 0..121; nullptr for any other index. */
    virtual Parameter* getParameterObject (int index) = 0;

    /** The value the control of index resets to (the "Init" values, 0.5 for the master
        level); 0 for an index without a control. */
    virtual float getControlDefault (int index) const = 0;

    /** The settings folder with a trailing separator, or empty when it is unavailable. */
    virtual juce::String getUserDataFolder() const = 0;

    /** The sample rate the processor runs at. */
    virtual float getSampleRate() const = 0;

    /** A new quantiser for the controls of index. */
    virtual std::shared_ptr<ParamConvert> getParamConvert (int index) = 0;

    /** The host's display name of parameter index ("Osc: DETUNE"). */
    virtual juce::String getParameterName (int index) = 0;

    /** The host's program name: the product name whatever the index. */
    virtual juce::String getProgramName (int index) = 0;

    //==============================================================================
    /** Tells the host's listeners a new value at once, on the calling thread; an index
        outside the host parameters does nothing. No parameter object changes. */
    virtual void sendParamChangeMessageToListeners (int index, float value) = 0;

    /** Opens an edit gesture on index through the automation-gesture manager; reaches the
        host when the next block drains the "Audio" queue. */
    virtual void beginParameterChangeGesture (int index) = 0;

    /** Closes an edit gesture on index, likewise through the "Audio" queue. */
    virtual void endParameterChangeGesture (int index) = 0;

    /** The processor-side controller map (on the "Audio" queue). */
    virtual MidiControl& getMidiControl() = 0;

    //==============================================================================
    /** Posts the replacement of the whole state (bank, current program, instance
        parameters) to "Audio"; the tree is a copy nobody else holds. */
    virtual void setState (juce::ValueTree state) = 0;

    /** Posts the bank to "Audio": appended to the programs when append is set, otherwise it
        replaces them and program 0 is selected. */
    virtual void loadBank (juce::ValueTree bank, bool append) = 0;

    /** Posts one request that appends program and selects it, its index taken on "Audio". */
    virtual void appendAndSelectProgram (juce::ValueTree program) = 0;

    /** Asks for the click-free switch to program, through "Audio". */
    virtual void setTargetProgram (int program) = 0;

    /** Tells the host value for index inside a gesture of its own: begin, value and end
        travel through "Audio" in that order, so a host recording automation takes the value
        as one edit. */
    virtual void sendValueInGesture (int index, float value) = 0;

    /** When the host has run no block for a while, runs the requests waiting on "Audio"
        here, shut out from blocks; does nothing while blocks run. */
    virtual void runRequestsIfAudioIdle() = 0;

    /** How many times the requests waiting on "Audio" have been run so far. */
    virtual juce::uint64 getNumRequestDrains() const = 0;
};

}
