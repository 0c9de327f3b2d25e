/*
 * Decodes a set of embedded images in parallel and hands the results to the image cache. The
 * constructor fills and sorts the work list before any thread starts; from then on helpers and
 * finish() claim entries through one shared atomic index, without a lock. Only finish() publishes
 * the images, after the helpers have been joined.
 */
#include "images/ImageDecoding.h"

#include "images/ImageProvider.h"

#include <algorithm>

namespace BinaryData
{
ImageDecoding::ImageDecoding (const std::vector<const char*>& resourceNames, int maxHelperThreads)
{
    for (const auto* name : resourceNames)
    {
        int size = 0;
        const char* data = ImageProvider().getNamedResource (name, size);
        // Two names can lead to the same data; listing it once avoids decoding it twice.
        const auto listed = std::any_of (decodings.begin(), decodings.end(), [data] (const Decoding& d)
                                         { return d.data == data; });

        if (data != nullptr && ! listed && juce::ImageCache::getFromHashCode (ImageProvider::getCacheHashCode (data)).isNull())
            decodings.push_back ({ data, size, {} });
    }

    // The largest first, so that no thread is left with a large one at the end.
    std::sort (decodings.begin(), decodings.end(), [] (const Decoding& a, const Decoding& b)
               { return a.size > b.size; });

    // A negative maximum counts as 0, and 4 helpers for 2 images become 2. With 0 helpers,
    // finish() decodes everything itself.
    const auto numHelpers = std::min ((size_t) std::max (0, maxHelperThreads), decodings.size());

    for (size_t i = 0; i < numHelpers; ++i)
        helpers.emplace_back ([this]
                              { decodeRemaining(); });
}

// A helper in the middle of an image still completes it, so the wait can last as long as one
// decode.
ImageDecoding::~ImageDecoding()
{
    // Nothing is left to take for a helper that has not started yet.
    nextToTake = decodings.size();
    joinHelpers();
}

void ImageDecoding::finish()
{
    if (std::exchange (finished, true))
        return;

    decodeRemaining();
    // The join also makes the helpers' writes to the images visible here, so it must come before
    // the loop that reads them.
    joinHelpers();

    for (const auto& decoding : decodings)
        juce::ImageCache::addImageToCache (decoding.image, ImageProvider::getCacheHashCode (decoding.data));
}

void ImageDecoding::decodeRemaining()
{
    // The atomic increment gives each index to one thread, so no two write the same entry. The
    // index may run past the end, which just ends the loop.
    for (auto i = nextToTake++; i < decodings.size(); i = nextToTake++)
        decodings[i].image = juce::ImageFileFormat::loadFrom (decodings[i].data, (size_t) decodings[i].size);
}

void ImageDecoding::joinHelpers()
{
    for (auto& helper : helpers)
        if (helper.joinable())
            helper.join();
}

} // namespace BinaryData
