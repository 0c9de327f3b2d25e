// Loads the built plug-ins through JUCE's own hosting code, as a host would, and
// checks what every host relies on: identity, buses, parameters, state chunks
// and sound.

#include "core/parameters/ParameterTable.h"
#include "core/processor/HostParameter.h"
#include "core/state/StateTreeIds.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr double kSampleRate = 44100.0;
constexpr int kBlockSize = 512;

enum class Format
{
    vst3,
    lv2,
    abi24
};

struct FormatCase
{
    Format format;
    const char* name;
};

const FormatCase formatCases[] = {
    { Format::vst3, "VST3" },
    { Format::lv2, "LV2" },
    { Format::abi24, "Abi24" },
};

/** Owns one hosting format per plug-in format for the whole run, and points HOME
    at a fresh folder first: the instances' settings folder and the LV2 search
    path are then the test's own, never the user's installed copies. The built LV2
    bundle is linked into that folder's ~/.lv2, where the LV2 host finds it when it
    is made: a later search of further paths would make the host's lilv world
    load its plug-in classes twice and lose the first set. */
class HostingEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        home = VelmoraTest::makeUniqueTemporaryFolder ("velmora-plugin-tests");
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        const juce::File lv2Bundle (VELMORA_LV2_BUNDLE);
        const auto lv2Folder = home.getChildFile (".lv2");
        EXPECT_TRUE (lv2Folder.createDirectory() && lv2Bundle.createSymbolicLink (lv2Folder.getChildFile (lv2Bundle.getFileName()), true));

        vst3 = std::make_unique<juce::VST3PluginFormat>();
        lv2 = std::make_unique<juce::LV2PluginFormat>();
        abi24 = std::make_unique<juce::VSTPluginFormat>();
    }

    void TearDown() override
    {
        vst3.reset();
        lv2.reset();
        abi24.reset();
        home.deleteRecursively();
    }

    static juce::AudioPluginFormat& getFormat (Format format)
    {
        switch (format)
        {
            case Format::vst3:
                return *instance->vst3;
            case Format::lv2:
                return *instance->lv2;
            case Format::abi24:
                break;
        }

        return *instance->abi24;
    }

    static HostingEnvironment* instance;

private:
    juce::File home;
    std::unique_ptr<juce::AudioPluginFormat> vst3, lv2, abi24;
};

HostingEnvironment* HostingEnvironment::instance =
    static_cast<HostingEnvironment*> (testing::AddGlobalTestEnvironment (new HostingEnvironment));

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (Format format)
{
    auto& hostFormat = HostingEnvironment::getFormat (format);
    juce::OwnedArray<juce::PluginDescription> types;

    switch (format)
    {
        case Format::vst3:
            hostFormat.findAllTypesForFile (types, VELMORA_VST3_BUNDLE);
            break;
        case Format::lv2:
            hostFormat.findAllTypesForFile (types, VELMORA_LV2_URI);
            break;
        case Format::abi24:
            hostFormat.findAllTypesForFile (types, VELMORA_ABI24_MODULE);
            break;
    }

    if (types.isEmpty())
        return nullptr;

    juce::String error;
    auto plugin = hostFormat.createInstanceFromDescription (*types[0], kSampleRate, kBlockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;

    if (plugin != nullptr)
    {
        plugin->enableAllBuses();
        plugin->prepareToPlay (kSampleRate, kBlockSize);
    }

    return plugin;
}

/** The instrument's own parameters, without those a format wrapper adds: a
    bypass switch, and under VST3 one per MIDI controller and channel, through
    which VST3 hosts deliver controller moves. */
juce::Array<juce::AudioProcessorParameter*> getInstrumentParameters (juce::AudioPluginInstance& plugin)
{
    juce::Array<juce::AudioProcessorParameter*> parameters;

    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter() && ! parameter->getName (1024).startsWith ("MIDI CC "))
            parameters.add (parameter);

    return parameters;
}

/** The master level, which every format must let the host automate. */
juce::AudioProcessorParameter* findMasterLevel (juce::AudioPluginInstance& plugin)
{
    for (auto* parameter : getInstrumentParameters (plugin))
        if (parameter->getName (1024) == juce::String (Halvorn::getParameterHostName (Halvorn::kMasterLevel)))
            return parameter;

    return nullptr;
}

