// Talks to the built 2.4-ABI module through its dispatcher, as a host of that ABI does:
// every text and struct the plug-in writes must stay inside the buffer the host hands it.

#include "core/parameters/ParameterTable.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "pluginterfaces/vst2.x/aeffectx.h"

#include <cstring>
#include <vector>

namespace
{
// What the ABI gives a host's buffers room for, terminator included.
constexpr size_t kParameterNameBytes = 16;
constexpr size_t kParameterTextBytes = 24;
constexpr size_t kParameterLabelBytes = 8;
constexpr size_t kProgramNameBytes = 24;
constexpr size_t kEffectNameBytes = 32;
constexpr size_t kVendorTextBytes = 64;

constexpr unsigned char kUnwritten = 0xa5;

/** A host's buffer of a given size with unwritten bytes behind it, which tells whether the
    plug-in wrote past the buffer's end. */
class GuardedBuffer
{
public:
    explicit GuardedBuffer (size_t sizeToUse)
        : size (sizeToUse)
        , bytes (sizeToUse + 256, kUnwritten)
    {
    }

    void* data() noexcept
    {
        return bytes.data();
    }

    /** The bytes written past the buffer's end, 0 when there are none. */
    size_t bytesWrittenPastTheEnd() const
    {
        for (size_t i = bytes.size(); i > size; --i)
            if (bytes[i - 1] != kUnwritten)
                return i - size;

        return 0;
    }

    /** The text in the buffer, when it is terminated inside it. */
    juce::String text() const
    {
        const auto* start = reinterpret_cast<const char*> (bytes.data());
        const auto* end = static_cast<const char*> (std::memchr (start, 0, size));
        return end != nullptr ? juce::String::fromUTF8 (start, (int) (end - start)) : "(not terminated)";
    }

private:
    size_t size;
    std::vector<unsigned char> bytes;
};

class Abi24DispatchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, VELMORA_ABI24_MODULE);
        ASSERT_FALSE (types.isEmpty());

        juce::String error;
        plugin = format.createInstanceFromDescription (*types[0], 44100.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->prepareToPlay (44100.0, 512);
        struct EffectFinder : public juce::ExtensionsVisitor
        {
            void visitVSTClient (const VSTClient& client) override
            {
                found = client.getAEffectPtr();
            }

            AEffect* found = nullptr;
        } finder;

        plugin->getExtensions (finder);
        effect = finder.found;
        ASSERT_NE (effect, nullptr);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    VstIntPtr dispatch (int opcode, int index, VstIntPtr value, void* ptr, float opt = 0.0f)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }

    /** Runs a block, in which the plug-in takes the values the host set. */
    void renderBlock()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
    }

    /** The plug-in's display text of parameter index at its present value. */
    juce::String displayText (int index)
    {
        GuardedBuffer text (kParameterTextBytes);
        dispatch (effGetParamDisplay, index, 0, text.data());
        EXPECT_EQ (text.bytesWrittenPastTheEnd(), 0u) << "display text of " << index;
        return text.text();
    }

    juce::VSTPluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    AEffect* effect = nullptr;
};
}

TEST_F (Abi24DispatchTest, NamesAndTextsStayInsideTheHostsBuffers)
{
    struct Query
    {
        const char* what;
        int opcode;
        size_t bufferSize;
    };

    const Query parameterQueries[] = {
        { "name", effGetParamName, kParameterNameBytes },
        { "display text", effGetParamDisplay, kParameterTextBytes },
        { "label", effGetParamLabel, kParameterLabelBytes },
    };

    // The longest texts come with values at the ends of the range and with the sync switches
    // both ways.
    for (const float value : { 0.0f, 0.37f, 1.0f })
    {
        for (int index = 0; index < Halvorn::kNumHostParameters; ++index)
            effect->setParameter (effect, index, value);

        renderBlock();

        for (int index = 0; index < Halvorn::kNumHostParameters; ++index)
        {
            for (const auto& query : parameterQueries)
            {
                GuardedBuffer buffer (query.bufferSize);
                dispatch (query.opcode, index, 0, buffer.data());
                EXPECT_EQ (buffer.bytesWrittenPastTheEnd(), 0u) << query.what << " of " << index << " at " << value << ": " << buffer.text();
                EXPECT_TRUE (buffer.text().isNotEmpty() || query.opcode == effGetParamLabel) << query.what << " of " << index;
            }

            // The text road of hosts that ask for the text of any value (a vendor extension).
            GuardedBuffer text (kParameterTextBytes);
            dispatch (effVendorSpecific, effGetParamDisplay, index, text.data(), 1.0f - value);
            EXPECT_EQ (text.bytesWrittenPastTheEnd(), 0u) << "text of any value of " << index << ": " << text.text();
        }
    }

    // A long name is cut to the buffer, on a character boundary.
    GuardedBuffer name (kParameterNameBytes);
    dispatch (effGetParamName, Halvorn::kVibraSyncDelayTime, 0, name.data());
    EXPECT_EQ (name.text(), juce::String (Halvorn::getParameterHostName (Halvorn::kVibraSyncDelayTime)).substring (0, (int) kParameterNameBytes - 1));

    const Query pluginQueries[] = {
        { "program name", effGetProgramName, kProgramNameBytes },
        { "indexed program name", effGetProgramNameIndexed, kProgramNameBytes },
        { "effect name", effGetEffectName, kEffectNameBytes },
        { "product", effGetProductString, kVendorTextBytes },
        { "vendor", effGetVendorString, kVendorTextBytes },
    };

    for (const auto& query : pluginQueries)
    {
        GuardedBuffer buffer (query.bufferSize);
        dispatch (query.opcode, 0, 0, buffer.data());
        EXPECT_EQ (buffer.bytesWrittenPastTheEnd(), 0u) << query.what << ": " << buffer.text();
    }
}

