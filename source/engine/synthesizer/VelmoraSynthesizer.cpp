/*
 * Fetches voice 0 as its concrete type.
 */
#include "engine/synthesizer/VelmoraSynthesizer.h"

#include "engine/voice/VelmoraVoice.h"

namespace Halvorn
{

VelmoraSynthesizer::~VelmoraSynthesizer() = default;

VelmoraVoice* VelmoraSynthesizer::getCurrentVoice()
{
    // The lock covers the lookup, not later use of the pointer.
    const juce::ScopedLock sl (lock);
    return dynamic_cast<VelmoraVoice*> (getVoice (0));
}

} // namespace Halvorn