/** Renders numBlocks blocks into one buffer; addEvents may put MIDI into each block. */
juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, int numBlocks, std::function<void (int, juce::MidiBuffer&)> addEvents = {})
{
    juce::AudioBuffer<float> rendered (2, numBlocks * kBlockSize);
    juce::AudioBuffer<float> block (juce::jmax (2, plugin.getTotalNumOutputChannels()), kBlockSize);

    for (int i = 0; i < numBlocks; ++i)
    {
        juce::MidiBuffer events;

        if (addEvents)
            addEvents (i, events);

        block.clear();
        plugin.processBlock (block, events);

        for (int channel = 0; channel < 2; ++channel)
            rendered.copyFrom (channel, i * kBlockSize, block, channel, 0, kBlockSize);
    }

    return rendered;
}

/** Renders blocks, letting messages run between them, until condition holds or two
    seconds pass; true when it held. */
bool renderUntil (juce::AudioPluginInstance& plugin, const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 2000;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        render (plugin, 1);
    }

    return true;
}

void noteOnAtFirstBlock (int blockIndex, juce::MidiBuffer& events)
{
    if (blockIndex == 0)
        events.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}

float rmsOfLastSamples (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    const auto start = buffer.getNumSamples() - numSamples;
    return std::sqrt (0.5f * (juce::square (buffer.getRMSLevel (0, start, numSamples)) + juce::square (buffer.getRMSLevel (1, start, numSamples))));
}

juce::MemoryBlock getState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

//==============================================================================
// Each format's host keeps the plug-in's own chunk inside a container of its
// own. To hand the plug-in a chunk of our choosing, it is put into the
// container the host's last save produced.

/** Size of the header before the chunk in the host's fxb ("FBCh", bank) or fxp
    ("FPCh", program) container; the chunk's size is the big-endian word before it. */
int getAbi24HeaderSize (const juce::MemoryBlock& hostState)
{
    constexpr int kBankHeaderSize = 160;
    constexpr int kProgramHeaderSize = 60;
    return hostState.getSize() > 12 && hostState[9] == 'P' ? kProgramHeaderSize : kBankHeaderSize;
}

juce::String findLv2StateText (const juce::String& turtle, int& start, int& end)
{
    // JUCE's LV2 wrapper stores the chunk as its base64 text in a "StateString" property.
    const auto property = turtle.indexOf ("StateString");
    start = turtle.indexOfChar (property, '"') + 1;
    end = turtle.indexOfChar (start, '"');
    return property < 0 || start <= 0 || end < start ? juce::String() : turtle.substring (start, end);
}

juce::MemoryBlock unwrapPluginChunk (Format format, const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock chunk;

    switch (format)
    {
        case Format::vst3:
            if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
                if (auto* component = xml->getChildByName ("IComponent"))
                    chunk.fromBase64Encoding (component->getAllSubText());
            break;
        case Format::lv2:
        {
            int start = 0, end = 0;
            chunk.fromBase64Encoding (findLv2StateText (hostState.toString(), start, end));
            break;
        }
        case Format::abi24:
        {
            const auto headerSize = (size_t) getAbi24HeaderSize (hostState);

            if (hostState.getSize() > headerSize)
                chunk.append (static_cast<const char*> (hostState.getData()) + headerSize, hostState.getSize() - headerSize);
            break;
        }
    }

    return chunk;
}

