/*
 * Checks the embedded PNG images against the list in expectedImages(), first as a table of names
 * and hashes, then as raw bytes, then as decoded images. The lookup tests go from a name to bytes
 * and a length, while the image tests go through juce::ImageCache, which is shared by the whole
 * process. Cached images can therefore survive from one test into the next, so the decoding test
 * releases unused ones before it measures.
 */
#include "images/ImageDecoding.h"
#include "images/ImageProvider.h"
#include "ImageResourceTable.h"

#include <gtest/gtest.h>

#include <set>

using BinaryData::ImageProvider;

TEST (ImageProvider, TableHoldsExactlyTheExpectedNamesWithDistinctHashes)
{
    std::set<std::string> names, expected;
    std::set<juce::uint32> hashes;

    for (int i = 0; i < ImageProvider::getNumResources(); ++i)
    {
        names.insert (ImageProvider::getResourceName (i));
        hashes.insert (ImageProvider::hashResourceName (ImageProvider::getResourceName (i)));
    }

    for (const auto& spec : expectedImages())
        expected.insert (spec.name);

    EXPECT_EQ (ImageProvider::getNumResources(), 56);
    EXPECT_EQ (names, expected);
    // A set drops duplicates, so two names with one hash would leave 55 entries here.
    EXPECT_EQ (hashes.size(), 56u);
    EXPECT_EQ (ImageProvider::getResourceName (56), nullptr);
    EXPECT_EQ (ImageProvider::getResourceName (-1), nullptr);
}

// The lone byte 0xc3 is -61 as a signed char, so its hash is 4294967235 and not 195, whichever
// sign plain char has on the platform.
TEST (ImageProvider, NameHashFollowsTheFixedRule)
{
    EXPECT_EQ (ImageProvider::hashResourceName ("background_png"), 1427828632u);
    EXPECT_NE (ImageProvider::hashResourceName ("Background_png"), 1427828632u);

    // Bytes above 127 count as negative values.
    EXPECT_EQ (ImageProvider::hashResourceName ("\xc3"), (juce::uint32) (juce::int32) (signed char) 0xc3);
}

TEST (ImageProvider, EveryResourceIsACompletePngOfItsReportedLength)
{
    ImageProvider provider;

    for (const auto& spec : expectedImages())
    {
        int size = -1;
        const char* data = provider.getNamedResource (spec.name, size);
        ASSERT_NE (data, nullptr) << spec.name;
        ASSERT_GT (size, 20) << spec.name;
        EXPECT_EQ (juce::String (data + 1, 3), "PNG") << spec.name;
        // A PNG ends with a 12-byte IEND chunk: length, type and checksum of 4 bytes each, so the
        // type starts 8 bytes before the end. The size check above keeps this read inside the
        // data.
        EXPECT_EQ (juce::String (data + size - 8, 4), "IEND") << spec.name;
    }
}

TEST (ImageProvider, NamesOutsideTheTableGiveNothing)
{
    ImageProvider provider;
    // The 99 must be overwritten with 0 when a lookup fails, so that a caller is not left with a
    // stale length.
    int size = 99;

    EXPECT_EQ (provider.getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
    size = 99;
    EXPECT_EQ (provider.getNamedResource ("", size), nullptr);
    EXPECT_EQ (size, 0);

    for (const char* name : { "Background_png", "background_png ", "BACKGROUND_PNG", "background.png", "background", "glowblue_pn" })
    {
        size = 99;
        EXPECT_EQ (provider.getNamedResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
        EXPECT_TRUE (provider.getImageForIdentifier (juce::var (juce::String (name))).isNull()) << name;
    }

    EXPECT_TRUE (provider.getImageForIdentifier (juce::var()).isNull());
    EXPECT_TRUE (provider.getImageForIdentifier (juce::var (42)).isNull());
}

TEST (ImageProvider, ImagesAreDecodedOnceAndShared)
{
    ImageProvider provider;
    const juce::var name (juce::String ("knobblueunidirelight01_png"));
    const auto first = provider.getImageForIdentifier (name);
    ASSERT_TRUE (first.isValid());

    // Further providers must return the same pixel data, as juce::Image compares by shared data
    // and not by pixels. Their images are gone after each pass, which leaves two references at the
    // end: first and the cache.
    for (int control = 0; control < 10; ++control)
    {
        ImageProvider another;
        EXPECT_TRUE (another.getImageForIdentifier (name) == first);
    }

    // The first holder keeps the image in the cache until it lets go.
    EXPECT_EQ (first.getReferenceCount(), 2);
}

TEST (ImageProvider, NoImageMapsBackToAName)
{
    ImageProvider provider;
    const auto image = provider.getImageForIdentifier (juce::var (juce::String ("background_png")));

    EXPECT_TRUE (provider.getIdentifierForImage (image).isVoid());
    EXPECT_TRUE (provider.getIdentifierForImage ({}).isVoid());
}

TEST (ImageDecoding, PutsWhatItsHelpersDecodedIntoTheCache_SkippingUnknownNames)
{
    using BinaryData::ImageDecoding;
    const std::vector<const char*> names{ "background_png", "knobgreenbidircdark01_png", "no_such_png", "trigosc01_png", "background_png" };
    juce::ImageCache::releaseUnusedImages();

    {
        // Going before it is finished, it waits for its helpers and puts nothing in.
        ImageDecoding abandoned (names, 3);
    }

    for (const int helpers : { 0, 3 })
    {
        // Drops what the previous round decoded, which could otherwise satisfy the checks below.
        juce::ImageCache::releaseUnusedImages();
        ImageDecoding decoding (names, helpers);
        decoding.finish();
        decoding.finish();

        for (const auto* name : { "background_png", "knobgreenbidircdark01_png", "trigosc01_png" })
        {
            int size = 0;
            const auto* data = ImageProvider().getNamedResource (name, size);
            // Asks the cache itself before the provider, because the provider could decode a
            // missing image and hide the gap.
            const auto cached = juce::ImageCache::getFromHashCode (ImageProvider::getCacheHashCode (data));
            ASSERT_TRUE (cached.isValid()) << name << " with " << helpers << " helpers";
            EXPECT_TRUE (ImageProvider().getImageForIdentifier (juce::var (juce::String (name))) == cached) << name;
            EXPECT_TRUE (cached.getBounds() == juce::ImageFileFormat::loadFrom (data, (size_t) size).getBounds()) << name;
        }
    }
}
