/*
 * Checks the processor as a host sees it: its fixed answers, the published parameters with their
 * names and texts, value writes, listener messages and the creation of the editor. Host writes
 * wait for the next block, so tests that store a value render before they expect to read it back.
 * Parameters run from 0 to 129, with placeholders from 122 on. The last test plays an LV2 host
 * that knows only the defaults and what it is told, and compares its copy with the values the
 * plug-in plays.
 */
#include "ProcessorTestUtils.h"

#include "core/display/VelmoraStringConvert.h"
#include "core/parameters/ParameterTable.h"
#include "core/presets/VelmoraPresetProvider.h"
#include "core/processor/EditorFactory.h"
#include "core/processor/HostParameter.h"

#include <gtest/gtest.h>

#include <set>

using namespace Halvorn;
using VelmoraTest::ProcessorHarness;

namespace
{
// An LV2 symbol holds only letters, digits and underscores and does not start with a digit:
// "kUnused1" passes, "1kUnused" does not. The empty text needs its own test, because containsOnly
// finds nothing wrong with it.
bool isLv2Symbol (const juce::String& text)
{
    if (text.isEmpty() || juce::CharacterFunctions::isDigit (text[0]))
        return false;

    return text.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
}
}

TEST (VelmoraAudioProcessor, GivesTheFixedAnswers)
{
    ProcessorHarness harness;
    auto& p = *harness.processor;

    EXPECT_EQ (p.getName(), "Velmora");
    EXPECT_EQ (p.getOutputChannelName (0), "1");
    EXPECT_EQ (p.getOutputChannelName (1), "2");
    EXPECT_EQ (p.getInputChannelName (0), "1");
    EXPECT_TRUE (p.isOutputChannelStereoPair (0));
    // There are no inputs at all, yet channel 7 gets an answer: the reply does not depend on the
    // index.
    EXPECT_TRUE (p.isInputChannelStereoPair (7));
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    // Nothing has been prepared, so no sample rate is known yet.
    EXPECT_EQ (p.getSampleRate(), 0.0f);

    // Hosts see one program named after the product and can change nothing about it.
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    p.setCurrentProgram (3);
    p.changeProgramName (0, "Other");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Velmora");
    EXPECT_EQ (p.getProgramName (9), "Velmora");
}

TEST (VelmoraAudioProcessor, CreatesTheEditorThroughTheInstalledFactory)
{
    ProcessorHarness harness;
    // Without an installed factory there is no editor, although hasEditor says true.
    EXPECT_EQ (harness.processor->createEditor(), nullptr);

    // The factory lambda captures nothing, so these are static: that lets it write to them without
    // a capture.
    static VelmoraAudioProcessor* seenProcessor = nullptr;
    static vf::CallQueue* seenGuiQueue = nullptr;
    static vf::CallQueue* seenWorkerQueue = nullptr;

    setEditorFactory ([] (VelmoraAudioProcessor& p, vf::CallQueue& gui, vf::CallQueue& worker) -> juce::AudioProcessorEditor*
                      {
                          seenProcessor = &p;
                          seenGuiQueue = &gui;
                          seenWorkerQueue = &worker;
                          return nullptr; });

    harness.processor->createEditor();
    // The factory is not tied to one processor. Left installed, it would be called for later ones
    // too, and its lambda would write to these pointers again.
    setEditorFactory (nullptr);

    EXPECT_EQ (seenProcessor, harness.processor.get());
    // Checked before the name is read through the pointer, in case the factory was never called.
    ASSERT_NE (seenGuiQueue, nullptr);
    EXPECT_EQ (seenGuiQueue->getName(), harness.processor->guiQueue.getName());
    EXPECT_EQ (seenWorkerQueue->getName(), "Worker");
}

