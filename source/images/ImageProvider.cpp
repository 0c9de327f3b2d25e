/*
 * Finds embedded images by name and decodes them on demand. A name is hashed and looked up by
 * binary search in a sorted table that is built at first use; the address of the data found then
 * serves as the key into the image cache. An image is decoded only when the cache has no entry
 * under that key.
 */
#include "images/ImageProvider.h"

#include "VelmoraImageData.h"

#include <algorithm>
#include <vector>

namespace BinaryData
{
namespace
{
struct Resource
{
    juce::uint32 hash;
    const char* data;
    int size;
};

// The embedded images sorted by the hash of their names, built once from the
// generated data. The hashes of the names are distinct (a test checks it), so the
// hash alone selects an entry.
const std::vector<Resource>& getResourcesByHash()
{
    // Initialising a function-local static is thread-safe, so concurrent first callers wait for
    // one build and afterwards only read the table.
    static const std::vector<Resource> resources = []
    {
        std::vector<Resource> table;
        table.reserve ((size_t) VelmoraImageData::namedResourceListSize);

        for (int i = 0; i < VelmoraImageData::namedResourceListSize; ++i)
        {
            const char* name = VelmoraImageData::namedResourceList[i];
            int size = 0;
            const char* data = VelmoraImageData::getNamedResource (name, size);
            table.push_back ({ ImageProvider::hashResourceName (name), data, size });
        }

        // The binary search in getNamedResource needs this ascending order by hash.
        std::sort (table.begin(), table.end(), [] (const Resource& a, const Resource& b)
                   { return a.hash < b.hash; });
        return table;
    }();

    return resources;
}
} // namespace

juce::uint32 ImageProvider::hashResourceName (const char* resourceNameUTF8) noexcept
{
    juce::uint32 hash = 0;

    // The signed char cast gives bytes from 0x80 up the same negative value whether plain char is
    // signed or not. "ab" gives 97 * 31 + 98 = 3105.
    for (const char* c = resourceNameUTF8; *c != 0; ++c)
        hash = hash * 31u + (juce::uint32) (juce::int32) (signed char) *c;

    return hash;
}

const char* ImageProvider::getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes) const
{
    // Set first, so that every early return leaves a size of 0.
    dataSizeInBytes = 0;

    if (resourceNameUTF8 == nullptr || *resourceNameUTF8 == 0)
        return nullptr;

    const auto hash = hashResourceName (resourceNameUTF8);
    const auto& resources = getResourcesByHash();
    const auto found = std::lower_bound (resources.begin(), resources.end(), hash, [] (const Resource& r, juce::uint32 h)
                                         { return r.hash < h; });

    // lower_bound yields the first entry whose hash is not below the wanted one, which may be a
    // different hash or the end of the table.
    if (found == resources.end() || found->hash != hash)
        return nullptr;

    dataSizeInBytes = found->size;
    return found->data;
}

juce::Image ImageProvider::getImageForIdentifier (const juce::var& imageIdentifier)
{
    int size = 0;
    // The text behind toRawUTF8 lives only until this statement ends; the returned pointer refers
    // to the table's data and stays valid.
    const char* data = getNamedResource (imageIdentifier.toString().toRawUTF8(), size);

    if (data == nullptr)
        return {};

    const auto hashCode = getCacheHashCode (data);
    auto image = juce::ImageCache::getFromHashCode (hashCode);

    if (image.isNull())
    {
        image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        juce::ImageCache::addImageToCache (image, hashCode);
    }

    return image;
}

juce::int64 ImageProvider::getCacheHashCode (const char* resourceData) noexcept
{
    // Goes through an integer as wide as a pointer before widening to 64 bits, so it works for
    // 32-bit addresses too. The key is only meaningful within the running process.
    return (juce::int64) (juce::pointer_sized_int) resourceData;
}

juce::var ImageProvider::getIdentifierForImage (const juce::Image&)
{
    return {};
}

int ImageProvider::getNumResources() noexcept
{
    return VelmoraImageData::namedResourceListSize;
}

const char* ImageProvider::getResourceName (int index) noexcept
{
    // A negative index or one at or past the table size gives null.
    return juce::isPositiveAndBelow (index, VelmoraImageData::namedResourceListSize) ? VelmoraImageData::namedResourceList[index]
                                                                                     : nullptr;
}

} // namespace BinaryData