juce::MemoryBlock wrapPluginChunk (Format format, const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk)
{
    juce::MemoryBlock wrapped;

    switch (format)
    {
        case Format::vst3:
        {
            juce::XmlElement xml ("VST3PluginState");
            xml.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
            juce::AudioProcessor::copyXmlToBinary (xml, wrapped);
            break;
        }
        case Format::lv2:
        {
            const auto turtle = hostState.toString();
            int start = 0, end = 0;
            findLv2StateText (turtle, start, end);
            const auto replaced = turtle.replaceSection (start, end - start, chunk.toBase64Encoding());
            wrapped.append (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
            break;
        }
        case Format::abi24:
        {
            const auto headerSize = getAbi24HeaderSize (hostState);
            wrapped.append (hostState.getData(), (size_t) headerSize);
            const auto size = juce::ByteOrder::swapIfLittleEndian ((juce::uint32) chunk.getSize());
            wrapped.copyFrom (&size, headerSize - (int) sizeof (size), sizeof (size));
            wrapped.append (chunk.getData(), chunk.getSize());
            break;
        }
    }

    return wrapped;
}

/** The plug-in's index of the LV2 parameter named by uri, or -1. */
int getIndexOfLv2Parameter (const juce::String& uri)
{
    const auto identifier = uri.fromLastOccurrenceOf (":", false, false);

    for (int index = 0; index < Halvorn::kNumHostParameters; ++index)
        if (Halvorn::HostParameter::getIdentifier (index) == identifier)
            return index;

    return -1;
}

/** The plug-in's index of a parameter of the hosted instance: LV2 hosts name each by
    its identifier and list them in an order of their own; the others keep the index order. */
int getPluginIndex (Format format, juce::AudioProcessorParameter& parameter, int position)
{
    if (format != Format::lv2)
        return position;

    auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter);
    return hosted != nullptr ? getIndexOfLv2Parameter (hosted->getParameterID()) : -1;
}

/** The plug-in's own state tree, read from the chunk inside the host's state. */
juce::ValueTree readPluginState (Format format, juce::AudioPluginInstance& plugin)
{
    const auto chunk = unwrapPluginChunk (format, getState (plugin));
    return juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());
}

/** The value a plug-in with this state plays of each of its parameters: the current
    program's values and the master level. */
std::map<int, float> readPlayedValues (const juce::ValueTree& state)
{
    namespace Ids = Halvorn::StateTreeIds;
    const auto program = state.getChildWithName (Ids::presets).getChild (state[Ids::currentProgramIndex]);
    std::map<int, float> played;

    for (const auto& parameters : { program.getChildWithName (Ids::parameters), state.getChildWithName (Ids::parameters) })
        for (const auto& parameter : parameters)
            played[parameter[Ids::tag]] = (float) (double) parameter[Ids::value];

    return played;
}

std::map<int, float> readPlayedValues (Format format, juce::AudioPluginInstance& plugin)
{
    return readPlayedValues (readPluginState (format, plugin));
}

/** Every parameter whose value the host shows differs from the one the plug-in plays, with
    both values; empty when the host shows them all. */
juce::String describeValuesTheHostGetsWrong (Format format, juce::AudioPluginInstance& plugin)
{
    const auto played = readPlayedValues (format, plugin);
    const auto parameters = getInstrumentParameters (plugin);
    juce::StringArray wrong;

    for (int position = 0; position < parameters.size(); ++position)
    {
        const auto index = getPluginIndex (format, *parameters[position], position);
        const auto it = played.find (index);

        if (it != played.end() && std::abs (parameters[position]->getValue() - it->second) > 1.0e-6f)
            wrong.add (juce::String (Halvorn::getParameterHostName (index)) + ": host " + juce::String (parameters[position]->getValue()) + ", plays " + juce::String (it->second));
    }

    return wrong.joinIntoString ("\n");
}

