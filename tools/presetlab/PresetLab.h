#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <vector>

namespace PresetLab
{
constexpr int kSampleRate = 48000;
constexpr int kNumValues = 121;

using Row = std::array<float, kNumValues>;

/** Velocity of the category phrases, as a player strikes most keys. */
constexpr int kPhraseVelocity = 100;

/** The hardest a key can strike: the headroom of a preset is measured at this velocity. */
constexpr int kLoudestVelocity = 127;

/** The note range a preset must play without clipping: every kRangeStep semitones from
    kRangeLowestNote to kRangeHighestNote, each held and then released into its tail. */
constexpr int kRangeLowestNote = 36, kRangeHighestNote = 84, kRangeStep = 6;
constexpr double kRangeHoldSeconds = 1.5, kRangeTailSeconds = 1.0, kRangeLeadInSeconds = 0.3;
constexpr int kRangeNotes = (kRangeHighestNote - kRangeLowestNote) / kRangeStep + 1;

/** After a key's release, what sounds from this time on are its echoes. */
constexpr double kEchoFromSeconds = 0.2;

/** What a preset's phrase holds: the held note used for the envelope measures, then a
    short phrase typical of the category. */
struct Phrase
{
    int heldNote = 60; // none when negative
    int velocity = kPhraseVelocity;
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

/** The keys of the note range at full velocity, one after another on the one voice. */
Phrase noteRangePhrase();

struct Render
{
    juce::AudioBuffer<float> audio;
    Phrase phrase;
};

/** Renders one preset through the synthesiser and its one voice at 48 kHz, 120 bpm. */
Render render (const Row& values, const Phrase& phrase);

/** Integrated loudness in LUFS (K-weighted, gated), as a loudness meter reads it. */
float integratedLoudness (const juce::AudioBuffer<float>& audio);

/** What a preset sounds like on the note range, level aside: cells in dB below its loudest. */
using Fingerprint = std::vector<float>;
Fingerprint fingerprint (const Render& range);

/** Root-mean-square difference of two fingerprints in dB; 0 for the same sound at any level. */
float distanceDb (const Fingerprint& a, const Fingerprint& b);

struct Measures
{
    float rmsDb[2]{}, peakDb[2]{}, dc[2]{};
    float centroidHz = 0, fundamentalHz = 0;
    float attackMs = 0, levelAfter1sDb = 0, releaseMs = 0;
    float pitchRangeSemitones = 0, ampModDb = 0, centroidRangeOctaves = 0;
    float width = 0;
    float loudnessLufs = 0;
    int nonFinite = 0;
};

Measures measure (const Render& r);

/** A preset struck as hard as a key can strike it: its category phrase and the note range at
    velocity 127, and what the note range sounds like. */
struct FullVelocity
{
    float phrasePeakDb = 0, phraseRmsDb = 0;
    float rangePeakDb = 0;
    int rangePeakNote = 0; // the key of the note range that sounds loudest
    float echoRiseDb = 0;  // how far a key's echoes rise above the key itself, at worst
    Fingerprint fingerprint;

    float peakDb() const
    {
        return std::max (phrasePeakDb, rangePeakDb);
    }
};

FullVelocity measureFullVelocity (const Row& values, const Phrase& categoryPhrase);

/** A small spectrogram of the whole render, log frequency upwards. */
juce::Image spectrogram (const Render& r, int width, int height);

/** Everything the lab knows of one row after measuring it. */
struct Result
{
    int row = 0;
    juce::String name, category;
    bool fixed = false; // a row the generator leaves as it stands
    Measures m;
    FullVelocity loud;
    juce::Image picture;
    int closestRow = -1; // the row that sounds most like this one on the note range
    float closestDb = 0;
    juce::StringArray failures; // the checks this row fails
};

/** Runs every check on the bank, marks each row's failures, prints the acceptance table and
    returns whether the bank passes. rows holds the values of every result's row. */
bool checkAcceptance (std::vector<Result>& results, const std::vector<Row>& rows, const Row& init);

/** The table of every measure, one line per row. */
void writeCsv (const juce::File& file, const std::vector<Result>& results, const std::vector<Row>& rows);

/** A spectrogram per preset, grouped by category, each captioned with its level figures. */
void drawSheet (const juce::File& file, const std::vector<Result>& results);

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio);

/** The values of every factory row that the generator designs, from name and category. */
Row generateRow (int row, const juce::String& name, const juce::String& category, const Row& init);

/** Whether the row's category is carried by a tempo-synced movement. */
bool movesWithTempo (const Row& v);
bool usesSection (const Row& v, const Row& init, int section);
extern const char* const sectionNames[];
extern const int numSections;

} // namespace PresetLab
