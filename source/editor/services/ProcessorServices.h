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
    audio block, or, while the host runs no blocks, once it has run none for a while, on
    the message thread; reads return at once. The window talks to a real processor through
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
    /** Tells the host's listeners a value of the edit gesture on index. It travels through
        the "Audio" queue behind the gesture's begin, so the host hears the begin, the values
        and the end in that order. No parameter object changes. */
    virtual void sendGestureValue (int index, float value) = 0;

    /** Opens an edit gesture on index through the automation-gesture manager; reaches the
        host when the next block drains the "Audio" queue. */
    virtual void beginParameterChangeGesture (int index) = 0;

    /** Closes an edit gesture on index, likewise through the "Audio" queue. */
    virtual void endParameterChangeGesture (int index) = 0;

    /** The processor-side controller map (on the "Audio" queue). */
    virtual MidiControl& getMidiControl() = 0;

    //==============================================================================
    // Program-list requests. Every tree handed over is a deep copy the caller made and no
    // longer touches, so no tree of the editor's copy is ever shared with the processor.

    /** Replaces the whole state (bank, current program, instance parameters); posted. */
    virtual void setState (juce::ValueTree state) = 0;

    /** Makes bank the bank (program 0 selected), or appends its programs; posted. */
    virtual void loadBank (juce::ValueTree bank, bool append) = 0;

    /** One request that appends program after the last one and selects it, the index taken
        on the "Audio" thread, so two quick requests give two programs in order. */
    virtual void appendAndSelectProgram (juce::ValueTree program) = 0;

    /** Inserts program at index (index = number of programs appends); posted. */
    virtual void addProgram (int index, juce::ValueTree program) = 0;

    /** Removes program unless it is the last one, then selects nextProgram when the current
        one was at or after it (numbered as before the removal); posted. */
    virtual void removeProgram (int program, int nextProgram) = 0;

    /** Replaces program by tree in place; posted. */
    virtual void setProgramTree (int program, juce::ValueTree tree) = 0;

    /** Sets one metadata text ("name", "category", "author", "url", "info") of program. */
    virtual void setProgramMetadata (int program, juce::String key, juce::String value) = 0;

    /** Switches to program with the click-free program-change fade. */
    virtual void setTargetProgram (int program) = 0;

    /** A consistent deep copy of the processor's whole state as it stood at one moment. */
    virtual juce::ValueTree getStateCopy() = 0;

    /** Tells the host value for index inside a gesture of its own: begin, value and end
        travel through "Audio" in that order, so a host recording automation takes the value
        as one edit. */
    virtual void sendValueInGesture (int index, float value) = 0;

    /** When the host has run no block for a while, runs the requests waiting on "Audio"
        here, shut out from blocks; does nothing while blocks run. */
    virtual void runRequestsIfAudioIdle() = 0;

    /** The window posts a request to "Audio" by a road of its own within this message (a
        control writing its parameter object): like every request made through these
        services, it then runs even while the host runs no blocks. */
    virtual void requestPosted() = 0;

    /** How many times the requests waiting on "Audio" have been run so far. */
    virtual juce::uint64 getNumRequestDrains() const = 0;
};

}
