#pragma once

#include "engine/synthesizer/SynthesizerSound.h"

namespace Halvorn
{

/** The instrument's one sound: it is played for every note on every channel. */
class VelmoraSound : public SynthesizerSound
{
public:
    /** Every note is played. */
    bool appliesToNote (int) override
    {
        return true;
    }

    /** Every channel is played. */
    bool appliesToChannel (int) override
    {
        return true;
    }
};

}
