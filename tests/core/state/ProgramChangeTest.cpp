#include "AllocationCounter.h"
#include "core/threads/ManualCallQueue.h"
#include "core/state/PluginProcessorState.h"
#include "core/state/StateTreeIds.h"
#include "core/presets/VelmoraPresetProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
namespace ids = Halvorn::StateTreeIds;
using Halvorn::PluginProcessorState;

// Timeline of one switch from rest at 44.1 kHz.
constexpr int lastFadeOutSample = 661;                     // the first sample whose gain reaches 0
constexpr int firstSilentSample = lastFadeOutSample + 1;   // 662
// The 121 values are loaded ten samples apart, from sample 661 to 661 + 10 * 120 = 1861, and one
// more silent sample follows. That makes 1201 samples after 661.
constexpr int lastSilentSample = lastFadeOutSample + 1201; // 1862
// The fade-in counts from sample 1862 and reaches full gain at the first whole step beyond 661.5,
// which is 662: 1862 + 662 = 2524.
constexpr int firstUntouchedSample = 2524;                 // the fade-in is over
constexpr float samplesPerFade = 661.5f;                   // 15 ms at 44.1 kHz
constexpr int numProgramParameters = 121;
// Programs own the indices 0 to 120, so this is the first parameter that belongs to the instance
// and that a program switch has to leave alone.
constexpr int masterLevel = 121;

/** Stands where the voice will be: registered on "Audio" like the processor registers the
    voice, it notes when it hears each announcement and each parameter change. */
struct VoiceStandIn : public Halvorn::ProgramChangeListener,
                      public Halvorn::ParameterListener
{
    struct Heard
    {
        int what; // program for an announcement, parameter index for a change
        float value;
        // The clock moves on only after a block is processed, so this is the first sample of the
        // block in which the call came. With blocks of one sample it is exact.
        long atSample;
    };

    void currentProgramChanged (int program) override
    {
        announcements.push_back ({ program, 0.0f, *clock });
    }

    void parameterChanged (int index, float value) override
    {
        changes.push_back ({ index, value, *clock });
    }

    std::vector<int> announcedPrograms() const
    {
        std::vector<int> programs;

        for (const auto& a : announcements)
            programs.push_back (a.what);

        return programs;
    }

    int changesOf (int index) const
    {
        return (int) std::count_if (changes.begin(), changes.end(), [index] (const Heard& h)
                                    { return h.what == index; });
    }

    // Points to the fixture's sample counter. The callbacks read through it, so it has to be set
    // before the voice is registered anywhere.
    const long* clock = nullptr;
    std::vector<Heard> announcements, changes;
};

/** The processor-side state on an "Audio" queue the test thread drives like the audio
    thread: drain, render (a constant 1.0 here), then the fade step. */
struct ProgramChangeOnAudio : public ::testing::Test
{
    ProgramChangeOnAudio()
    {
        audio.synchronize();
        voice.clock = &samplesRendered;

        // The voice listens to the instance parameters as well, so a test can show that a switch
        // did not touch them.
        for (int i = 0; i < state.getNumParameters(); ++i)
            state.getParameterObject (i)->addListener (&voice, audio);

        manager().addListener (&voice, audio);
        // Drops anything the registrations reported, so that the lists hold only what the test
        // itself causes.
        voice.announcements.clear();
        voice.changes.clear();
    }

    // The voice is declared after the state and is destroyed before it. Without this the state
    // would be left with pointers to a dead listener.
    ~ProgramChangeOnAudio() override
    {
        for (int i = 0; i < state.getNumParameters(); ++i)
            state.getParameterObject (i)->removeListener (&voice);

        manager().removeListener (&voice);
    }

    Halvorn::ProgramChangeManager& manager()
    {
        return state.getProgramChangeManager();
    }

