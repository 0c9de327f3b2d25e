/*
 * Lets editor code written against ProcessorServices work on one VelmoraAudioProcessor without
 * knowing that class. The window's delegating constructor makes the object, and parts such as
 * BusyPhase and EditorPresetFileHost then call it through the base class. Controls are addressed
 * by parameter index, and programs and banks travel as juce::ValueTree. The object keeps a
 * reference to the processor, not ownership, and a runner for requests that the audio thread does
 * not collect.
 */
#pragma once

#include "editor/services/IdleRequestRunner.h"
#include "editor/services/ProcessorServices.h"

namespace Halvorn
{
class VelmoraAudioProcessor;

/** The editor's services over the plug-in's own processor. Every request it posts to
    "Audio" also runs while the host runs no blocks. */
class ProcessorServicesForVelmora : public ProcessorServices
{
public:
    /** Services of processor, which outlives them (the host deletes the editor first). */
    explicit ProcessorServicesForVelmora (VelmoraAudioProcessor& processor);

    juce::AudioProcessor& getAudioProcessor() override;
    PluginState& getProcessorState() override;
    Parameter* getParameterObject (int index) override;
    float getControlDefault (int index) const override;
    juce::String getUserDataFolder() const override;
    float getSampleRate() const override;
    std::shared_ptr<ParamConvert> getParamConvert (int index) override;
    juce::String getParameterName (int index) override;
    juce::String getProgramName (int index) override;

    void sendGestureValue (int index, float value) override;
    void beginParameterChangeGesture (int index) override;
    void endParameterChangeGesture (int index) override;

    void learnMidiControl (int parameter, float min, float max) override;
    MidiControl& getMidiControl() override;
    void updateMidiControlMin (int source, int parameter, float min) override;
    void updateMidiControlMax (int source, int parameter, float max) override;
    void removeMidiControl (int source, int parameter) override;

    void setState (juce::ValueTree state) override;
    void loadBank (juce::ValueTree bank, bool append) override;
    void appendAndSelectProgram (juce::ValueTree program) override;
    void addProgram (int index, juce::ValueTree program) override;
    void removeProgram (int program, int nextProgram) override;
    void setProgramTree (int program, juce::ValueTree tree) override;
    void setProgramMetadata (int program, juce::String key, juce::String value) override;
    void setTargetProgram (int program) override;
    juce::ValueTree getStateCopy() override;
    void sendValueInGesture (int index, float value) override;
    /* BusyPhase calls this from its timer once its wait of 500 ms has passed, and again at each
       later tick until the drain count shows that the request ran. */
    void runRequestsIfAudioIdle() override;
    /* BusyPhase compares two readings of this count: if its first tick reads 7, it takes the
       request as run once the count is 9 or more. */
    juce::uint64 getNumRequestDrains() const override;
    void requestPosted() override;

private:
    VelmoraAudioProcessor& processor;
    /* Initialised from the member processor, so it has to stay declared after it: members are
       built in order of declaration, and the reference must be bound before it is used here. */
    IdleRequestRunner idleRequests{ processor };
};

}
