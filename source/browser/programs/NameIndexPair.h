#pragma once

#include <juce_core/juce_core.h>

#include <strings.h>

namespace Halvorn
{
/** A program's name with its bank index, in the order the program lists show: names
    compared byte by byte without regard to ASCII case, equal names by ascending index. */
struct NameIndexPair
{
    juce::String name;
    int index;

    bool operator<(const NameIndexPair& other) const
    {
        const int byName = strcasecmp (name.toRawUTF8(), other.name.toRawUTF8());
        return byName != 0 ? byName < 0 : index < other.index;
    }
};

}
