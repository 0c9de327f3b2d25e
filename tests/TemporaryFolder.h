#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace VelmoraTest
{
/** Makes a new empty folder, named prefix plus a random suffix, in the temporary folder.
    The name is claimed in the same step that makes the folder, so test processes running
    side by side never end up sharing one. Returns an invalid File when nothing could be made. */
inline juce::File makeUniqueTemporaryFolder (const juce::String& prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (prefix + "-XXXXXX")
                       .getFullPathName()
                       .toStdString();

    if (mkdtemp (pattern.data()) == nullptr)
        return {};

    return juce::File (pattern);
}
}
