#pragma once

#include "dsp/graph/SPKitConstants.h"
#include "dsp/graph/ScaleSamples.h"

namespace SPKit
{

/** Lets two units of one kind, the left and the right channel of a stereo path, run their
    per-sample recursions in one loop. Whichever of the two is pulled first pulls both inputs,
    runs both channels side by side and keeps the other's block until the other is pulled. Each
    channel keeps its own arithmetic in its own order, so every sample is the one the unit alone
    would give: only the two chains of dependent operations overlap in time.

    Both units must be pulled once per cycle with the same n, and the input of the one pulled
    second must be ready to pull when the first is pulled (a pull chain, not a block handed in
    by the consumer). */
template <typename Unit>
class ChannelPair
{
public:
    /** Pairs a and b with each other. */
    static void pair (Unit& a, Unit& b) noexcept
    {
        a.channelPair.partner = &b;
        b.channelPair.partner = &a;
    }

    /** The other channel, or null while unpaired. */
    Unit* getPartner() const noexcept
    {
        return partner;
    }

    /** The whole pull of a paired unit whose pair loop needs only both inputs: hands out the
        block kept for unit, or pulls both inputs with pullInput (channel, block) and runs both
        channels with runBoth (partner, partnerBlock), keeping the partner's block. Returns false,
        doing nothing, while unit is unpaired. */
    template <typename PullInput, typename RunBoth>
    bool process (Unit& unit, float* buffer, int n, PullInput&& pullInput, RunBoth&& runBoth)
    {
        if (partner == nullptr)
            return false;

        if (takePending (buffer, n))
            return true;

        Unit& other = *partner;
        float* const otherBuffer = other.channelPair.getPendingBlock();
        pullInput (unit, buffer);
        pullInput (other, otherBuffer);
        runBoth (other, otherBuffer);
        other.channelPair.setPending();
        return true;
    }

    /** Hands out the block kept for this unit, if the partner computed one; true when it did. */
    bool takePending (float* buffer, int n) noexcept
    {
        if (! pending)
            return false;

        pending = false;
        copySamples (buffer, pendingBlock, 0, n);
        return true;
    }

    /** The block this unit's pulled-first partner fills for it. */
    float* getPendingBlock() noexcept
    {
        return pendingBlock;
    }

    /** Marks the block as computed, to be taken at this unit's own pull. */
    void setPending() noexcept
    {
        pending = true;
    }

private:
    Unit* partner = nullptr;
    bool pending = false;
    alignas (kBufferAlignment) float pendingBlock[kMaxBlockSize];
};

}
