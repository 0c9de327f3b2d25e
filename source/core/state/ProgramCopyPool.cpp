/*
 * Keeps a ring of ready trees between a taking and a refilling thread, with two counters in place
 * of a lock. refill copies the model into free slots and raises made; takeCopyOf moves a tree out,
 * raises taken and then overwrites the values. Each counter is written by one side only, and their
 * difference is the number of ready trees: with made 6 and taken 4, two wait in slots 0 and 1.
 */
#include "core/state/ProgramCopyPool.h"

namespace Halvorn
{
namespace
{
/** Values copied into a tree without allocating: a text is shared, not copied. */
bool isPlainValue (const juce::var& value) noexcept
{
    return value.isVoid() || value.isInt() || value.isInt64() || value.isBool() || value.isDouble() || value.isString();
}
}

ProgramCopyPool::ProgramCopyPool (const juce::ValueTree& modelProgram)
    : model (modelProgram)
{
}

juce::ValueTree ProgramCopyPool::takeCopyOf (const juce::ValueTree& program)
{
    const auto next = taken.load (std::memory_order_relaxed);

    // The shape is checked before a slot is touched, so a refused program uses up no tree.
    if (next == made.load (std::memory_order_acquire) || ! hasShapeOf (program, model))
        return {};

    auto tree = std::move (ready[next % kCapacity]);
    // Released only after the move: once refill sees the new count, it may write to this slot
    // again.
    taken.store (next + 1, std::memory_order_release);
    fillFrom (tree, program);
    return tree;
}

bool ProgramCopyPool::needsRefill() const noexcept
{
    // Unsigned subtraction keeps the count right when made has wrapped past zero and taken has
    // not.
    return made.load (std::memory_order_acquire) - taken.load (std::memory_order_relaxed) < (std::uint32_t) kCapacity;
}

void ProgramCopyPool::refill()
{
    // A tree taken while this runs claims the next refill.
    refillClaimed.store (false);

    for (auto next = made.load (std::memory_order_relaxed); next - taken.load (std::memory_order_acquire) < (std::uint32_t) kCapacity; ++next)
    {
        // The model's texts are shared by the copy, so filling it in later never frees one.
        ready[next % kCapacity] = model.createCopy();
        made.store (next + 1, std::memory_order_release);
    }
}

bool ProgramCopyPool::hasShapeOf (const juce::ValueTree& tree, const juce::ValueTree& shape)
{
    if (tree.getType() != shape.getType() || tree.getNumProperties() != shape.getNumProperties() || tree.getNumChildren() != shape.getNumChildren())
        return false;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = shape.getPropertyName (i);

        if (tree.getPropertyName (i) != name || ! isPlainValue (tree.getProperty (name)) || ! isPlainValue (shape.getProperty (name)))
            return false;
    }

    for (int i = 0; i < tree.getNumChildren(); ++i)
        if (! hasShapeOf (tree.getChild (i), shape.getChild (i)))
            return false;

    return true;
}

void ProgramCopyPool::fillFrom (juce::ValueTree& target, const juce::ValueTree& source)
{
    for (int i = 0; i < source.getNumProperties(); ++i)
    {
        const auto name = source.getPropertyName (i);
        target.setProperty (name, source.getProperty (name), nullptr);
    }

    for (int i = 0; i < source.getNumChildren(); ++i)
    {
        // A ValueTree is a handle to a shared node, so filling child changes target itself.
        auto child = target.getChild (i);
        fillFrom (child, source.getChild (i));
    }
}
}