    /** Runs blocks until numSamples samples are rendered; returns channel 0 of each. */
    std::vector<float> render (int numSamples, int blockSize)
    {
        std::vector<float> output;
        juce::AudioBuffer<float> buffer (2, blockSize);

        while ((int) output.size() < numSamples)
        {
            // The last block is cut to fit: 3000 samples in blocks of 64 are 46 full blocks and
            // one of 56.
            const int n = std::min (blockSize, numSamples - (int) output.size());
            audio.synchronize();
            renderOneBlock (buffer, n);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        }

        // Values loaded in the last block are still queued for the voice. This extra drain
        // delivers them, so tests can look at the lists right after render().
        audio.synchronize();
        return output;
    }

    void renderOneBlock (juce::AudioBuffer<float>& buffer, int n)
    {
        // The last argument lets the buffer keep its memory when a block is no longer than the
        // ones before, so resizing adds nothing to the allocation count.
        buffer.setSize (2, n, false, false, true);

        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, n);

        manager().process (buffer);
        // Both channels went in alike, so equal bytes show that they got the same gain at every
        // sample.
        EXPECT_EQ (0, std::memcmp (buffer.getReadPointer (0), buffer.getReadPointer (1), sizeof (float) * (size_t) n));
        samplesRendered += n;
    }

    float storedValue (int program, int k) const
    {
        return state.getProgramParameterValue (program, k);
    }

    void expectParametersHoldProgram (int program)
    {
        for (int k = 0; k < numProgramParameters; ++k)
            EXPECT_EQ (state.getParameterObject (k)->getValue(), storedValue (program, k)) << "parameter " << k;
    }

    /** The current state's bytes with program `program` current, its values all set to
        programValue, and the master level set to masterValue. */
    juce::MemoryBlock restoredStateSelecting (int program, double programValue, double masterValue)
    {
        auto tree = state.copyState();
        tree.setProperty (ids::currentProgramIndex, program, nullptr);

        // Each loop variable is a handle on a node of the copied tree, so setting the property
        // changes that tree and not the state.
        for (auto parameter : tree.getChildWithName (ids::presets).getChild (program).getChildWithName (ids::parameters))
            parameter.setProperty (ids::value, programValue, nullptr);

        // The state's own parameters node holds only instance parameters, so its child 0 is
        // parameter 121, the master level.
        tree.getChildWithName (ids::parameters).getChild (0).setProperty (ids::value, masterValue, nullptr);
        juce::MemoryOutputStream stream;
        tree.writeToStream (stream);
        return stream.getMemoryBlock();
    }

    // The state's constructor takes the provider and the queue, so both are declared before it and
    // outlive it.
    Halvorn::VelmoraPresetProvider provider;
    vf::ManualCallQueue audio{ "Audio" };
    PluginProcessorState state{ provider, audio };
    long samplesRendered = 0;
    VoiceStandIn voice;
};

// Takes the block length as its parameter, since a switch must follow the same timeline however
// the host cuts the samples into blocks.
struct ProgramChangeBlockSize : public ProgramChangeOnAudio,
                                public ::testing::WithParamInterface<int>
{
};

struct ProgramChangeSampleRate : public ProgramChangeOnAudio,
                                 public ::testing::WithParamInterface<float>
{
};

/** Counts what the state tells its listeners on another queue. */
struct StateWatcher : public Halvorn::PluginState::Listener
{
    void currentProgramChanged (int) override
    {
        ++heard;
    }
    void stateChanged (juce::ValueTree) override
    {
        ++heard;
    }
    void programChanged (int, juce::ValueTree) override
    {
        ++heard;
    }
    void programMetadataChanged (int, juce::String, juce::String) override
    {
        ++heard;
    }

    int heard = 0;
};

/** Adds an entry to a program's controller map, creating the controller when needed. */
void addControllerEntry (juce::ValueTree program, int source, int parameter)
{
    auto controllers = program.getChildWithName (ids::midi).getChildWithName (ids::controllers);
    auto controller = controllers.getChildWithProperty (ids::tag, source);

    // Entries of one source share a node: parameters 3, 17 and 40 for source 1 become three
    // entries under one controller.
    if (! controller.isValid())
    {
        controller = juce::ValueTree (ids::controller, { { ids::tag, source } });
        controllers.appendChild (controller, nullptr);
    }

    controller.appendChild (juce::ValueTree (ids::entry, { { ids::tag, parameter }, { ids::min, 0.0 }, { ids::max, 1.0 } }), nullptr);
}
}

