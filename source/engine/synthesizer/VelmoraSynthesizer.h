#pragma once

#include "engine/synthesizer/Synthesizer.h"

namespace Halvorn
{
class VelmoraVoice;

/** The instrument's synthesizer: one voice, one sound. */
class VelmoraSynthesizer : public Synthesizer
{
public:
    ~VelmoraSynthesizer() override;

    /** The first voice when it is a VelmoraVoice, else null. */
    VelmoraVoice* getCurrentVoice();
};

}