TEST_F (Abi24DispatchTest, PinAndSpeakerPropertiesStayInsideTheHostsStructs)
{
    for (const int opcode : { effGetOutputProperties, effGetInputProperties })
    {
        for (int pin = 0; pin < 3; ++pin)
        {
            GuardedBuffer properties (sizeof (VstPinProperties));
            dispatch (opcode, pin, 0, properties.data());
            EXPECT_EQ (properties.bytesWrittenPastTheEnd(), 0u) << "pin " << pin << " of opcode " << opcode;
        }
    }

    GuardedBuffer output (sizeof (VstPinProperties));
    ASSERT_EQ (dispatch (effGetOutputProperties, 0, 0, output.data()), 1);
    EXPECT_TRUE (juce::String (static_cast<const VstPinProperties*> (output.data())->shortLabel).isNotEmpty());

    // A host hands its wanted arrangement over for the plug-in to read, never to write.
    GuardedBuffer noInputs (sizeof (VstSpeakerArrangement)), stereoOutput (sizeof (VstSpeakerArrangement));
    std::memset (noInputs.data(), 0, sizeof (VstSpeakerArrangement));
    std::memset (stereoOutput.data(), 0, sizeof (VstSpeakerArrangement));
    auto* in = static_cast<VstSpeakerArrangement*> (noInputs.data());
    auto* out = static_cast<VstSpeakerArrangement*> (stereoOutput.data());
    in->type = kSpeakerArrEmpty;
    out->type = kSpeakerArrStereo;
    out->numChannels = 2;
    const std::vector<unsigned char> inBefore ((unsigned char*) in, (unsigned char*) in + sizeof (*in));
    const std::vector<unsigned char> outBefore ((unsigned char*) out, (unsigned char*) out + sizeof (*out));

    dispatch (effSetSpeakerArrangement, 0, (VstIntPtr) in, out);

    EXPECT_EQ (std::vector<unsigned char> ((unsigned char*) in, (unsigned char*) in + sizeof (*in)), inBefore);
    EXPECT_EQ (std::vector<unsigned char> ((unsigned char*) out, (unsigned char*) out + sizeof (*out)), outBefore);
    EXPECT_EQ (noInputs.bytesWrittenPastTheEnd(), 0u);
    EXPECT_EQ (stereoOutput.bytesWrittenPastTheEnd(), 0u);

    // The arrangements the plug-in reports are its own, one speaker per channel.
    VstSpeakerArrangement* reportedIn = nullptr;
    VstSpeakerArrangement* reportedOut = nullptr;
    ASSERT_EQ (dispatch (effGetSpeakerArrangement, 0, (VstIntPtr) &reportedIn, &reportedOut), 1);
    ASSERT_NE (reportedOut, nullptr);
    EXPECT_EQ (reportedOut->numChannels, 2);
    EXPECT_EQ (reportedIn->numChannels, 0);
}

TEST_F (Abi24DispatchTest, ATypedDisplayTextGivesBackItsValue)
{
    for (const float value : { 0.0f, 0.37f, 0.75f, 1.0f })
    {
        for (int index = 0; index < Halvorn::kNumHostParameters; ++index)
            effect->setParameter (effect, index, value);

        renderBlock();

        for (int index = 0; index < Halvorn::kNumHostParameters; ++index)
        {
            // One parameter at a time, so the texts that follow a sync switch keep their meaning.
            const auto text = displayText (index);
            effect->setParameter (effect, index, value < 0.5f ? 0.9f : 0.1f);
            renderBlock();

            EXPECT_EQ (dispatch (effString2Parameter, index, 0, const_cast<char*> (text.toRawUTF8())), 1);
            renderBlock();
            EXPECT_EQ (displayText (index), text) << Halvorn::getParameterHostName (index) << " at " << value;
            effect->setParameter (effect, index, value);
            renderBlock();
        }
    }
}