TEST (VelmoraAudioProcessor, PublishesOneHostParameterPerIndexWithStableSymbols)
{
    ProcessorHarness harness;
    auto& p = *harness.processor;
    const auto& parameters = p.getParameters();
    ASSERT_EQ (parameters.size(), kNumHostParameters);

    std::set<juce::String> ids;

    for (int i = 0; i < kNumHostParameters; ++i)
    {
        // The ID is not part of the plain parameter class, so the cast is needed to reach it. A
        // null result ends the test before it is used.
        auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterIndex(), i);
        EXPECT_TRUE (isLv2Symbol (parameter->paramID)) << parameter->paramID;
        ids.insert (parameter->paramID);
        EXPECT_EQ (parameter->getName (100), p.getParameterName (i));
        // The parameter object and the processor's index-based call are two ways to the same text,
        // and they must agree.
        EXPECT_EQ (parameter->getText (parameter->getValue(), 100), p.getParameterText (i));
        EXPECT_EQ (parameter->getValue(), p.getParameter (i));
    }

    // The set drops duplicates, so the full size proves that no two parameters share an ID.
    EXPECT_EQ (ids.size(), (size_t) kNumHostParameters);
    EXPECT_EQ (parameters[kOscRetrigMode]->getName (100), getParameterHostName (kOscRetrigMode));
    // IDs are compared with literal text, so renaming one fails here. Hosts use them to find a
    // parameter again in saved sessions.
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[kOscRetrigMode])->paramID, "kOscRetrigMode");
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[kMasterLevel])->paramID, "kMasterLevel");
    // The placeholders 122..129 are numbered from 1, so the number in the ID is the index minus
    // 121.
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[122])->paramID, "kUnused1");
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[129])->paramID, "kUnused8");

    // The host names are cut to what the host has room for.
    EXPECT_EQ (parameters[kHpfEnvSyncRelease]->getName (8), juce::String (p.getParameterName (kHpfEnvSyncRelease)).substring (0, 8));
}

TEST (HostParameter, CutsTextsToAByteBufferOnACharacterBoundary)
{
    struct Case
    {
        const char* text;
        int bufferSize;
        const char* expected;
    };

    // The size is in bytes and includes the closing zero, so 16 leaves room for 15. Fourteen
    // letters plus a two-byte one would need 16 bytes, so the last letter is dropped whole. With
    // thirteen letters it just fits, and the x after it is cut. A size of 1 leaves room for the
    // zero alone.
    const Case cases[] = {
        { "Vibra: DELAY (synced)", 16, "Vibra: DELAY (s" },
        { "Osc: TRIG", 16, "Osc: TRIG" },
        { "exactly fifteen", 16, "exactly fifteen" },
        { "abcdefghijklmn\xc3\xa9", 16, "abcdefghijklmn" },        // the two-byte letter would leave no room
        { "abcdefghijklm\xc3\xa9x", 16, "abcdefghijklm\xc3\xa9" }, // fifteen bytes with the letter
        { "", 16, "" },
        { "x", 1, "" },
    };

    for (const auto& c : cases)
    {
        // The texts hold UTF-8 bytes, so they are converted explicitly: the plain juce::String
        // constructor expects ASCII.
        const auto cut = HostParameter::cutToBuffer (juce::String::fromUTF8 (c.text), c.bufferSize);
        EXPECT_EQ (cut, juce::String::fromUTF8 (c.expected)) << c.text;
        // Strictly less, because one byte must stay free for the closing zero.
        EXPECT_LT ((int) cut.getNumBytesAsUTF8(), c.bufferSize) << c.text;
    }
}

TEST (VelmoraAudioProcessor, StartsFromTheFirstFactoryPreset)
{
    ProcessorHarness harness;
    auto& p = *harness.processor;
    const VelmoraPresetProvider provider;

    // The values are compared exactly, since they should be taken over from the preset and not
    // computed again.
    for (int i = 0; i < kNumProgramParameters; ++i)
        EXPECT_EQ (p.getParameter (i), provider.getPreset (0).getParameterValue (i)) << i;

    EXPECT_EQ (p.getParameter (kMasterLevel), 0.5f);

    for (int i = 0; i < kNumHostParameters; ++i)
        EXPECT_EQ (p.controlDefaults[i], getControlDefault (i)) << i;
}

