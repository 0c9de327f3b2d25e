#pragma once

#include "engine/synthesizer/Synthesizer.h"

namespace Halvorn
{
class VelmoraVoice;

/** The instrument's synthesiser: one VelmoraVoice and one VelmoraSound, added by the processor. */
class VelmoraSynthesizer : public Synthesizer
{
public:
    VelmoraSynthesizer() = default;
    ~VelmoraSynthesizer() override;

    /** The first voice if it is a VelmoraVoice, else null; read under the synthesiser's lock.
        The processor uses it to register the voice, pass the tempo and prepare or flush it. */
    VelmoraVoice* getCurrentVoice();
};

} // namespace Halvorn
