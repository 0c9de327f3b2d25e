#pragma once

#include "core/presets/PresetProvider.h"

#include <juce_data_structures/juce_data_structures.h>

namespace Halvorn
{
/** Programs kept once and shared read-only by every state tree that holds them unedited:
    the factory bank of every instance, in both copies of its state.

    A tree holds a shared program through a stand-in: a "preset" node whose one property
    refers to the program, which never changes again. A state resolves a stand-in with
    contentOf wherever it reads a program, and replaces it by a copy of its own before it
    changes the program. Every copy a state hands out, and every byte it writes, holds the
    program itself, so no stand-in ever leaves the state; only the owning thread's own tree
    (getState, and the trees listeners on the state's own queue are given) shows them.

    Threads: shared programs are only ever read, so any number of threads may read them at
    once; stand-ins are nodes like any other and belong to the tree that holds them. */
namespace SharedPrograms
{
/** True when node stands in for a shared program. */
bool isStandIn (const juce::ValueTree& node) noexcept;

/** The program node stands in for; node itself when it is no stand-in. */
juce::ValueTree contentOf (const juce::ValueTree& node);

/** A new stand-in for program, which must never be changed afterwards. */
juce::ValueTree makeStandIn (const juce::ValueTree& program);

/** A "state" tree equal, once its stand-ins are resolved, to PluginProcessorState::createState
    of provider, every program of its bank a stand-in. The factory presets' programs are built
    once per process and shared by every state made from them; another provider's programs
    are built for each call. */
juce::ValueTree createState (const PresetProvider& provider);

/** A deep copy of tree, each stand-in in it replaced by a new copy of its program. */
juce::ValueTree copyResolved (const juce::ValueTree& tree);
}
}