//==============================================================================
class PluginLoadingTest : public testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        plugin = loadPlugin (GetParam().format);
        ASSERT_NE (plugin, nullptr) << "the " << GetParam().name << " build did not load";
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (PluginLoadingTest, ShowsNameBusesAndParameters)
{
    EXPECT_EQ (plugin->getName(), "Velmora");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    // The 2.4 ABI's header set does not know the pin flag that pairs two outputs,
    // so hosts see two output pins there rather than one stereo bus.
    if (GetParam().format != Format::abi24)
    {
        ASSERT_EQ (plugin->getBusCount (false), 1);
        EXPECT_EQ (plugin->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
    }

    const auto parameters = getInstrumentParameters (*plugin);
    ASSERT_EQ (parameters.size(), Halvorn::kNumHostParameters);

    std::vector<std::string> names, expectedNames;

    for (int i = 0; i < parameters.size(); ++i)
    {
        names.push_back (parameters[i]->getName (1024).toStdString());
        juce::String expectedName (Halvorn::getParameterHostName (i));

        // Hosts of the 2.4 ABI give a name 16 bytes.
        if (GetParam().format == Format::abi24)
            expectedName = expectedName.substring (0, 15);

        expectedNames.push_back (expectedName.toStdString());

        const auto text = parameters[i]->getCurrentValueAsText();
        EXPECT_TRUE (text.isNotEmpty()) << "parameter " << i;

        // LV2 has no display texts for continuous values; hosts print the number.
        if (names.back() == "Unused" && GetParam().format != Format::lv2)
        {
            EXPECT_EQ (text, juce::String ("0.000")) << "parameter " << i;
        }
    }

    if (GetParam().format == Format::lv2)
    {
        // LV2 hosts list parameters in an order of their own.
        std::sort (names.begin(), names.end());
        std::sort (expectedNames.begin(), expectedNames.end());
    }

    EXPECT_EQ (names, expectedNames);
}

TEST_P (PluginLoadingTest, StateRestoresWithIdenticalBytes)
{
    auto* masterLevel = findMasterLevel (*plugin);
    ASSERT_NE (masterLevel, nullptr);
    masterLevel->setValue (0.25f);
    render (*plugin, 2);
    const auto saved = getState (*plugin);

    masterLevel->setValue (0.75f);
    render (*plugin, 2);
    ASSERT_NE (getState (*plugin), saved);

    plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    render (*plugin, 2);
    EXPECT_EQ (getState (*plugin), saved);

    // An LV2 host learns values only from the plug-in's change notifications, which
    // reach it from the plug-in's message thread through the blocks that follow.
    EXPECT_TRUE (renderUntil (*plugin, [&]
                              { return std::abs (masterLevel->getValue() - 0.25f) < 1.0e-6f; }))
        << "the host still shows " << masterLevel->getValue();

    if (GetParam().format == Format::abi24)
    {
        // Only the 2.4-ABI wrapper hands hosts the current program on its own.
        juce::MemoryBlock program;
        plugin->getCurrentProgramStateInformation (program);
        plugin->setCurrentProgramStateInformation (program.getData(), (int) program.getSize());
        render (*plugin, 2);

        juce::MemoryBlock programAgain;
        plugin->getCurrentProgramStateInformation (programAgain);
        EXPECT_EQ (programAgain, program);
        EXPECT_EQ (getState (*plugin), saved);
    }
}

TEST_P (PluginLoadingTest, HostShowsTheValuesOfTheCurrentProgram)
{
    ASSERT_EQ (readPlayedValues (GetParam().format, *plugin).size(), (size_t) Halvorn::kNumParameters);

    // An LV2 host learns values only from the plug-in's change notifications, which reach
    // it through the blocks that follow.
    const auto expectHostShowsPlayedValues = [this] (const char* when)
    {
        SCOPED_TRACE (when);
        renderUntil (*plugin, [this]
                     { return describeValuesTheHostGetsWrong (GetParam().format, *plugin).isEmpty(); });
        EXPECT_EQ (describeValuesTheHostGetsWrong (GetParam().format, *plugin), "");
    };

    expectHostShowsPlayedValues ("a fresh instance");

    // A session restore that selects another program.
    namespace Ids = Halvorn::StateTreeIds;
    auto state = readPluginState (GetParam().format, *plugin);
    ASSERT_EQ ((int) state[Ids::currentProgramIndex], 0);
    state.setProperty (Ids::currentProgramIndex, 87, nullptr);
    juce::MemoryBlock otherChunk;
    {
        juce::MemoryOutputStream stream (otherChunk, false);
        state.writeToStream (stream);
    }
    const auto restored = wrapPluginChunk (GetParam().format, getState (*plugin), otherChunk);
    plugin->setStateInformation (restored.getData(), (int) restored.getSize());
    render (*plugin, 2);
    ASSERT_EQ ((int) readPluginState (GetParam().format, *plugin)[Ids::currentProgramIndex], 87);

    expectHostShowsPlayedValues ("after a restore of another program");
}

/** The formats whose hosting reads typed texts through the plug-in's parameters; JUCE's host
    of the 2.4 ABI reads typed numbers itself, and Abi24DispatchTest types texts into that build. */
using TypedTextTest = PluginLoadingTest;

TEST_P (TypedTextTest, ATypedDisplayTextGivesBackItsValue)
{
    // The host's own texts: the plug-in's under VST3, the numbers LV2 hosts print.
    for (auto* parameter : getInstrumentParameters (*plugin))
    {
        for (const float value : { 0.0f, 0.1f, 0.37f, 0.5f, 0.75f, 1.0f })
        {
            const auto text = parameter->getText (value, 1024);
            EXPECT_EQ (parameter->getText (parameter->getValueForText (text), 1024), text) << parameter->getName (1024) << " at " << value;
        }
    }
}

TEST_P (PluginLoadingTest, HostileStateChunkLeavesStateUnchanged)
{
    const auto saved = getState (*plugin);
    const auto ownChunk = unwrapPluginChunk (GetParam().format, saved);
    ASSERT_GT (ownChunk.getSize(), 0u);

    juce::MemoryBlock savedProgram;
    plugin->getCurrentProgramStateInformation (savedProgram);

    juce::MemoryBlock noise (4096);
    std::mt19937 random (12);

    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random();

    juce::MemoryBlock truncated (ownChunk.getData(), ownChunk.getSize() / 2);

    juce::MemoryBlock emptyState;
    {
        juce::MemoryOutputStream stream (emptyState, false);
        juce::ValueTree ("state").setProperty ("currentProgramIndex", -5, nullptr).writeToStream (stream);
    }

    const std::pair<const char*, juce::MemoryBlock> hostileChunks[] = {
        { "noise", noise },
        { "truncated", truncated },
        { "state without programs", emptyState },
    };

    for (const auto& [name, chunk] : hostileChunks)
    {
        SCOPED_TRACE (name);
        const auto wrapped = wrapPluginChunk (GetParam().format, saved, chunk);
        plugin->setStateInformation (wrapped.getData(), (int) wrapped.getSize());

        if (GetParam().format == Format::abi24)
        {
            // Only the 2.4-ABI wrapper hands the plug-in program chunks.
            const auto program = wrapPluginChunk (GetParam().format, savedProgram, chunk);
            plugin->setCurrentProgramStateInformation (program.getData(), (int) program.getSize());
        }

        EXPECT_TRUE (allFinite (render (*plugin, 2)));
        EXPECT_EQ (getState (*plugin), saved);
    }

    // The container does carry chunks to the plug-in: a valid one of another state takes effect.
    findMasterLevel (*plugin)->setValue (0.6f);
    render (*plugin, 2);
    const auto otherChunk = unwrapPluginChunk (GetParam().format, getState (*plugin));
    plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    render (*plugin, 2);
    ASSERT_EQ (getState (*plugin), saved);

    const auto other = wrapPluginChunk (GetParam().format, saved, otherChunk);
    plugin->setStateInformation (other.getData(), (int) other.getSize());
    render (*plugin, 2);
    EXPECT_NE (getState (*plugin), saved);
}

TEST_P (PluginLoadingTest, NoteRendersFiniteAndAudible)
{
    const auto rendered = render (*plugin, 86, noteOnAtFirstBlock); // one second

    EXPECT_TRUE (allFinite (rendered));
    EXPECT_GT (rendered.getMagnitude (0, rendered.getNumSamples()), 0.001f); // above -60 dBFS
}

TEST_P (PluginLoadingTest, HostParameterChangeChangesTheSound)
{
    constexpr int kMeasuredSamples = 16384;
    const auto before = rmsOfLastSamples (render (*plugin, 43, noteOnAtFirstBlock), kMeasuredSamples);
    ASSERT_GT (before, 0.0f);

    auto* masterLevel = findMasterLevel (*plugin);
    ASSERT_NE (masterLevel, nullptr);
    masterLevel->setValue (0.0f);
    const auto after = rmsOfLastSamples (render (*plugin, 43), kMeasuredSamples);

    EXPECT_LT (after, before * 0.25f); // the master level at its minimum: at least 12 dB down
}

INSTANTIATE_TEST_SUITE_P (BuiltFormats, PluginLoadingTest, testing::ValuesIn (formatCases),
                          [] (const testing::TestParamInfo<FormatCase>& info)
                          { return std::string (info.param.name); });

INSTANTIATE_TEST_SUITE_P (BuiltFormats, TypedTextTest, testing::Values (formatCases[0], formatCases[1]),
                          [] (const testing::TestParamInfo<FormatCase>& info)
                          { return std::string (info.param.name); });

//==============================================================================
// jalv, an LV2 host outside JUCE, runs the LV2 build on a JACK server of the test's own with
// the dummy driver, in a virtual display of its own, with its generic window, which takes its
// values from what the plug-in tells it. Its dump of those messages is what the host learns.

/** A program of its own for as long as this object lives; then it is stopped as a user stops
    it, so that it takes what it made with it. With a pipe, readLine reads its output. */
class SpawnedProgram
{
public:
    SpawnedProgram (const juce::StringArray& command, bool withPipe)
    {
        std::vector<const char*> arguments;

        for (const auto& argument : command)
            arguments.push_back (argument.toRawUTF8());

        arguments.push_back (nullptr);
        int ends[2] = { -1, -1 };

        if (withPipe && pipe (ends) != 0)
            return;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);

        if (withPipe)
        {
            posix_spawn_file_actions_adddup2 (&actions, ends[1], STDOUT_FILENO);
            posix_spawn_file_actions_addclose (&actions, ends[0]);
            posix_spawn_file_actions_addclose (&actions, ends[1]);
        }

        if (posix_spawnp (&process, arguments[0], &actions, nullptr, const_cast<char* const*> (arguments.data()), environ) != 0)
            process = 0;

        posix_spawn_file_actions_destroy (&actions);

        if (withPipe)
        {
            close (ends[1]);
            output = ends[0];
        }
    }

    ~SpawnedProgram()
    {
        if (process != 0)
        {
            kill (process, SIGTERM);
            waitpid (process, nullptr, 0);
        }

        if (output >= 0)
            close (output);
    }

    /** The next line of the output; nothing once the output ends or the deadline (in
        milliseconds of juce::Time::getMillisecondCounter) has passed. */
    std::optional<juce::String> readLine (juce::uint32 deadline)
    {
        for (;;)
        {
            if (const auto end = pending.find ('\n'); end != std::string::npos)
            {
                const auto line = pending.substr (0, end);
                pending.erase (0, end + 1);
                return juce::String::fromUTF8 (line.data(), (int) line.size());
            }

            const auto now = juce::Time::getMillisecondCounter();
            pollfd ready{ output, POLLIN, 0 };

            if (output < 0 || now >= deadline || poll (&ready, 1, (int) (deadline - now)) <= 0)
                return std::nullopt;

            char buffer[4096];
            const auto got = read (output, buffer, sizeof (buffer));

            if (got <= 0)
                return std::nullopt;

            pending.append (buffer, (size_t) got);
        }
    }

private:
    pid_t process = 0;
    int output = -1;
    std::string pending;
};

