#include "core/state/PluginState.h"

#include "core/state/StateTreeIds.h"
#include "core/state/TreeReader.h"
#include "engine/parameters/VelmoraParameterIndex.h"

#include <cstdio>

namespace Halvorn
{
namespace
{
// Buffer of the file output stream when writing tree files.
constexpr size_t treeFileBufferBytes = 16384;

bool everyChildHas (const juce::ValueTree& node, std::initializer_list<const juce::Identifier*> properties)
{
    for (const auto& child : node)
        for (auto* property : properties)
            if (! child.hasProperty (*property))
                return false;

    return true;
}
}

bool PluginState::isValidMidiTree (juce::ValueTree midi)
{
    if (! midi.isValid())
        return false;

    auto controllers = midi.getChildWithName (StateTreeIds::controllers);

    // At most one controller per source and one entry per parameter in each: more than the
    // map can hold (a hostile file may list millions) is refused before anything is copied.
    if (! controllers.isValid() || controllers.getNumChildren() > MidiControl::kNumSources)
        return false;

    for (const auto& controller : controllers)
    {
        if (! controller.hasProperty (StateTreeIds::tag) || controller.getNumChildren() > kNumParameters)
            return false;

        if (! everyChildHas (controller, { &StateTreeIds::tag, &StateTreeIds::min, &StateTreeIds::max }))
            return false;
    }

    return true;
}

bool PluginState::isValidProgramTree (juce::ValueTree preset)
{
    if (! preset.isValid())
        return false;

    for (auto* text : { &StateTreeIds::name, &StateTreeIds::category, &StateTreeIds::author, &StateTreeIds::url, &StateTreeIds::info })
        if (! preset.hasProperty (*text))
            return false;

    auto parameters = preset.getChildWithName (StateTreeIds::parameters);

    // At most one value per program parameter, as the program holds them.
    if (! parameters.isValid() || parameters.getNumChildren() > kNumProgramParameters)
        return false;

    if (! everyChildHas (parameters, { &StateTreeIds::tag, &StateTreeIds::value }))
        return false;

    return isValidMidiTree (preset.getChildWithName (StateTreeIds::midi));
}

bool PluginState::isValidBankTree (juce::ValueTree presets)
{
    if (! presets.isValid())
        return false;

    for (const auto& preset : presets)
        if (! isValidProgramTree (preset))
            return false;

    return true;
}

bool PluginState::isValidStateTree (juce::ValueTree state)
{
    return isValidStateTree (state, [] (const juce::ValueTree& program)
                             { return isValidProgramTree (program); });
}

bool PluginState::isValidStateTree (juce::ValueTree state, const std::function<bool (const juce::ValueTree&)>& isValidProgram)
{
    if (! state.isValid())
        return false;

    if (! state.hasProperty (StateTreeIds::currentProgramIndex) || ! state.hasProperty (StateTreeIds::version))
        return false;

    auto presets = state.getChildWithName (StateTreeIds::presets);

    if (! presets.isValid())
        return false;

    for (const auto& preset : presets)
        if (! isValidProgram (preset))
            return false;

    auto parameters = state.getChildWithName (StateTreeIds::parameters);
    return parameters.isValid() && everyChildHas (parameters, { &StateTreeIds::tag, &StateTreeIds::value });
}

juce::ValueTree PluginState::readAndCheckBankTree (juce::File file)
{
    auto bank = readTreeFileChecked (file, StateTreeIds::presets);
    return isValidBankTree (bank) ? bank : juce::ValueTree();
}

bool PluginState::write (const juce::ValueTree& tree, juce::File file)
{
    juce::MemoryOutputStream content;
    tree.writeToStream (content);

    // The new content goes to a file beside the target first, so that a failure
    // part-way (full disk, lost volume) never costs the user the old file.
    juce::TemporaryFile temporary (file);
    auto temporaryFile = temporary.getFile();

    {
        juce::FileOutputStream out (temporaryFile, treeFileBufferBytes);

        if (! out.openedOk())
            return false;

        auto written = out.write (content.getData(), content.getDataSize());
        out.flush();

        if (! written || out.getStatus().failed())
            return false;
    }

    // A short write is not reported by the stream, so the size on disk is the proof.
    if (temporaryFile.getSize() != static_cast<juce::int64> (content.getDataSize()))
        return false;

    // rename() replaces the target in one step; the old file stays when it fails
    // (for instance when the target is a directory).
    return std::rename (temporaryFile.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;
}
}
