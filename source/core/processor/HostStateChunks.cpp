#include "core/legacy/IChunk.h"
#include "core/legacy/VstChunkConverter.h"
#include "core/legacy/VstProgram.h"
#include "core/processor/VelmoraAudioProcessor.h"
#include "core/state/StateTreeIds.h"
#include "core/state/TreeReader.h"
#include "core/state/TreePairBuilder.h"
#include "core/state/TreeStreamWriter.h"

#include <algorithm>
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

// Most threads besides the host's that a restore of a large state shares its work with.
constexpr int kMaxRestoreHelperThreads = 3;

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

bool VelmoraAudioProcessor::prepareStateToApply (juce::ValueTree& newState, const std::function<bool (const juce::ValueTree&)>& isValidProgram)
{
    if (! PluginState::isValidStateTree (newState, isValidProgram))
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

    // The state keeps two copies of the tree (the audio thread's own and the one other
    // threads read): both are built here, a large state's programs shared out among a few
    // threads while the bytes after them are still being checked, rather than the second
    // copied from the first under the state's lock.
    const auto helpers = std::min (kMaxRestoreHelperThreads, (int) std::thread::hardware_concurrency() - 1);
    auto built = readTreePairChecked (bytes, size, helpers, PluginState::isValidProgramTree);
    auto& tree = built.tree;

    if (! tree.isValid())
        return;

    auto& secondCopy = built.copy;

    if (! prepareStateToApply (tree, [&built] (const juce::ValueTree& program)
                               { return built.branchPassed (program); }))
        return;

    // The same bytes gave the same tree; only the index may have been brought into the bank.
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
    // Checked, copied, counted and room made here, so that the audio thread allocates nothing.
    if (! prepareStateToApply (newState))
        return;

    auto prepared = std::make_shared<PreparedState>();
    prepared->tree = newState;
    prepared->copy = newState.createCopy();
    prepared->names = PluginState::namesUsedBy (newState);
    state.reserveForPrograms (newState.getChildWithName (ids::presets).getNumChildren());
    audioQueue.call (&VelmoraAudioProcessor::setStateInternal, this, std::move (prepared));
}

void VelmoraAudioProcessor::setStateInternal (std::shared_ptr<PreparedState> newState)
{
    state.setState (newState->tree, newState->copy, &newState->names);
}

void VelmoraAudioProcessor::loadBank (juce::ValueTree bank, bool append)
{
    if (! append && (! bank.isValid() || bank.getNumChildren() == 0))
        return;

    // Copied, measured and room made here, so that a bank of any size costs the audio
    // thread no copy.
    state.reserveForPrograms ((append ? state.getNumPrograms() : 0) + bank.getNumChildren());
    audioQueue.call (&VelmoraAudioProcessor::loadBankInternal, this, std::make_shared<PluginState::PreparedBank> (state.prepareBank (bank, ! append)), append);
}

void VelmoraAudioProcessor::loadBankInternal (std::shared_ptr<PluginState::PreparedBank> bank, bool append)
{
    if (append)
        state.appendPreparedBankTree (*bank);
    else
        state.setPreparedBankTree (*bank);
}

namespace
{
/** A program copied and measured on the asking thread, ready to be posted to "Audio". */
std::shared_ptr<PluginState::PreparedProgram> prepareProgramRequest (PluginState& state, const juce::ValueTree& program)
{
    state.reserveForPrograms (state.getNumPrograms() + 1);
    return std::make_shared<PluginState::PreparedProgram> (PluginState::prepareProgram (program));
}
}

void VelmoraAudioProcessor::addProgram (int index, juce::ValueTree program)
{
    audioQueue.call (&VelmoraAudioProcessor::addProgramInternal, this, index, prepareProgramRequest (state, program));
}

void VelmoraAudioProcessor::addProgramInternal (int index, std::shared_ptr<PluginState::PreparedProgram> program)
{
    state.addPreparedProgramTree (index, *program);
}

void VelmoraAudioProcessor::setProgramTree (int index, juce::ValueTree program)
{
    audioQueue.call (&VelmoraAudioProcessor::setProgramTreeInternal, this, index, prepareProgramRequest (state, program));
}

void VelmoraAudioProcessor::setProgramTreeInternal (int index, std::shared_ptr<PluginState::PreparedProgram> program)
{
    state.setPreparedProgramTree (index, *program);
}

void VelmoraAudioProcessor::removeProgramInternal (int index, int nextProgram)
{
    if (state.getNumPrograms() >= 2)
        state.removeProgramTree (index, nextProgram);
}

void VelmoraAudioProcessor::appendAndSelectProgram (juce::ValueTree program)
{
    if (! PluginState::isValidProgramTree (program))
        return;

    audioQueue.call (&VelmoraAudioProcessor::appendAndSelectProgramInternal, this, prepareProgramRequest (state, program));
}

void VelmoraAudioProcessor::appendAndSelectProgramInternal (std::shared_ptr<PluginState::PreparedProgram> program)
{
    const int index = state.getNumPrograms();

    // A program the state refuses (it would not read back) is not selected either.
    if (state.addPreparedProgramTree (index, *program))
        state.getProgramChangeManager().setTargetProgram (index);
}

void VelmoraAudioProcessor::learnMidiControl (int parameter, float min, float max)
{
    midiProcessor.learn (parameter, min, max, kLearnTimeoutMilliseconds);
}

}
