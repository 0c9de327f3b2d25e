// The 2.4 plug-in ABI under the folder names JUCE's wrapper and host code
// include. The declarations come from Debian's free header set (fst-dev).
#pragma once

// The header set marks the few constants it has not confirmed (surround speaker
// positions) as deprecated; JUCE's tables name them all.
#ifndef FST_DONT_DEPRECATE_UNKNOWN
#define FST_DONT_DEPRECATE_UNKNOWN 1
#endif

#include <pluginterfaces/fst/aeffectx.h>