TEST (VelmoraAudioProcessor, AnswersOutOfRangeIndicesLikeThePlaceholders)
{
    ProcessorHarness harness;
    auto& p = *harness.processor;
    harness.prepare();
    harness.render (64);

    struct Case
    {
        int index;
        const char* name;
        const char* text;
    };

    // Both groups read as 0 and are called "Unused". They differ in the text: 122..129 are
    // published and show "0.000", while indices outside 0..129 show nothing.
    const Case cases[] = {
        { 122, "Unused", "0.000" },
        { 125, "Unused", "0.000" },
        { 129, "Unused", "0.000" },
        { 130, "Unused", "" },
        { 500, "Unused", "" },
        { -1, "Unused", "" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (p.getParameter (c.index), 0.0f) << c.index;
        p.setParameter (c.index, 1.0f);
        EXPECT_EQ (p.getParameter (c.index), 0.0f) << c.index;
        EXPECT_EQ (p.getParameterName (c.index), c.name) << c.index;
        EXPECT_EQ (p.getParameterText (c.index), c.text) << c.index;
    }

    EXPECT_EQ (p.getParameterName (93), "HPF : REL (synced)");
    EXPECT_EQ (p.getNumParameters(), 130);

    // Writes into the placeholders through their host objects are ignored as well.
    p.getParameters()[125]->setValue (1.0f);
    // A block is run so that a waiting write would have taken effect before the value is read.
    harness.render (64);
    EXPECT_EQ (p.getParameters()[125]->getValue(), 0.0f);
}

TEST (VelmoraAudioProcessor, StoresHostValuesAtTheNextBlockWithoutClamping)
{
    ProcessorHarness harness;
    auto& p = *harness.processor;
    harness.prepare();
    harness.render (64);

    const float before = p.getParameter (3);
    p.setParameter (3, 1.7f);
    // The write only waits in the queue so far, so the old value must still be read.
    EXPECT_EQ (p.getParameter (3), before);

    harness.render (64);
    // 1.7 lies outside the usual 0..1 and is kept as it is.
    EXPECT_EQ (p.getParameter (3), 1.7f);

    // Writing through the host's parameter object takes the same way and also needs a block.
    p.getParameters()[4]->setValue (0.25f);
    harness.render (64);
    EXPECT_EQ (p.getParameter (4), 0.25f);
}

TEST (VelmoraAudioProcessor, DisplayTextsFollowTheSyncSwitches)
{
    ProcessorHarness harness;
    auto& p = *harness.processor;
    harness.prepare();
    harness.render (64);

    // The LFO delay's text depends on the LFO sync switch: a time when free, a note length when synced.
    const float delay = 0.5f;
    // The free and the synced delay both get 0.5, so a different text can come only from the
    // switch and not from a different value.
    p.setParameter (kLfo1SyncMode, 0.0f);
    p.setParameter (kLfo1DelayTime, delay);
    p.setParameter (kLfo1SyncDelayTime, delay);
    harness.render (64);
    const auto freeText = p.getParameterText (kLfo1DelayTime);

    p.setParameter (kLfo1SyncMode, 1.0f);
    harness.render (64);
    const auto syncedText = p.getParameterText (kLfo1DelayTime);

    EXPECT_NE (freeText, syncedText);
    EXPECT_EQ (syncedText, p.getParameters()[kLfo1DelayTime]->getText (delay, 100));
    // The processor, the parameter object and the converter must all give the same text for the
    // same value.
    EXPECT_EQ (VelmoraStringConvert (kLfo1DelayTime, &p).convert (delay), syncedText);
}

TEST (VelmoraAudioProcessor, ATypedTextGivesTheValueThatShowsIt)
{
    ProcessorHarness harness;
    auto& p = *harness.processor;
    const auto& parameters = p.getParameters();

    struct Case
    {
        int index;
        const char* typed;
        const char* shown;
    };

    // A unit may be left out when typing: "640" and "640Hz" both show as "640Hz", and "-6.0" shows
    // as "-6.0dB".
    const Case cases[] = {
        { kDrive, "45%", "45%" },
        { kLfo1SyncRate, "1/8", "1/8" },
        { kEq1Type, "High shelf", "High shelf" },
        { kEq2Frq, "640Hz", "640Hz" },
        { kEq2Frq, "640", "640Hz" },
        { kMasterLevel, "-6.0dB", "-6.0dB" },
        { kMasterLevel, "-6.0", "-6.0dB" },
    };

    for (const auto& c : cases)
    {
        auto* parameter = parameters[c.index];
        // The text goes to a value and back to a text, so the test does not depend on the exact
        // float in between.
        EXPECT_EQ (parameter->getText (parameter->getValueForText (c.typed), 100), c.shown) << c.typed;
    }

    // A text that cannot be read leaves the value where it is.
    EXPECT_EQ (parameters[kDrive]->getValueForText ("loud"), p.getParameter (kDrive));
    // "12dB" begins with a number, but this parameter takes the name of a filter type, so the text
    // counts as unreadable.
    EXPECT_EQ (parameters[kEq1Type]->getValueForText ("12dB"), p.getParameter (kEq1Type));
}

TEST (VelmoraAudioProcessor, SendsEditorValuesToTheHostListenersLastRegisteredFirst)
{
    ProcessorHarness harness;
    auto& p = *harness.processor;

    std::vector<int> order;

    struct Recorder : public VelmoraTest::HostListener
    {
        Recorder (std::vector<int>& o, int n)
            : order (o)
            , number (n)
        {
        }

        // Every recorder writes its number into the one shared list, which shows the order of the
        // calls. The base class still stores the event for the checks on index and value.
        void audioProcessorParameterChanged (juce::AudioProcessor* processor, int index, float value) override
        {
            order.push_back (number);
            HostListener::audioProcessorParameterChanged (processor, index, value);
        }

        std::vector<int>& order;
        int number;
    };

    Recorder first (order, 1), second (order, 2), third (order, 3);
    p.addListener (&first);
    p.addListener (&second);
    p.addListener (&third);

    const float before = p.getParameter (10);
    // Only the first of the three messages may arrive. 130 and -1 are outside the parameters, so
    // the list holds three entries and not nine.
    p.sendParamChangeMessageToListeners (10, 0.75f);
    p.sendParamChangeMessageToListeners (130, 0.5f);
    p.sendParamChangeMessageToListeners (-1, 0.5f);

    EXPECT_EQ (order, (std::vector<int>{ 3, 2, 1 }));
    ASSERT_EQ (third.events.size(), 1u);
    EXPECT_EQ (third.events[0].index, 10);
    EXPECT_EQ (third.events[0].value, 0.75f);
    // The message only informs the listeners. The value the plug-in itself plays stays as it was.
    EXPECT_EQ (p.getParameter (10), before);

    // The recorders are destroyed before the harness, so they must be unregistered while they
    // still exist.
    p.removeListener (&first);
    p.removeListener (&second);
    p.removeListener (&third);
}

namespace
{
/** A host that keeps its own copy of the values, as an LV2 host does: it starts from the
    defaults of the plug-in's description and takes every value it is told. */
struct HostCopy : public juce::AudioProcessorListener
{
    // The copy starts from the defaults and not from the current values, so a program that differs
    // from them is right only if the plug-in announces it.
    explicit HostCopy (juce::AudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getDefaultValue());
    }

    // at() throws on an index outside the copy, so a wrong announcement fails the test instead of
    // writing past the end.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        values.at ((size_t) index) = value;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override
    {
    }

    /** The parameters whose value the host shows differs from the one the plug-in plays. */
    juce::StringArray describeWrongValues (const VelmoraAudioProcessor& processor) const
    {
        juce::StringArray wrong;

        // The comparison is exact: the host must hold the very value that is played, not a rounded
        // one.
        for (int index = 0; index < kNumHostParameters; ++index)
            if (values[(size_t) index] != processor.getParameter (index))
                wrong.add (juce::String (getParameterHostName (index)) + ": host " + juce::String (values[(size_t) index]) + ", plays " + juce::String (processor.getParameter (index)));

        return wrong;
    }

    std::vector<float> values;
};

/** Runs blocks and the message loop long enough for a program-change fade to finish and
    for every announcement to reach the host. */
void renderAndDeliver (ProcessorHarness& harness)
{
    // 20 blocks of 512 make 10,240 samples, about four times the 2,524 of a program switch at 44.1
    // kHz. The message loop runs in between, so announcements are delivered while the fade is
    // still going on.
    for (int block = 0; block < 20; ++block)
    {
        harness.render (512);
        ProcessorHarness::runMessageLoop (5);
    }

    ProcessorHarness::runMessageLoop();
}
}

