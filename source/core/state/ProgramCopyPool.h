#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>

namespace Halvorn
{
/** Program trees made ahead, so that a thread which must not allocate (the audio thread) can
    still get its own copy of a shared program: it takes a ready tree of the program's shape
    and fills in the program's names, texts and numbers, which allocates nothing.

    Every tree is made in the shape of one model program (the same node types, child counts
    and property names, in the same order); a program of another shape gets none.

    Threads: one thread takes trees (the owner of a state), one other thread makes them
    (refill), each without waiting for the other. */
class ProgramCopyPool
{
public:
    /** A pool of trees in the shape of model, which must never change; none are made yet. */
    explicit ProgramCopyPool (const juce::ValueTree& model);

    /** A tree equal to program, made ahead and filled in without allocating; invalid when
        none is ready or program has another shape than the model. Taker's side. */
    juce::ValueTree takeCopyOf (const juce::ValueTree& program);

    /** True when the pool holds fewer ready trees than it has room for. Taker's side. */
    bool needsRefill() const noexcept;

    /** True when the pool wants refill to run and nobody has been asked to run it since it
        last ran: the taker then hands refill to the maker's thread. Taker's side. */
    bool claimRefill() noexcept
    {
        return needsRefill() && ! refillClaimed.exchange (true);
    }

    /** Makes trees until every place is filled. Maker's side. */
    void refill();

    /** Trees the pool holds at most: enough for two programs to be copied twice each (for
        both copies of a state) before it is refilled. */
    static constexpr int kCapacity = 4;

private:
    /** True when tree has the model's shape and holds only plain values (numbers, booleans
        and texts), which are copied without allocating. */
    static bool hasShapeOf (const juce::ValueTree& tree, const juce::ValueTree& model);
    static void fillFrom (juce::ValueTree& target, const juce::ValueTree& source);

    const juce::ValueTree model;
    juce::ValueTree ready[kCapacity];
    std::atomic<std::uint32_t> made{ 0 }, taken{ 0 };
    std::atomic<bool> refillClaimed{ false };

    JUCE_DECLARE_NON_COPYABLE (ProgramCopyPool)
};
}