TEST_P (ProgramChangeBlockSize, ProgramChange_FadesToSilenceLoadsAndFadesBackIn)
{
    const int blockSize = GetParam();
    const float masterBefore = state.getParameterObject (masterLevel)->getValue();

    manager().setTargetProgram (5);
    const auto output = render (3000, blockSize);

    // The gain is the square of a straight line that falls over 661.5 samples. At sample 330 the
    // line is at about 0.501, so the gain is about 0.251.
    for (int s = 0; s <= lastFadeOutSample; ++s)
    {
        const float line = 1.0f - (float) s / samplesPerFade;
        ASSERT_NEAR (output[(size_t) s], line * line, 1.0e-4f) << "fade-out sample " << s;
    }

    // The line has half a step left here, 0.5 / 661.5, and its square is about 5.7e-7. That is why
    // exact zeros are expected only from the next sample on.
    EXPECT_GT (output[lastFadeOutSample], 0.0f);

    for (int s = firstSilentSample; s <= lastSilentSample; ++s)
        ASSERT_EQ (output[(size_t) s], 0.0f) << "silent sample " << s;

    // m counts from the last silent sample, so the first audible gain is (1 / 661.5) squared,
    // about 2.3e-6.
    for (int m = 1; lastSilentSample + m < firstUntouchedSample; ++m)
    {
        const float line = (float) m / samplesPerFade;
        ASSERT_NEAR (output[(size_t) (lastSilentSample + m)], line * line, 1.0e-4f) << "fade-in sample " << m;
    }

    // Exactly 1.0 and not nearly so: once the fade is over the samples must pass unscaled.
    for (size_t s = firstUntouchedSample; s < output.size(); ++s)
        ASSERT_EQ (output[s], 1.0f) << "sample " << s;

    // Announced in the block holding the first silent gain, before any value was loaded.
    ASSERT_EQ (voice.announcedPrograms(), std::vector<int>{ 5 });
    // The integer division rounds down to the start of the block holding sample 661: 661 for
    // blocks of 1, 640 for blocks of 64 and 512 for blocks of 512.
    EXPECT_EQ (voice.announcements[0].atSample, lastFadeOutSample / blockSize * blockSize);
    EXPECT_EQ (state.getCurrentProgramIndex(), 5);
    EXPECT_FALSE (manager().isFading());

    expectParametersHoldProgram (5);
    EXPECT_EQ (voice.changesOf (masterLevel), 0);
    EXPECT_EQ (state.getParameterObject (masterLevel)->getValue(), masterBefore);
}

INSTANTIATE_TEST_SUITE_P (Blocks, ProgramChangeBlockSize, ::testing::Values (1, 64, 512));

