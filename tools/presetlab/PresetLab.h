#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace PresetLab
{
constexpr int kSampleRate = 48000;
constexpr int kNumValues = 121;

using Row = std::array<float, kNumValues>;

/** What a preset's phrase holds: the held note used for the envelope measures, then a
    short phrase typical of the category. */
struct Phrase
{
    int heldNote = 60;
    double holdSeconds = 2.0;
    double tailSeconds = 1.5;
    struct Event
    {
        double time;
        int note;
        bool on;
    };
    std::vector<Event> events; // after the held note and its tail
    double totalSeconds = 0.0;
};

Phrase phraseFor (const juce::String& category, int row);

struct Render
{
    juce::AudioBuffer<float> audio;
    Phrase phrase;
};

/** Renders one preset through the synthesiser and its one voice at 48 kHz, 120 bpm. */
Render render (const Row& values, const Phrase& phrase);

struct Measures
{
    float rmsDb[2]{}, peakDb[2]{}, dc[2]{};
    float centroidHz = 0, fundamentalHz = 0;
    float attackMs = 0, levelAfter1sDb = 0, releaseMs = 0;
    float pitchRangeSemitones = 0, ampModDb = 0, centroidRangeOctaves = 0;
    float width = 0;
    int nonFinite = 0;
};

Measures measure (const Render& r);

/** A small spectrogram of the whole render, log frequency upwards. */
juce::Image spectrogram (const Render& r, int width, int height);

/** The values of every factory row that the generator designs, from name and category. */
Row generateRow (int row, const juce::String& name, const juce::String& category, const Row& init);

/** Whether the row's category is carried by a tempo-synced movement. */
bool movesWithTempo (const Row& v);
bool usesSection (const Row& v, const Row& init, int section);
extern const char* const sectionNames[];
extern const int numSections;

} // namespace PresetLab
