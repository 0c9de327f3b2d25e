#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Halvorn
{
/** A program's name with its position in the bank, as program lists sort them: names
    compared byte by byte in UTF-8 with ASCII letters taken without regard to case, equal
    names by ascending index. */
struct NameIndexPair
{
    juce::String name;
    int index = 0;

    bool operator<(const NameIndexPair& other) const noexcept;
};

/** Byte-wise comparison of two UTF-8 texts with ASCII letters folded to lower case: < 0,
    0 or > 0 as a sorts before, with or after b. Independent of the process's locale. */
int compareNamesIgnoringAsciiCase (const juce::String& a, const juce::String& b) noexcept;

/** The indices of the pairs in the order of NameIndexPair. */
std::vector<int> sortedIndices (std::vector<NameIndexPair> pairs);

}
