#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace BinaryData
{
/** The plug-in's embedded PNG images by resource name ("background_png", ...).

    Every bitmap the editor, the browser and the look-and-feel draw is reached through
    this class. Decoded images live in juce::ImageCache under the address of their PNG
    data, so each one is decoded once and shared by everyone who asks for it. Holds no
    state: make one on the stack wherever images are needed. Message thread only for
    getImageForIdentifier; getNamedResource may be called from any thread.
*/
class ImageProvider : public juce::ComponentBuilder::ImageProvider
{
public:
    ImageProvider() = default;
    ~ImageProvider() override = default;

    /** The decoded image whose resource name is the identifier's text, or a null image
        when no resource has that name. */
    juce::Image getImageForIdentifier (const juce::var& imageIdentifier) override;

    /** Always a void var: no image maps back to a name. */
    juce::var getIdentifierForImage (const juce::Image& image) override;

    /** The PNG data of the named resource, its length in bytes written to dataSizeInBytes;
        null with a size of 0 for a null or empty name or a name outside the table. */
    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes) const;

    /** The hash that selects a resource: h = h * 31 + c over the name's bytes, each taken
        as a signed char, in wrapping 32-bit arithmetic. */
    static juce::uint32 hashResourceName (const char* resourceNameUTF8) noexcept;

    /** The hash code under which the decoded image of a resource's data lives in
        juce::ImageCache: the data's address, so each resource is decoded once. */
    static juce::int64 getCacheHashCode (const char* resourceData) noexcept;

    /** Number of images in the table. */
    static int getNumResources() noexcept;

    /** Resource name of entry i (0 .. getNumResources() - 1), in the table's order. */
    static const char* getResourceName (int index) noexcept;
};

} // namespace BinaryData