TEST_P (ProgramChangeSampleRate, ProgramChange_FadesOver15MillisecondsAndStaysSilentFor1201Samples)
{
    const float rate = GetParam();
    // 15 ms are 661.5 samples at 44.1 kHz, 720 at 48 kHz and 1440 at 96 kHz.
    const float samplesPerRateFade = rate * 0.015f;
    manager().setSampleRate (rate);

    manager().setTargetProgram (5);
    // Four fade lengths and the silence leave room for both fades and a good stretch of untouched
    // samples after them. Blocks of one sample make the voice's stamps exact.
    const auto output = render ((int) (4.0f * samplesPerRateFade) + 1201, 1);

    // Announced at the first sample whose gain reaches 0, about 15 ms in.
    ASSERT_EQ (voice.announcedPrograms(), std::vector<int>{ 5 });
    const long silentFrom = voice.announcements[0].atSample;
    // One sample of tolerance allows for rounding in the fade. The checks below therefore count
    // from the announcement that was heard and not from a computed sample.
    EXPECT_NEAR ((float) silentFrom, samplesPerRateFade - 1.0f, 1.0f);

    for (long s = 0; s < silentFrom; ++s)
    {
        const float line = 1.0f - (float) s / samplesPerRateFade;
        ASSERT_NEAR (output[(size_t) s], line * line, 1.0e-4f) << "fade-out sample " << s;
    }

    // Loading is paced in samples and not in time, so the silence is 1201 samples long at every
    // rate while the fades grow with it.
    for (long s = silentFrom + 1; s <= silentFrom + 1201; ++s)
        ASSERT_EQ (output[(size_t) s], 0.0f) << "silent sample " << s;

    const long fadeInEnd = silentFrom + 1201 + (long) std::ceil (samplesPerRateFade);

    for (long m = 1; silentFrom + 1201 + m < fadeInEnd; ++m)
    {
        const float line = (float) m / samplesPerRateFade;
        ASSERT_NEAR (output[(size_t) (silentFrom + 1201 + m)], line * line, 1.0e-4f) << "fade-in sample " << m;
    }

    // Starts one sample after fadeInEnd, because rounding may put that sample on either side of
    // the end of the fade.
    for (size_t s = (size_t) fadeInEnd + 1; s < output.size(); ++s)
        ASSERT_EQ (output[s], 1.0f) << "sample " << s;

    ASSERT_EQ ((int) voice.changes.size(), numProgramParameters);
    // The last value is loaded 10 * 120 = 1200 samples after the first and heard at the next
    // drain, one sample later.
    EXPECT_EQ (voice.changes.back().atSample, silentFrom + 10 * (numProgramParameters - 1) + 1);
    expectParametersHoldProgram (5);
}

INSTANTIATE_TEST_SUITE_P (Rates, ProgramChangeSampleRate, ::testing::Values (44100.0f, 48000.0f, 96000.0f));

TEST_F (ProgramChangeOnAudio, ProgramChange_LoadsOneParameterEveryTenSilentSamples)
{
    manager().setTargetProgram (5);
    render (3000, 1);

    ASSERT_EQ ((int) voice.changes.size(), numProgramParameters);

    // Loaded at sample 661 + 10 k; the voice hears it at the next block's drain.
    for (int k = 0; k < numProgramParameters; ++k)
    {
        EXPECT_EQ (voice.changes[(size_t) k].what, k);
        // Value 0 is loaded at 661 and heard at 662; value 120 is loaded at 1861 and heard at
        // 1862.
        EXPECT_EQ (voice.changes[(size_t) k].atSample, lastFadeOutSample + 10 * k + 1);
    }
}

TEST_F (ProgramChangeOnAudio, TwoTargetsBeforeTheNextBlock_OnlyTheLatestIsAnnouncedAndLoaded)
{
    std::thread editor ([this]
                        {
                            manager().setTargetProgram (5);
                            manager().setTargetProgram (7); });
    // Both calls are finished before the first block, so the manager can only start with the later
    // target. Program 5 must leave no trace, not even an announcement.
    editor.join();
    render (3000, 64);

    EXPECT_EQ (voice.announcedPrograms(), std::vector<int>{ 7 });
    EXPECT_EQ (state.getCurrentProgramIndex(), 7);
    expectParametersHoldProgram (7);
}

TEST_F (ProgramChangeOnAudio, TargetDuringTheLoad_AnnouncedAtNextSampleAndEveryValueLoadedAgain)
{
    manager().setTargetProgram (5);
    // Stops in the middle of the load. Values 0 to 53 are in, the last of them at sample 661 + 530
    // = 1191.
    render (1200, 1);
    voice.changes.clear();

    manager().setTargetProgram (9);
    const auto output = render (3000, 1);

    ASSERT_EQ (voice.announcedPrograms(), (std::vector<int>{ 5, 9 }));
    // The output is silent already, so there is no second fade-out and the new target is announced
    // at the very next sample.
    EXPECT_EQ (voice.announcements[1].atSample, 1200);
    // The list was cleared after the first part, so 121 changes mean that the load began again at
    // parameter 0 and did not go on from 54.
    EXPECT_EQ ((int) voice.changes.size(), numProgramParameters);
    EXPECT_EQ (output[0], 0.0f);
    EXPECT_EQ (state.getCurrentProgramIndex(), 9);
    expectParametersHoldProgram (9);
}