/** A JACK server with the dummy driver under a name of its own, for as long as it lives. */
class DummyJackServer
{
public:
    DummyJackServer()
        : name ("velmora-test-" + juce::String (getpid()))
        , server ({ "jackd", "--no-realtime", "-n", name, "-d", "dummy", "-r", "44100", "-p", "512" }, false)
    {
        // Up and taking clients before any host starts, however busy the machine is.
        juce::ChildProcess wait;

        if (wait.start (juce::StringArray{ "jack_wait", "--wait", "--server", name, "--timeout", "30" }))
            wait.waitForProcessToFinish (35000);
    }

    const juce::String name;

private:
    SpawnedProgram server;
};

/** The parameters whose last value told differs from the one played, with both values. */
juce::String describeValuesNotTold (const std::map<int, float>& told, const std::map<int, float>& played)
{
    juce::StringArray wrong;

    for (const auto& [index, value] : played)
    {
        const auto it = told.find (index);

        if (it == told.end() || std::abs (it->second - value) > 1.0e-6f)
            wrong.add (juce::String (Halvorn::getParameterHostName (index)) + ": told " + (it == told.end() ? juce::String ("nothing") : juce::String (it->second)) + ", plays " + juce::String (value));
    }

    return wrong.joinIntoString ("\n");
}

