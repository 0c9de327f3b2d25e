/*
 * Asks the held sound about a channel; an idle voice matches none.
 */
#include "engine/synthesizer/SynthesizerVoice.h"

bool SynthesizerVoice::isPlayingChannel (int channel) const
{
    return playingSound != nullptr && playingSound->appliesToChannel (channel);
}