TEST_F (ProgramChangeOnAudio, TargetTheCurrentProgram_FullSwitchWithoutMovingTheIndex)
{
    // Program 0 is the one selected at the start. The switch still fades, announces and loads all
    // 121 values, so asking for the current program again restores its stored values.
    manager().setTargetProgram (0);
    const auto output = render (3000, 256);

    EXPECT_EQ (output[firstSilentSample], 0.0f);
    EXPECT_EQ (voice.announcedPrograms(), std::vector<int>{ 0 });
    EXPECT_EQ ((int) voice.changes.size(), numProgramParameters);
    EXPECT_EQ (state.getCurrentProgramIndex(), 0);
}

TEST_F (ProgramChangeOnAudio, StateRestoredOnTheAudioThreadMidFade_StopsTheSwitchAndAppliesAtOnce)
{
    manager().setTargetProgram (5);
    // The fade-out is under way, with the gain down to about 0.30, but sample 661 with its
    // announcement is not reached.
    render (300, 100);

    const auto chunk = restoredStateSelecting (3, 0.25, 0.9);
    // The test thread drives the "Audio" queue, so the restored state is applied inside this call.
    // The checks below run before any further drain or block.
    state.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_FALSE (manager().isFading());
    EXPECT_EQ (state.getCurrentProgramIndex(), 3);
    EXPECT_EQ (state.getParameterObject (0)->getValue(), 0.25f);
    EXPECT_EQ (state.getParameterObject (masterLevel)->getValue(), 0.9f);

    const auto output = render (3000, 100);
    EXPECT_TRUE (std::all_of (output.begin(), output.end(), [] (float x)
                              { return x == 1.0f; }))
        << "after a direct selection the blocks pass untouched";
    // The fade ended before program 5 could be announced, and program 3 was selected directly,
    // which makes no announcement.
    EXPECT_TRUE (voice.announcements.empty());
    expectParametersHoldProgram (3);
}

TEST_F (ProgramChangeOnAudio, StateRestoredFromTheHostInTheAnnouncementsDrain_KeepsStateAndValuesInAgreement)
{
    manager().setTargetProgram (5);
    // Leaves the switch 61 samples short of its announcement, so that the next block of 100
    // contains it.
    render (600, 100);

    // Posted after this block's drain, so it runs inside the announcement's drain.
    juce::AudioBuffer<float> buffer (2, 100);
    audio.synchronize();
    const auto chunk = restoredStateSelecting (3, 0.25, 0.9);
    // From another thread the restore only waits in the queue. That queue was drained just before,
    // so the next drain to find it is the one process() makes for its announcement.
    std::thread host ([&]
                      { state.setStateInformation (chunk.getData(), (int) chunk.getSize()); });
    host.join();
    renderOneBlock (buffer, 100);
    render (3000, 100);

    // The restored state wins although the switch to 5 was already at its turning point. The
    // manager's target has to move to 3 as well, or it would go on loading values of program 5
    // over the restored ones.
    EXPECT_EQ (state.getCurrentProgramIndex(), 3);
    EXPECT_EQ (manager().getTargetProgram(), 3);
    EXPECT_FALSE (manager().isFading());
    expectParametersHoldProgram (3);
    EXPECT_EQ (state.getParameterObject (0)->getValue(), 0.25f);
    EXPECT_EQ (state.getParameterObject (masterLevel)->getValue(), 0.9f);
}

TEST_F (ProgramChangeOnAudio, UnreadableOrInvalidChunks_ChangeNothing)
{
    const auto before = state.copyState();
    // The fixed seed makes the noise the same on every run.
    juce::Random random (42);
    juce::MemoryBlock noise (4096);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    juce::MemoryOutputStream notAState;
    // A tree that can be read but is a bank and not a state, so it gets past the reading and has
    // to be stopped by the check of its content.
    juce::ValueTree (ids::presets).writeToStream (notAState);

    for (const auto& block : { noise, notAState.getMemoryBlock(), juce::MemoryBlock() })
    {
        state.setStateInformation (block.getData(), (int) block.getSize());
        audio.synchronize();
        EXPECT_TRUE (state.copyState().isEquivalentTo (before));
    }

    EXPECT_TRUE (voice.changes.empty());
}

