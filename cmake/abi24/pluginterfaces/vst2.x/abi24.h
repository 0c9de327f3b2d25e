// The 2.4 plug-in ABI as JUCE's wrapper and host code expect it, built on
// Debian's free header set (fst-dev). JUCE includes this inside its own
// namespace, so it declares types only.
#pragma once

// The header set marks the few constants it has not confirmed (surround speaker
// positions) as deprecated; JUCE's tables name them all.
#ifndef FST_DONT_DEPRECATE_UNKNOWN
#define FST_DONT_DEPRECATE_UNKNOWN 1
#endif

// The header set's names as the ABI spells them (AEffect, VstEvents, ...).
#ifndef FST2VST
#define FST2VST 1
#endif

#include <pluginterfaces/fst/fst.h>

/** A speaker arrangement with room for eight speakers in the struct itself, as
    the ABI lays it out. The header set declares the speakers as a flexible
    array, but JUCE sizes its allocations as "the struct plus the speakers beyond
    eight", which would leave too little room. Same layout, fixed size. */
struct VelmoraAbi24SpeakerArrangement
{
    VstInt32 type;
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

#define VstSpeakerArrangement VelmoraAbi24SpeakerArrangement

/** A pin's properties with the reserved bytes that follow the short label in the ABI. The
    header set ends the struct at the short label, but a plug-in writes that label with its
    terminator, one byte past it: a host laid out without the reserved bytes would have its
    memory overwritten. */
struct VelmoraAbi24PinProperties
{
    char label[64];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[8];
    char reserved[48];
};

static_assert (sizeof (VelmoraAbi24PinProperties) == 128, "the ABI's pin properties take 128 bytes");

#define VstPinProperties VelmoraAbi24PinProperties
