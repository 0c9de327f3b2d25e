#include "core/legacy/IChunk.h"
#include "core/legacy/VstChunkConverter.h"
#include "core/legacy/VstProgram.h"
#include "core/processor/VelmoraAudioProcessor.h"
#include "core/state/StateTreeIds.h"
#include "core/state/TreeReader.h"
#include "core/state/TreeStreamBuilder.h"
#include "core/state/TreeStreamWriter.h"

#include <system_error>
#include <thread>

namespace Halvorn
{
namespace ids = StateTreeIds;

namespace
{
// Where a raw legacy record keeps its format marker and its parameter count.
constexpr size_t kRawFormatWordOffset = 28;
constexpr size_t kRawParameterCountOffset = 32;
constexpr juce::uint32 kRawFormatWord = 1000;
constexpr juce::uint32 kRawParameterCount = 181;

bool isRawLegacy (const void* data, int size, size_t expectedSize)
{
    if (data == nullptr || size < 0 || (size_t) size != expectedSize)
        return false;

    const auto* bytes = static_cast<const unsigned char*> (data);
    return readLittleEndian32 (bytes + kRawFormatWordOffset) == kRawFormatWord && readLittleEndian32 (bytes + kRawParameterCountOffset) == kRawParameterCount;
}

// Chunks from this size on (a bank of a dozen programs) have their second tree built on a
// helper thread; for smaller ones starting the thread costs more than the copy.
constexpr size_t kSecondBuildMinBytes = 64 * 1024;

/** A tree built from checked bytes on a helper thread while the caller goes on; the thread
    is joined before the object goes, so the bytes need live only as long as it. */
class TreeBuiltAlongside
{
public:
    /** Starts building from size bytes; nothing when size is 0 or no thread can be had. */
    TreeBuiltAlongside (const uint8_t* bytes, size_t size)
    {
        if (size == 0)
            return;

        try
        {
            helper = std::thread ([this, bytes, size]
                                  { tree = buildTreeFromCheckedStream (bytes, size); });
        }
        catch (const std::system_error&)
        {
        }
    }

    ~TreeBuiltAlongside()
    {
        if (helper.joinable())
            helper.join();
    }

    /** The finished tree, waiting for it; invalid when none was built. */
    juce::ValueTree take()
    {
        if (helper.joinable())
            helper.join();

        return std::move (tree);
    }

private:
    juce::ValueTree tree;
    std::thread helper;

    JUCE_DECLARE_NON_COPYABLE (TreeBuiltAlongside)
};

// The whole-number value of a stored index brought into 0..size-1; anything that is not a
// number (or NaN) reads as 0.
int clampIndex (const juce::var& stored, int size)
{
    const double value = stored.isInt() || stored.isInt64() || stored.isDouble() || stored.isBool() || stored.isString()
                             ? (double) stored
                             : 0.0;

    if (! (value > 0.0))
        return 0;

    if (value >= (double) (size - 1))
        return size - 1;

    return (int) value;
}
}

bool VelmoraAudioProcessor::prepareStateToApply (juce::ValueTree& newState)
{
    if (! PluginState::isValidStateTree (newState))
        return false;

    const int numPrograms = newState.getChildWithName (ids::presets).getNumChildren();

    // The bank never becomes empty: such a state is refused as a whole.
    if (numPrograms == 0)
        return false;

    const int index = clampIndex (newState.getProperty (ids::currentProgramIndex), numPrograms);
    newState.setProperty (ids::currentProgramIndex, index, nullptr);
    return true;
}

//==============================================================================
void VelmoraAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    state.writeState (destData);
}

void VelmoraAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    // The Audio Unit wrapper keeps only this chunk, so it must carry the whole state there.
    if (wrapperType == wrapperType_AudioUnit)
    {
        getStateInformation (destData);
        return;
    }

    writeTreeToBlock (state.copyProgramTree (state.getCurrentProgramIndex()), destData);
}

void VelmoraAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    if (isRawLegacy (data, sizeInBytes, Vst::rawBankSize) || isTaggedChunk (data, sizeInBytes))
    {
        auto bank = convertVstBankChunk (data, sizeInBytes);

        if (bank.hasType (ids::presets) && PluginState::isValidBankTree (bank) && bank.getNumChildren() > 0)
            state.setBankTree (bank);

        return;
    }

    const auto size = (size_t) sizeInBytes;
    const auto* bytes = static_cast<const uint8_t*> (data);

    if (! isWellFormedTreeStream (bytes, size))
        return;

    // The state keeps two copies of the tree (the audio thread's own and the one other
    // threads read): for a large state the second is built from the same bytes on another
    // core meanwhile, rather than copied from the first afterwards.
    TreeBuiltAlongside secondBuild (bytes, size >= kSecondBuildMinBytes ? size : 0);
    auto tree = buildTreeFromCheckedStream (bytes, size);

    if (! prepareStateToApply (tree))
        return;

    auto secondCopy = secondBuild.take();

    // The same bytes gave the same tree; only the index may have been brought into the bank.
    if (secondCopy.isValid())
        secondCopy.setProperty (ids::currentProgramIndex, tree[ids::currentProgramIndex], nullptr);

    state.setState (tree, secondCopy);
}

void VelmoraAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const int current = state.getCurrentProgramIndex();

    if (isRawLegacy (data, sizeInBytes, Vst::rawProgramRecordSize) || isTaggedChunk (data, sizeInBytes))
    {
        auto program = convertVstProgramChunk (data, sizeInBytes);

        if (! program.hasType (ids::preset) || ! PluginState::isValidProgramTree (program))
            return;

        state.setProgramTree (current, program);

        // Select it again, so that what plays and what the editor shows is the stored program.
        state.setCurrentProgramIndex (current);
        return;
    }

    if (wrapperType == wrapperType_AudioUnit)
    {
        setStateInformation (data, sizeInBytes);
        return;
    }

    auto program = readTreeChecked (data, (size_t) sizeInBytes);

    if (! program.hasType (ids::preset) || ! PluginState::isValidProgramTree (program))
        return;

    state.setProgramTree (current, program);

    if (state.getCurrentProgramIndex() == current)
        state.setCurrentProgramIndex (current);
}

//==============================================================================
void VelmoraAudioProcessor::setState (juce::ValueTree newState)
{
    audioQueue.call (&VelmoraAudioProcessor::setStateInternal, this, newState);
}

void VelmoraAudioProcessor::setStateInternal (juce::ValueTree newState)
{
    if (prepareStateToApply (newState))
        state.setState (newState);
}

void VelmoraAudioProcessor::loadBank (juce::ValueTree bank, bool append)
{
    audioQueue.call (&VelmoraAudioProcessor::loadBankInternal, this, bank, append);
}

void VelmoraAudioProcessor::loadBankInternal (juce::ValueTree bank, bool append)
{
    if (append)
        state.appendBankTree (bank);
    else if (bank.isValid() && bank.getNumChildren() > 0)
        state.setBankTree (bank);
}

void VelmoraAudioProcessor::addProgramInternal (int index, juce::ValueTree program)
{
    state.addProgramTree (index, program);
}

void VelmoraAudioProcessor::setProgramTreeInternal (int index, juce::ValueTree program)
{
    state.setProgramTree (index, program);
}

void VelmoraAudioProcessor::removeProgramInternal (int index, int nextProgram)
{
    if (state.getNumPrograms() >= 2)
        state.removeProgramTree (index, nextProgram);
}

void VelmoraAudioProcessor::appendAndSelectProgram (juce::ValueTree program)
{
    audioQueue.call (&VelmoraAudioProcessor::appendAndSelectProgramInternal, this, program);
}

void VelmoraAudioProcessor::appendAndSelectProgramInternal (juce::ValueTree program)
{
    if (! PluginState::isValidProgramTree (program))
        return;

    const int index = state.getNumPrograms();
    state.addProgramTree (index, program);
    state.getProgramChangeManager().setTargetProgram (index);
}

void VelmoraAudioProcessor::learnMidiControl (int parameter, float min, float max)
{
    midiProcessor.learn (parameter, min, max, kLearnTimeoutMilliseconds);
}

}