/** Runs the LV2 build in jalv, with the saved state in stateFolder when one is given, and
    returns the last value the plug-in told jalv of each parameter, by index: a second after
    jalv first holds the played values, or after 45 seconds (a loaded machine starts jalv, its
    display and the plug-in slowly). */
std::map<int, float> runInJalv (const DummyJackServer& jack, const std::map<int, float>& played, const juce::File& stateFolder = {})
{
    setenv ("JACK_DEFAULT_SERVER", jack.name.toRawUTF8(), 1);
    setenv ("JACK_NO_START_SERVER", "1", 1);
    setenv ("LV2_PATH", juce::File (VELMORA_LV2_BUNDLE).getParentDirectory().getFullPathName().toRawUTF8(), 1);

    juce::StringArray command{ "timeout", "60", "xvfb-run", "-a", "stdbuf", "-oL", "jalv.gtk3", "--generic-ui", "--dump" };

    if (stateFolder != juce::File())
        command.addArray ({ "--load", stateFolder.getFullPathName() });

    command.add (VELMORA_LV2_URI);
    SpawnedProgram jalv (command, true);
    std::map<int, float> told;
    auto deadline = juce::Time::getMillisecondCounter() + 45000;
    bool holdsPlayedValues = false;

    // Each message reads: a patch:Set, its property, then its value.
    int property = -1;

    while (const auto line = jalv.readLine (deadline))
    {
        if (line->contains ("patch:property"))
            property = getIndexOfLv2Parameter (line->fromFirstOccurrenceOf ("<", false, false).upToFirstOccurrenceOf (">", false, false));
        else if (line->contains ("patch:value") && property >= 0)
            told[property] = line->fromFirstOccurrenceOf ("\"", false, false).getFloatValue();

        if (! holdsPlayedValues && describeValuesNotTold (told, played).isEmpty())
        {
            holdsPlayedValues = true;
            deadline = juce::Time::getMillisecondCounter() + 1000;
        }
    }

    return told;
}

