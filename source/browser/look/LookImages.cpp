/*
 * Looks an image up by name through a provider made for that call alone.
 */
#include "browser/look/LookImages.h"

#include "images/ImageProvider.h"

namespace Halvorn
{
juce::Image loadLookImage (const char* resourceName)
{
    BinaryData::ImageProvider provider;
    return provider.getImageForIdentifier (juce::var (juce::String (resourceName)));
}

} // namespace Halvorn
