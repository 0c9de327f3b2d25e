// The preset lab: renders factory presets through the synthesiser and its voice,
// measures each one and checks the bank against what its categories promise.
//
//     velmora_presetlab measure  <output folder>
//         renders the factory table as compiled in;
//     velmora_presetlab generate <output folder> <FactoryPresetValues.cpp>
//         designs the rows from names and categories, levels them on their phrases,
//         writes them into the table file and measures the result.
//
// Each preset is played on its category phrase at velocity 100 and at velocity 127, and
// over the note range (notes 36 to 84, each held and released) at velocity 127. Both modes
// write presets.csv, presets.png (a spectrogram per preset grouped by category, captioned
// with its peak at velocity 127, its loudness and its most alike row), a few WAV renders
// per category, and print the acceptance table; the exit code is non-zero when a check
// fails.

#include "PresetLab.h"

#include "core/presets/VelmoraPresetProvider.h"
#include "engine/parameters/VelmoraParameterIndex.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <thread>

namespace
{
using namespace PresetLab;
using Halvorn::VelmoraPresetProvider;

/** The loudness the generator levels every designed row to, on its phrase at velocity 100. */
constexpr float kTargetLoudnessLufs = -22.0f;

/** The highest sample peak the generator allows at velocity 127: the bank's -1 dBFS ceiling,
    less a margin for the rounding of the level value and small changes of the voice. */
constexpr float kLevellingPeakDb = -1.5f;

/** How far a key's echoes may rise above the key before the generator calls it a runaway. */
constexpr float kEchoRiseLimitDb = 1.0f;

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

/** The band-pass delay's loop gains when its band sits high above a high key: the echoes then
    grow until its limiter holds them, far above the key that fed them. The row keeps the highest
    of a few lower feedback settings that holds its echoes below its keys, or its own when none
    does (the rise then has another cause). */
void tameBandPassEchoes (Row& v, const Phrase& phrase)
{
    if (v[Halvorn::kDelayEnable] != 1.0f || v[Halvorn::kBpfDelayMix] <= 0.0f || measureFullVelocity (v, phrase).echoRiseDb <= kEchoRiseLimitDb)
        return;

    auto lower = v;
    for (int step = 0; step < 8; ++step)
    {
        lower[Halvorn::kBpfDelayFeedback] = asWritten (0.8f * lower[Halvorn::kBpfDelayFeedback]);
        if (measureFullVelocity (lower, phrase).echoRiseDb <= kEchoRiseLimitDb)
        {
            v = lower;
            return;
        }
    }
}

/** Sets the program level so that the phrase reaches the target loudness, unless the loudest
    key at velocity 127 would then peak above the ceiling. The program level is the last gain of
    the voice, so one measurement is enough. */
void level (Row& v, const Phrase& phrase)
{
    const auto m = measure (render (v, phrase));
    const auto loud = measureFullVelocity (v, phrase);
    const float change = std::min (kTargetLoudnessLufs - m.loudnessLufs, kLevellingPeakDb - loud.peakDb());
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
    const int numRows = VelmoraPresetProvider::kNumPresetRows; // Init is measured with the bank
    const Row init = compiledRow (VelmoraPresetProvider::kInitPresetRow);
    auto presetOf = [&] (int row) -> const Halvorn::PresetProvider::Preset&
    { return row == VelmoraPresetProvider::kInitPresetRow ? provider.getDefaultPreset() : provider.getPreset (row); };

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
                        const auto phrase = phraseFor (preset.getCategory(), row);
                        tameBandPassEchoes (v, phrase);
                        level (v, phrase);
                        rows[(size_t) row] = v; });

    if (mode == "generate" && ! writeTable (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]), rows))
    {
        std::cerr << "could not write the table\n";
        return 1;
    }

    // Render and measure every row; a few renders per category are kept as WAV files.
    std::vector<Result> results ((size_t) numRows);
    std::vector<juce::AudioBuffer<float>> kept ((size_t) numRows);
    std::map<juce::String, int> keptPerCategory;
    for (int row = 0; row < numRows; ++row)
        if (keptPerCategory[presetOf (row).getCategory()]++ < 3 || row == 206)
            kept[(size_t) row].setSize (2, 1);

    forEachRow ([&] (int row)
                {
                    const auto& preset = presetOf (row);
                    const auto phrase = phraseFor (preset.getCategory(), row);
                    const auto r = render (rows[(size_t) row], phrase);
                    auto& result = results[(size_t) row];
                    result.row = row;
                    result.name = preset.getName();
                    result.category = preset.getCategory();
                    result.fixed = isFixedRow (row);
                    result.m = measure (r);
                    result.loud = measureFullVelocity (rows[(size_t) row], phrase);
                    result.picture = spectrogram (r, 184, 64);
                    if (kept[(size_t) row].getNumSamples() > 0)
                        kept[(size_t) row] = r.audio; });

    const bool ok = checkAcceptance (results, rows, init);

    writeCsv (outFolder.getChildFile ("presets.csv"), results, rows);
    drawSheet (outFolder.getChildFile ("presets.png"), results);
    const auto wavFolder = outFolder.getChildFile ("preset-renders");
    wavFolder.createDirectory();
    for (const auto& result : results)
        if (kept[(size_t) result.row].getNumSamples() > 1)
            writeWav (wavFolder.getChildFile (juce::String (result.row).paddedLeft ('0', 3) + " " + result.name.replaceCharacters ("/!,'", "____") + ".wav"), kept[(size_t) result.row]);

    return ok ? 0 : 1;
}
