// Feeds arbitrary bytes to the checked tree reader and the validators. A tree the
// reader accepts must be readable again once written, and write the same bytes then
// (bytes, not values, are compared: a NaN property never equals itself), and it must be
// the tree JUCE's own reader makes of the same bytes, stored values brought into range;
// so must both trees that the pair reader makes of them. No tree read holds a parameter
// value or controller bound outside 0..1.
#include "StoredValueCheck.h"
#include "core/state/PluginState.h"
#include "core/state/StoredValues.h"
#include "core/state/TreePairBuilder.h"
#include "core/state/TreeReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto tree = Halvorn::readTreeChecked (data, size);
    const auto pair = Halvorn::readTreePairChecked (data, size, 1, Halvorn::PluginState::isValidProgramTree);

    // The pair reader refuses exactly what the reader refuses.
    if (! tree.isValid())
    {
        if (pair.tree.isValid() || pair.copy.isValid())
            std::abort();

        return 0;
    }

    Halvorn::PluginState::isValidStateTree (tree);
    Halvorn::PluginState::isValidBankTree (tree);
    Halvorn::PluginState::isValidProgramTree (tree);
    Halvorn::PluginState::isValidMidiTree (tree);

    juce::MemoryOutputStream rewritten;
    tree.writeToStream (rewritten);

    VelmoraFuzz::abortOnValueOutOfRange (tree);

    juce::MemoryOutputStream asJuceReadsIt;
    auto juceTree = juce::ValueTree::readFromData (data, size);
    Halvorn::clampStoredValues (juceTree);
    juceTree.writeToStream (asJuceReadsIt);

    if (rewritten.getMemoryBlock() != asJuceReadsIt.getMemoryBlock())
        std::abort();

    for (const auto& built : { pair.tree, pair.copy })
    {
        VelmoraFuzz::abortOnValueOutOfRange (built);
        juce::MemoryOutputStream pairBytes;
        built.writeToStream (pairBytes);

        if (pairBytes.getMemoryBlock() != asJuceReadsIt.getMemoryBlock())
            std::abort();
    }

    auto again = Halvorn::readTreeChecked (rewritten.getData(), rewritten.getDataSize());

    juce::MemoryOutputStream rewrittenAgain;
    again.writeToStream (rewrittenAgain);

    if (! again.isValid() || rewritten.getMemoryBlock() != rewrittenAgain.getMemoryBlock())
        std::abort();

    return 0;
}