TEST (VelmoraAudioProcessor, UnderLv2TheHostsCopyFollowsEveryValueThePluginPlays)
{
    VelmoraTest::ScopedWrapperType lv2 (juce::AudioProcessor::wrapperType_LV2);
    ProcessorHarness harness;

    // A default bank whose first program is not the factory's.
    auto bank = harness.processor->state.getBankTree();
    // Program 87 moves to the front, so a processor that loads this bank starts with values other
    // than the factory's first program.
    bank.moveChild (87, 0, nullptr);
    ASSERT_TRUE (PluginState::write (bank, harness.home.getSettingsFolder().getChildFile ("default.vmbank")));

    struct Case
    {
        const char* what;
        std::function<void (ProcessorHarness&)> act;
    };

    // The cases run one after another on the same processor and the same host copy, so an error
    // left by one would show in the next as well.
    const Case cases[] = {
        { "a fresh instance", [] (ProcessorHarness&) {} },
        { "a program chosen in the window", [] (ProcessorHarness& h)
          { h.processor->state.getProgramChangeManager().setTargetProgram (5); } },
        { "a restored state", [] (ProcessorHarness& h)
          {
              auto state = h.processor->state.copyState();
              state.setProperty ("currentProgramIndex", 200, nullptr);
              juce::MemoryBlock chunk;
              // The stream writes straight into chunk. It may reserve more than it needs, and the
              // flush trims the block to what was written, so getSize is right afterwards.
              juce::MemoryOutputStream stream (chunk, false);
              state.writeToStream (stream);
              stream.flush();
              h.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
          } },
    };

    // The first round moves the bank file out of the settings folder and the second puts it back.
    // Both happen before the new processor is created, so it starts with the folder as that round
    // needs it.
    for (const bool withDefaultBank : { false, true })
    {
        if (! withDefaultBank)
            harness.home.getSettingsFolder().getChildFile ("default.vmbank").moveFileTo (harness.home.getFolder().getChildFile ("bank"));
        else
            harness.home.getFolder().getChildFile ("bank").moveFileTo (harness.home.getSettingsFolder().getChildFile ("default.vmbank"));

        harness.processor = std::make_unique<VelmoraAudioProcessor>();
        auto& p = *harness.processor;
        // The listener is added before preparing, so that announcements made while the processor
        // starts up are not missed.
        HostCopy host (p);
        p.addListener (&host);
        harness.prepare();

        for (const auto& c : cases)
        {
            c.act (harness);
            renderAndDeliver (harness);
            // Wrong parameters are joined into one text, so a failure lists them all with both
            // values, and an empty text means that the copies agree.
            EXPECT_EQ (host.describeWrongValues (p).joinIntoString ("\n"), "") << c.what << (withDefaultBank ? ", with a default bank" : "");
        }

        // The host copy ends with this round while the processor lives on until the next one
        // replaces it, so the listener must be removed first.
        p.removeListener (&host);
    }
}
