/*
 * Turns the finished results into files: a CSV table, a PNG contact sheet and WAV renders. The
 * writers share no state and only read what they are given, so the closest rows and failures must
 * already be filled in by checkAcceptance. Each writer deletes its target first, because a JUCE
 * FileOutputStream opens an existing file at its end and would append to the old contents.
 */
#include "PresetLab.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>

namespace PresetLab
{
namespace
{
// Sets the order of the groups on the sheet and also filters it: a result whose category is not
// spelled exactly like one of these is not drawn, though it still gets its CSV line.
const char* const sheetGroups[] = { "Bass", "Lead", "Keys", "Pad", "Arp", "Bleep", "Buzz", "SFX", "Init" };

juce::String fixed (float x, int places)
{
    return juce::String (x, places);
}
} // namespace

void writeCsv (const juce::File& file, const std::vector<Result>& results, const std::vector<Row>& rows)
{
    file.deleteFile();
    juce::FileOutputStream csv (file);
    // The column names must stay in step with the order of the values streamed in the loop below;
    // nothing checks one against the other.
    csv << "row,name,category,rms_l_db,rms_r_db,peak_l_db,peak_r_db,dc_l,dc_r,centroid_hz,fundamental_hz,attack_ms,"
           "level_after_1s_db,release_ms,pitch_mod_semitones,amp_mod_db,centroid_range_octaves,width,non_finite,tempo_synced,"
           "loudness_lufs,rms_127_db,peak_127_phrase_db,peak_127_range_db,peak_127_range_note,echo_rise_db,closest_row,closest_db,fails\n";

    for (const auto& r : results)
    {
        const auto& m = r.m;
        // The name is quoted so that a comma in it does not split the column. The values are
        // looked up by r.row rather than by position in results, so rows must be indexed by row
        // number.
        csv << r.row << ",\"" << r.name << "\"," << r.category << ","
            << fixed (m.rmsDb[0], 2) << "," << fixed (m.rmsDb[1], 2) << "," << fixed (m.peakDb[0], 2) << ","
            << fixed (m.peakDb[1], 2) << "," << fixed (m.dc[0], 5) << "," << fixed (m.dc[1], 5) << ","
            << fixed (m.centroidHz, 1) << "," << fixed (m.fundamentalHz, 1) << "," << fixed (m.attackMs, 0) << ","
            << fixed (m.levelAfter1sDb, 2) << "," << fixed (m.releaseMs, 0) << "," << fixed (m.pitchRangeSemitones, 2) << ","
            << fixed (m.ampModDb, 2) << "," << fixed (m.centroidRangeOctaves, 2) << "," << fixed (m.width, 3) << ","
            << m.nonFinite << "," << (movesWithTempo (rows[(size_t) r.row]) ? 1 : 0) << ","
            << fixed (m.loudnessLufs, 2) << "," << fixed (r.loud.phraseRmsDb, 2) << "," << fixed (r.loud.phrasePeakDb, 2) << ","
            << fixed (r.loud.rangePeakDb, 2) << "," << r.loud.rangePeakNote << "," << fixed (r.loud.echoRiseDb, 2) << "," << r.closestRow << "," << fixed (r.closestDb, 2) << ","
            << r.failures.joinIntoString (" ") << "\n";
    }
}

void drawSheet (const juce::File& file, const std::vector<Result>& results)
{
    constexpr int columns = 8, cellW = 190, cellH = 100, pictureH = 64, header = 24;
    int height = 10;
    for (auto* group : sheetGroups)
    {
        // Counts first because the image needs its height before anything is drawn. Rounding up
        // gives 9 presets (9 + 7) / 8 = 2 lines of cells, so 24 + 200 pixels; an empty group keeps
        // its header only. The drawing loop must advance y by the same sums.
        const auto count = std::count_if (results.begin(), results.end(), [&] (const Result& r)
                                          { return r.category == group; });
        height += header + (int) ((count + columns - 1) / columns) * cellH;
    }

    juce::Image sheet (juce::Image::RGB, columns * cellW + 10, height, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff101418));
    int y = 10;

    for (auto* group : sheetGroups)
    {
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (16.0f, juce::Font::bold));
        g.drawText (group, 8, y, 400, header - 4, juce::Justification::centredLeft);
        y += header;
        int index = 0;

        for (const auto& r : results)
        {
            if (r.category != group)
                continue;
            // Fills left to right, then down: index 9 lands in column 1 of the second line, at x =
            // 195 and y + 100.
            const int x = 5 + (index % columns) * cellW, top = y + (index / columns) * cellH;
            g.drawImageAt (r.picture, x, top);
            g.setFont (juce::Font (11.0f));
            g.setColour (juce::Colours::lightgrey);
            g.drawText (juce::String (r.row) + " " + r.name, x, top + pictureH + 1, cellW - 8, 14, juce::Justification::centredLeft, true);

            // Peak at velocity 127, loudness, and the distance to the most alike row; red when a check fails.
            g.setColour (r.failures.isEmpty() ? juce::Colour (0xff8fbf8f) : juce::Colour (0xffff6060));
            const auto figures = "127: " + fixed (r.loud.peakDb(), 1) + " dB  " + fixed (r.m.loudnessLufs, 1) + " LUFS  ~" + juce::String (r.closestRow) + " " + fixed (r.closestDb, 1);
            g.drawText (figures, x, top + pictureH + 15, cellW - 8, 14, juce::Justification::centredLeft, true);
            ++index;
        }
        y += ((index + columns - 1) / columns) * cellH;
    }

    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (sheet, out);
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer owns the stream, and its destruction at the end of the function completes the WAV
    // header and closes the file.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), kSampleRate, 2, 24, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

} // namespace PresetLab
