#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace Halvorn
{
/** Converts a legacy program chunk (a raw 1784-byte record or a tagged chunk) into a
    "preset" tree in the category "Imported". Any other data is read as a binary tree
    through the checked reader and returned unvalidated (invalid when unreadable). */
juce::ValueTree convertVstProgramChunk (const void* data, int size);

/** Converts a legacy bank chunk (a raw bank or a tagged chunk) into a "presets" tree of
    100 programs. Other data gives the current bank of an older multi-bank state, a
    current bank tree, or an invalid tree. Tagged records naming a program outside
    0..99 or a controller outside 0..129 are skipped. */
juce::ValueTree convertVstBankChunk (const void* data, int size);

/** True when the program's values (its "parameters" children, by position) differ
    from the Init values by a total of at most 1.0; used to offer importing only the
    programs of a legacy bank that hold something. */
bool isEmptyProgram (juce::ValueTree preset);
}