TEST_F (ProgramChangeOnAudio, RemovingPrograms_StopsAtTheLastOne)
{
    juce::ValueTree bank (ids::presets);
    bank.appendChild (PluginProcessorState::createPreset (provider.getPreset (1)), nullptr);
    bank.appendChild (PluginProcessorState::createPreset (provider.getPreset (2)), nullptr);
    state.setBankTree (bank);

    vf::ManualCallQueue gui ("Gui");
    StateWatcher watcher;
    state.addListener (&watcher, gui);
    // Delivers the report that registration makes, which counts as one event.
    gui.synchronize();

    state.removeProgramTree (0, 0);
    audio.synchronize();
    gui.synchronize();
    // More than 1, because registration already accounts for one; the removal has to add at least
    // one of its own.
    EXPECT_GT (watcher.heard, 1) << "the first removal is told";

    watcher.heard = 0;
    // Only one program is left, and a bank is never emptied: the call changes nothing and tells
    // nobody.
    state.removeProgramTree (0, 0);
    audio.synchronize();
    gui.synchronize();
    EXPECT_EQ (watcher.heard, 0) << "the refused one is not";

    EXPECT_EQ (state.getNumPrograms(), 1);
    // The second preset moved from index 1 to 0 with the first removal and has to be the one that
    // stays.
    EXPECT_EQ (state.getProgramMetadata (0, "name"), provider.getPreset (2).getName());
    // The watcher and its queue are local and go before the state does, so the watcher has to be
    // taken off the list here.
    state.removeListener (&watcher);
}

TEST_F (ProgramChangeOnAudio, ShortProgramSelectedDirectly_MissingValuesLoadAsZero)
{
    auto shortProgram = PluginProcessorState::createPreset (provider.getDefaultPreset());
    auto parameters = shortProgram.getChildWithName (ids::parameters);

    // Removing child 100 again and again cuts the tail off, so positions 0 to 99 keep their values
    // and 100 to 120 are missing.
    while (parameters.getNumChildren() > 100)
        parameters.removeChild (100, nullptr);

    state.setProgramTree (4, shortProgram);
    // A direct selection loads all values within the call, with no fade and no block. A missing
    // value becomes 0 instead of keeping what the previous program left there.
    state.setCurrentProgramIndex (4);

    for (int k = 0; k < numProgramParameters; ++k)
        EXPECT_EQ (state.getParameterObject (k)->getValue(), k < 100 ? provider.getDefaultPreset().getParameterValue (k) : 0.0f) << k;

    EXPECT_EQ (manager().getTargetProgram(), 4);
}

TEST_F (ProgramChangeOnAudio, TargetArrivingInTheAnnouncementsDrain_IsAnnouncedAndLoadedInstead)
{
    manager().setTargetProgram (5);
    render (600, 100);

    juce::AudioBuffer<float> buffer (2, 100);
    audio.synchronize();
    // Sent after this block's drain, so the new target is found only while program 5 is being
    // announced.
    std::thread editor ([this]
                        { manager().setTargetProgram (7); });
    editor.join();
    renderOneBlock (buffer, 100);
    render (3000, 100);

    // The announcement of 5 had already begun, so the voice hears both, but only the values of 7
    // may remain at the end.
    EXPECT_EQ (voice.announcedPrograms(), (std::vector<int>{ 5, 7 }));
    EXPECT_EQ (state.getCurrentProgramIndex(), 7);
    expectParametersHoldProgram (7);
}

