/*
 * Orders program names without regard to ASCII case and returns their bank positions.
 * sortedIndices sorts by operator<, which compares names first and indices on a tie.
 */
#include "browser/programs/NameIndexPair.h"

#include <algorithm>

namespace Halvorn
{
int compareNamesIgnoringAsciiCase (const juce::String& a, const juce::String& b) noexcept
{
    auto lower = [] (unsigned char c) noexcept
    { return c >= 'A' && c <= 'Z' ? (unsigned char) (c - 'A' + 'a') : c; };

    auto* left = reinterpret_cast<const unsigned char*> (a.toRawUTF8());
    auto* right = reinterpret_cast<const unsigned char*> (b.toRawUTF8());

    for (;; ++left, ++right)
    {
        const int difference = (int) lower (*left) - (int) lower (*right);

        // Testing one side for the end is enough, as equal bytes end together: "ab" against "abc"
        // stops at 0 - 99.
        if (difference != 0 || *left == 0)
            return difference;
    }
}

bool NameIndexPair::operator<(const NameIndexPair& other) const noexcept
{
    const int order = compareNamesIgnoringAsciiCase (name, other.name);
    // The tie-break keeps "Bass" and "bass" in bank order, which std::sort alone would not
    // promise.
    return order != 0 ? order < 0 : index < other.index;
}

std::vector<int> sortedIndices (std::vector<NameIndexPair> pairs)
{
    std::sort (pairs.begin(), pairs.end());

    std::vector<int> indices;
    indices.reserve (pairs.size());

    for (const auto& pair : pairs)
        indices.push_back (pair.index);

    return indices;
}

}
