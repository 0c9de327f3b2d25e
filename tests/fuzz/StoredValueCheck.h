#pragma once

#include "core/state/StateTreeIds.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdlib>

namespace VelmoraFuzz
{
/** True when the value is a number in 0..1 (NaN is not), read as the loaders read it. */
inline bool isInRange (const juce::var& stored)
{
    const auto number = (double) stored;
    return number >= 0.0 && number <= 1.0;
}

/** Stops the run when a tree that was read holds a parameter value or a controller bound
    that is NaN, infinite or outside 0..1: every reader brings them into range. */
inline void abortOnValueOutOfRange (const juce::ValueTree& tree)
{
    namespace ids = Halvorn::StateTreeIds;

    if (tree.hasType (ids::parameters))
        for (const auto& parameter : tree)
            if (parameter.hasProperty (ids::value) && ! isInRange (parameter[ids::value]))
                std::abort();

    if (tree.hasType (ids::entry))
        for (const auto* bound : { &ids::min, &ids::max })
            if (tree.hasProperty (*bound) && ! isInRange (tree[*bound]))
                std::abort();

    for (const auto& child : tree)
        abortOnValueOutOfRange (child);
}
}
