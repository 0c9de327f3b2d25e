// The preset lab: renders factory presets through the synthesiser and its voice,
// measures each one and checks the bank against what its categories promise.
//
//     velmora_presetlab measure  <output folder>
//         renders the factory table as compiled in;
//     velmora_presetlab generate <output folder> <FactoryPresetValues.cpp>
//         designs the rows from names and categories, levels them on their phrases,
//         writes them into the table file and measures the result.
//
// Both write presets.csv, presets.png (a spectrogram per preset grouped by category),
// a few WAV renders per category, and print the acceptance table; the exit code is
// non-zero when a check fails.

#include "PresetLab.h"

#include "core/presets/VelmoraPresetProvider.h"
#include "engine/parameters/VelmoraParameterIndex.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>

namespace
{
using namespace PresetLab;
using Halvorn::VelmoraPresetProvider;

const char* const categories[] = { "Bass", "Lead", "Keys", "Pad", "Arp", "Bleep", "Buzz", "SFX" };

bool isFixedRow (int row)
{
    return row == 0 || row == 87 || row == VelmoraPresetProvider::kInitPresetRow;
}

Row compiledRow (int row)
{
    Row r{};
    for (int i = 0; i < kNumValues; ++i)
        r[(size_t) i] = VelmoraPresetProvider::factoryPresetValue[row][i];
    return r;
}

/** A value as the table writes it: up to six significant digits, always with a point. */
std::string literal (float v)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.6g", (double) v);
    std::string s (text);
    if (s.find ('.') == std::string::npos && s.find ('e') == std::string::npos)
        s += ".0";
    return s + "f";
}

float asWritten (float v)
{
    return std::strtof (literal (v).c_str(), nullptr);
}

float meanOf (const float (&x)[2])
{
    return 0.5f * (x[0] + x[1]);
}

/** Trims the master level so that the phrase sits near -16 dBFS RMS with its peak below
    -1.5 dBFS. The master gain is the last stage of the voice, so one measurement is enough. */
void level (Row& v, const Phrase& phrase)
{
    const auto m = measure (render (v, phrase));
    const float rms = std::max (m.rmsDb[0], m.rmsDb[1]);
    const float peak = std::max (m.peakDb[0], m.peakDb[1]);
    const float change = std::min (-16.0f - rms, -1.5f - peak);
    if (std::isfinite (change))
        v[Halvorn::kAmp] = asWritten (juce::jlimit (0.0f, 1.0f, v[Halvorn::kAmp] * std::pow (10.0f, change / (20.0f * 3.9863141f)))); // L(v) = 15.85 v^3.986
}

bool writeTable (const juce::File& file, const std::vector<Row>& rows)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    int replaced = 0;

    for (auto& line : lines)
    {
        const int marker = line.indexOf ("}, // ");
        if (! line.trimStart().startsWith ("{ ") || marker < 0)
            continue;
        const int row = line.substring (marker + 6).getIntValue();
        if (row < 0 || row >= VelmoraPresetProvider::kNumFactoryPresets || isFixedRow (row))
            continue;

        juce::String body ("    { ");
        for (int i = 0; i < kNumValues; ++i)
            body << literal (rows[(size_t) row][(size_t) i]) << ", ";
        body << "0.0f, 0.0f " << line.substring (marker);
        line = body;
        ++replaced;
    }

    if (replaced != VelmoraPresetProvider::kNumFactoryPresets - 2)
        return false;
    while (lines.size() > 0 && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);
    return file.replaceWithText (lines.joinIntoString ("\n") + "\n", false, false, "\n");
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), kSampleRate, 2, 24, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

struct Result
{
    int row;
    juce::String name, category;
    Measures m;
    juce::Image picture;
};