TEST_F (ProgramChangeOnAudio, ShortProgramOnTheFadedRoad_MissingValuesLoadAsZeroOnTheSameTimeline)
{
    auto shortProgram = PluginProcessorState::createPreset (provider.getDefaultPreset());
    auto parameters = shortProgram.getChildWithName (ids::parameters);

    while (parameters.getNumChildren() > 100)
        parameters.removeChild (100, nullptr);

    state.setProgramTree (4, shortProgram);
    // Delivers anything that storing the program may have caused before the list is cleared, so
    // that only the switch is counted.
    audio.synchronize();
    voice.changes.clear();

    manager().setTargetProgram (4);
    const auto output = render (3000, 32);

    for (int k = 0; k < numProgramParameters; ++k)
        EXPECT_EQ (state.getParameterObject (k)->getValue(), k < 100 ? provider.getDefaultPreset().getParameterValue (k) : 0.0f) << k;

    // Every position is loaded, present or not, so the silence lasts as long as ever.
    EXPECT_EQ ((int) voice.changes.size(), numProgramParameters);
    // If the 21 missing positions were skipped, the silence would end 210 samples earlier, at
    // 1652.
    EXPECT_EQ (output[lastSilentSample], 0.0f);
    EXPECT_GT (output[lastSilentSample + 1], 0.0f);
    EXPECT_EQ (state.getCurrentProgramIndex(), 4);
}

TEST_F (ProgramChangeOnAudio, ProgramSwitches_AllocateNothingOnTheAudioThread)
{
    // Two programs with controller maps, so that each selection rebuilds the map.
    for (int program : { 5, 6 })
    {
        // Works on a copy and stores it afterwards, so the change goes through the state. Program
        // 5 maps source 1 and program 6 source 2, which shows later whose map is loaded.
        auto tree = state.copyProgramTree (program);

        for (int parameter : { 3, 17, 40 })
            addControllerEntry (tree, program == 5 ? 1 : 2, parameter);

        state.setProgramTree (program, tree);
    }

    // The test's own listener keeps what it hears in lists with room enough.
    voice.changes.reserve (4 * numProgramParameters);
    // Clearing a vector keeps its capacity, so the room reserved here lasts through all cases and
    // the voice adds no allocations of its own.
    voice.announcements.reserve (8);

    juce::AudioBuffer<float> buffer (2, 64);
    // Used instead of render(), whose growing output vector would itself allocate. Fifty blocks of
    // 64 are 3200 samples, enough for a whole switch, which ends at 2524.
    auto runBlocks = [&] (int numBlocks)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            audio.synchronize();
            renderOneBlock (buffer, 64);
        }
    };

    // A first round of each kind fills the queues' pools and the spare map nodes.
    manager().setTargetProgram (5);
    runBlocks (50);
    state.setCurrentProgramIndex (6);
    runBlocks (2);
    voice.changes.clear();
    voice.announcements.clear();

    struct Case
    {
        const char* road;
        bool faded;
        int program;
    };

    for (const Case& c : { Case{ "faded", true, 5 }, Case{ "direct", false, 6 }, Case{ "faded back", true, 6 }, Case{ "direct back", false, 5 } })
    {
        SCOPED_TRACE (c.road);
        int allocations = 0;

        {
            // The counter covers only the request and its blocks. The result is copied out before
            // the scope ends, so the checks below, which may allocate, are not counted.
            VelmoraTest::ScopedAllocationCounter counter;

            if (c.faded)
                manager().setTargetProgram (c.program);
            else
                state.setCurrentProgramIndex (c.program);

            runBlocks (50);
            allocations = counter.count();
        }

        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (state.getCurrentProgramIndex(), c.program);
        // Three assignments under this program's own source show that the map was really rebuilt,
        // so the zero count was not reached by skipping that work.
        EXPECT_EQ (state.getMidiControl().getAssignments (c.program == 5 ? 1 : 2).count, 3);
        EXPECT_EQ (Halvorn::PluginState::hasMidiControls (state.getProgramTree (c.program)), true);
        voice.changes.clear();
    }

    // The map written back is the one stored, in its order.
    const auto controllers = state.getProgramTree (5).getChildWithName (ids::midi).getChildWithName (ids::controllers);
    ASSERT_EQ (controllers.getNumChildren(), 1);
    ASSERT_EQ (controllers.getChild (0).getNumChildren(), 3);
    // The entries were stored as 3, 17, 40. After several rounds of loading the map and writing it
    // back, 40 still has to be the third.
    EXPECT_EQ ((int) controllers.getChild (0).getChild (2)[ids::tag], 40);
}
