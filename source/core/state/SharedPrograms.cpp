#include "core/state/SharedPrograms.h"

#include "core/presets/VelmoraPresetProvider.h"
#include "core/state/PluginProcessorState.h"
#include "core/state/StateTreeIds.h"

#include <typeinfo>

namespace Halvorn
{
namespace SharedPrograms
{
namespace ids = StateTreeIds;

namespace
{
/** The one property of a stand-in. Its value is an object, which no tree read from a stream
    can hold, so no stored or foreign tree is ever taken for a stand-in. */
const juce::Identifier sharedProgram{ "sharedProgram" };

class SharedProgram : public juce::ReferenceCountedObject
{
public:
    explicit SharedProgram (const juce::ValueTree& programToShare)
        : program (programToShare)
    {
    }

    const juce::ValueTree program;
};

const SharedProgram* sharedProgramOf (const juce::ValueTree& node) noexcept
{
    if (node.getNumProperties() != 1)
        return nullptr;

    return dynamic_cast<const SharedProgram*> (node.getProperty (sharedProgram).getObject());
}

/** state with every program of its bank replaced by a stand-in for it. */
juce::ValueTree withStandIns (juce::ValueTree state)
{
    auto presets = state.getChildWithName (ids::presets);

    for (int i = 0; i < presets.getNumChildren(); ++i)
    {
        auto program = presets.getChild (i);
        presets.removeChild (i, nullptr);
        presets.addChild (makeStandIn (program), i, nullptr);
    }

    return state;
}
}

bool isStandIn (const juce::ValueTree& node) noexcept
{
    return sharedProgramOf (node) != nullptr;
}

juce::ValueTree contentOf (const juce::ValueTree& node)
{
    if (const auto* shared = sharedProgramOf (node))
        return shared->program;

    return node;
}

juce::ValueTree makeStandIn (const juce::ValueTree& program)
{
    return juce::ValueTree (ids::preset, { { sharedProgram, juce::var (new SharedProgram (contentOf (program))) } });
}

juce::ValueTree createState (const PresetProvider& provider)
{
    if (typeid (provider) != typeid (VelmoraPresetProvider))
        return withStandIns (PluginProcessorState::createState (provider));

    // Built by the first instance of the process; every later one copies its stand-ins only.
    static const auto factoryState = withStandIns (PluginProcessorState::createState (provider));
    return factoryState.createCopy();
}

juce::ValueTree copyResolved (const juce::ValueTree& tree)
{
    if (const auto* shared = sharedProgramOf (tree))
        return shared->program.createCopy();

    juce::ValueTree copy (tree.getType());
    copy.copyPropertiesFrom (tree, nullptr);

    for (const auto& child : tree)
        copy.appendChild (copyResolved (child), nullptr);

    return copy;
}
}
}
