#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <thread>
#include <vector>

namespace BinaryData
{
/** Decodes a set of the embedded images on helper threads while its owner goes on with
    other work, and puts them into juce::ImageCache when the owner is ready for them
    (finish), where ImageProvider then finds them. The helpers only decode: they touch
    neither the cache nor anything else shared, and they have stopped before the object
    goes. Made, finished and destroyed on the message thread. */
class ImageDecoding
{
public:
    /** Starts decoding those of the named images that the cache does not hold yet on up to
        maxHelperThreads helper threads, the largest first; unknown names are skipped. */
    ImageDecoding (const std::vector<const char*>& resourceNames, int maxHelperThreads);
    /** Waits for the helpers. */
    ~ImageDecoding();

    /** Decodes, beside the helpers, whatever they have not taken yet, waits for them and
        puts every image into the cache. Later calls do nothing. */
    void finish();

private:
    struct Decoding
    {
        const char* data = nullptr;
        int size = 0;
        juce::Image image;
    };

    /** Takes the next image no thread has taken until none is left. */
    void decodeRemaining();
    void joinHelpers();

    std::vector<Decoding> decodings;
    std::atomic<size_t> nextToTake{ 0 };
    std::vector<std::thread> helpers;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE (ImageDecoding)
};

} // namespace BinaryData