void drawSheet (const juce::File& file, const std::vector<Result>& results)
{
    constexpr int columns = 8, cellW = 190, cellH = 86, pictureH = 64, header = 24;
    int height = 10;
    for (auto* category : categories)
    {
        const auto count = std::count_if (results.begin(), results.end(), [&] (const Result& r)
                                          { return r.category == category; });
        height += header + (int) ((count + columns - 1) / columns) * cellH;
    }

    juce::Image sheet (juce::Image::RGB, columns * cellW + 10, height, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff101418));
    int y = 10;

    for (auto* category : categories)
    {
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (16.0f, juce::Font::bold));
        g.drawText (category, 8, y, 400, header - 4, juce::Justification::centredLeft);
        y += header;
        int index = 0;

        for (const auto& r : results)
        {
            if (r.category != category)
                continue;
            const int x = 5 + (index % columns) * cellW, top = y + (index / columns) * cellH;
            g.drawImageAt (r.picture, x, top);
            g.setColour (juce::Colours::lightgrey);
            g.setFont (juce::Font (11.0f));
            g.drawText (juce::String (r.row) + " " + r.name, x, top + pictureH + 1, cellW - 8, 14, juce::Justification::centredLeft, true);
            ++index;
        }
        y += ((index + columns - 1) / columns) * cellH;
    }

    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (sheet, out);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::String mode = argc > 1 ? argv[1] : "";

    if (argc < 3 || (mode != "measure" && mode != "generate") || (mode == "generate" && argc < 4))
    {
        std::cerr << "usage: velmora_presetlab measure <output folder>\n"
                     "       velmora_presetlab generate <output folder> <FactoryPresetValues.cpp>\n";
        return 2;
    }

    const auto outFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    outFolder.createDirectory();
    VelmoraPresetProvider provider;
    const int numRows = provider.getNumPresets();
    const Row init = compiledRow (VelmoraPresetProvider::kInitPresetRow);

    std::vector<Row> rows ((size_t) numRows);
    for (int row = 0; row < numRows; ++row)
        rows[(size_t) row] = compiledRow (row);

    // Rows are independent: three workers share them. The first render builds the shared
    // wavetables before any worker starts.
    render (init, phraseFor ("Lead", 1));
    auto forEachRow = [&] (std::function<void (int)> work)
    {
        std::atomic<int> next{ 0 };
        std::vector<std::thread> workers;
        for (int w = 0; w < 3; ++w)
            workers.emplace_back ([&]
                                  {
                                      for (int row = next++; row < numRows; row = next++)
                                          work (row); });
        for (auto& w : workers)
            w.join();
    };

    if (mode == "generate")
        forEachRow ([&] (int row)
                    {
                        if (isFixedRow (row))
                            return;
                        const auto& preset = provider.getPreset (row);
                        auto v = generateRow (row, preset.getName(), preset.getCategory(), init);
                        for (auto& x : v)
                            x = asWritten (x);
                        level (v, phraseFor (preset.getCategory(), row));
                        rows[(size_t) row] = v; });

    if (mode == "generate" && ! writeTable (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]), rows))
    {
        std::cerr << "could not write the table\n";
        return 1;
    }

    // Render and measure every row.
    std::vector<Result> results;
    const auto wavFolder = outFolder.getChildFile ("preset-renders");
    wavFolder.createDirectory();

    juce::FileOutputStream csv (outFolder.getChildFile ("presets.csv"));
    csv.setPosition (0);
    csv.truncate();
    csv << "row,name,category,rms_l_db,rms_r_db,peak_l_db,peak_r_db,dc_l,dc_r,centroid_hz,fundamental_hz,attack_ms,"
           "level_after_1s_db,release_ms,pitch_mod_semitones,amp_mod_db,centroid_range_octaves,width,non_finite,tempo_synced\n";

    std::vector<Result> measured ((size_t) numRows);
    std::vector<juce::AudioBuffer<float>> kept ((size_t) numRows);
    std::map<juce::String, int> keptPerCategory;
    for (int row = 0; row < numRows; ++row)
        if (keptPerCategory[provider.getPreset (row).getCategory()]++ < 3 || row == 206)
            kept[(size_t) row].setSize (2, 1); // marks the rows written as WAV files

    forEachRow ([&] (int row)
                {
                    const auto& preset = provider.getPreset (row);
                    const auto r = render (rows[(size_t) row], phraseFor (preset.getCategory(), row));
                    measured[(size_t) row] = { row, preset.getName(), preset.getCategory(), measure (r), spectrogram (r, 184, 64) };
                    if (kept[(size_t) row].getNumSamples() > 0)
                        kept[(size_t) row] = r.audio; });

    for (int row = 0; row < numRows; ++row)
    {
        auto& result = measured[(size_t) row];
        const auto& category = result.category;
        const auto& m = result.m;

        csv << row << ",\"" << result.name << "\"," << category << ","
            << juce::String (m.rmsDb[0], 2) << "," << juce::String (m.rmsDb[1], 2) << "," << juce::String (m.peakDb[0], 2) << ","
            << juce::String (m.peakDb[1], 2) << "," << juce::String (m.dc[0], 5) << "," << juce::String (m.dc[1], 5) << ","
            << juce::String (m.centroidHz, 1) << "," << juce::String (m.fundamentalHz, 1) << "," << juce::String (m.attackMs, 0) << ","
            << juce::String (m.levelAfter1sDb, 2) << "," << juce::String (m.releaseMs, 0) << "," << juce::String (m.pitchRangeSemitones, 2) << ","
            << juce::String (m.ampModDb, 2) << "," << juce::String (m.centroidRangeOctaves, 2) << "," << juce::String (m.width, 3) << ","
            << m.nonFinite << "," << (movesWithTempo (rows[(size_t) row]) ? 1 : 0) << "\n";

        if (kept[(size_t) row].getNumSamples() > 1)
            writeWav (wavFolder.getChildFile (juce::String (row).paddedLeft ('0', 3) + " " + result.name.replaceCharacters ("/!,'", "____") + ".wav"), kept[(size_t) row]);
        results.push_back (std::move (result));
    }
    csv.flush();
    drawSheet (outFolder.getChildFile ("presets.png"), results);

    // Acceptance, counted per category.
    struct Tally
    {
        int rows = 0, finite = 0, dc = 0, peak = 0, rms = 0, character = 0;
    };
    std::map<juce::String, Tally> tally;
    std::map<juce::String, std::vector<float>> centroids;
    std::vector<juce::String> failures;

    for (const auto& r : results)
    {
        const auto& m = r.m;
        const auto& v = rows[(size_t) r.row];
        auto& t = tally[r.category];
        ++t.rows;
        const bool finite = m.nonFinite == 0;
        const bool dc = std::abs (m.dc[0]) < 0.01f && std::abs (m.dc[1]) < 0.01f;
        const bool peak = std::max (m.peakDb[0], m.peakDb[1]) <= -0.5f;
        const float rms = meanOf (m.rmsDb);
        const bool rmsOk = rms >= -30.0f && rms <= -8.0f;
        bool character = true;
        const auto& c = r.category;

        if (c == "Bass")
            character = m.fundamentalHz > 0 && m.fundamentalHz < 200.0f;
        else if (c == "Pad")
            character = m.attackMs >= 150.0f || m.releaseMs >= 500.0f;
        else if (c == "Keys")
            character = m.levelAfter1sDb <= -6.0f || m.releaseMs < 300.0f;
        else if (c == "Arp" || c == "Bleep")
            character = movesWithTempo (v);
        else if (c == "Buzz")
            character = v[Halvorn::kDrive] >= 0.1f || m.centroidHz > 2000.0f;
        else if (c == "SFX")
            character = m.pitchRangeSemitones >= 3.0f || m.centroidRangeOctaves >= 1.0f;

        t.finite += finite;
        t.dc += dc;
        t.peak += peak;
        t.rms += rmsOk;
        t.character += character;
        centroids[c].push_back (m.centroidHz);

        if (! (finite && dc && peak && rmsOk && character))
            failures.push_back (juce::String (r.row) + " " + r.name + " (" + c + "): " + (finite ? "" : "non-finite ") + (dc ? "" : "dc ") + (peak ? "" : "peak ") + (rmsOk ? "" : "rms ") + (character ? "" : "character ") + "rms " + juce::String (rms, 1) + " peak " + juce::String (std::max (m.peakDb[0], m.peakDb[1]), 1));
    }

    std::cout << "category  rows finite  dc  peak  rms  character\n";
    for (auto* c : categories)
    {
        const auto& t = tally[c];
        std::printf ("%-8s %5d %6d %4d %5d %4d %10d\n", c, t.rows, t.finite, t.dc, t.peak, t.rms, t.character);
    }

    auto median = [] (std::vector<float> x)
    {
        std::sort (x.begin(), x.end());
        return x.empty() ? 0.0f : x[x.size() / 2];
    };
    const float bassCentroid = median (centroids["Bass"]), leadCentroid = median (centroids["Lead"]);
    std::printf ("median centroid: Bass %.0f Hz, Lead %.0f Hz\n", (double) bassCentroid, (double) leadCentroid);
    bool ok = failures.empty() && bassCentroid < leadCentroid;

    std::set<Row> distinct (rows.begin(), rows.end());
    distinct.insert (init);
    std::printf ("distinct rows: %d of %d\n", (int) distinct.size(), numRows + 1);
    ok = ok && (int) distinct.size() == numRows + 1;

    for (int s = 0; s < numSections; ++s)
    {
        const auto used = std::count_if (rows.begin(), rows.end(), [&] (const Row& v)
                                         { return usesSection (v, init, s); });
        std::printf ("section %-8s used by %3d rows\n", sectionNames[s], (int) used);
        ok = ok && used >= 10;
    }

    for (const auto& f : failures)
        std::cout << "FAIL " << f << "\n";

    std::cout << (ok ? "acceptance holds\n" : "acceptance fails\n");
    return ok ? 0 : 1;
}