TEST (PluginInJalv, JalvHearsTheValuesOfTheCurrentProgram)
{
    if (! juce::File ("/usr/bin/jalv.gtk3").existsAsFile() || ! juce::File ("/usr/bin/jackd").existsAsFile())
        GTEST_SKIP() << "jalv or jackd is missing: scripts/setup installs them";

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitized plug-in needs its runtime loaded first, which jalv, built without it,
    // does not do: the plug-in never starts there.
    GTEST_SKIP() << "jalv cannot load a sanitized build of the plug-in";
#endif

    DummyJackServer jack;

    std::map<int, float> freshValues;

    for (int index = 0; index < Halvorn::kNumParameters; ++index)
        freshValues[index] = Halvorn::HostParameter::getFreshInstanceValue (index);

    EXPECT_EQ (describeValuesNotTold (runInJalv (jack, freshValues), freshValues), "") << "a fresh instance";

    // A session restored from a save folder of jalv's whose state selects another program.
    namespace Ids = Halvorn::StateTreeIds;
    auto plugin = loadPlugin (Format::lv2);
    ASSERT_NE (plugin, nullptr);
    auto state = readPluginState (Format::lv2, *plugin);
    plugin.reset();
    state.setProperty (Ids::currentProgramIndex, 87, nullptr);
    juce::MemoryBlock chunk;
    {
        juce::MemoryOutputStream stream (chunk, false);
        state.writeToStream (stream);
    }

    // The chunk goes where JUCE's LV2 wrapper keeps it, as its base64 text.
    const auto folder = VelmoraTest::makeUniqueTemporaryFolder ("velmora-jalv-state");
    ASSERT_TRUE (folder.getChildFile ("state.ttl").replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                                                    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                                                    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
                                                                    "<> a pset:Preset ;\n"
                                                                    "\tlv2:appliesTo <" VELMORA_LV2_URI "> ;\n"
                                                                    "\tstate:state [ <" VELMORA_LV2_URI ":StateString> \"" +
                                                                    chunk.toBase64Encoding() + "\" ] .\n"));
    const auto played = readPlayedValues (state);
    EXPECT_EQ (describeValuesNotTold (runInJalv (jack, played, folder), played), "") << "after a restore of program 87";
    folder.deleteRecursively();
}

} // namespace
