// velmora_render: loads an installed plug-in through JUCE's hosting code, plays
// a short phrase with one of its factory presets and writes the sound to a WAV
// file. It proves the installed plug-in works without a sequencer.
//
//   velmora_render <plug-in file or bundle> <output.wav> [preset name]

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 256;
constexpr double kBeatsPerMinute = 120.0;
constexpr const char* kDefaultPreset = "Wonder Child";

// Times are in beats from the start of the phrase; phraseEventsForBlock turns them into samples.
struct PhraseNote
{
    int noteNumber;
    double startBeat;
    double lengthBeats;
};

// Two bars of a lead line; the overlapping pairs let the voice glide legato.
constexpr PhraseNote kPhrase[] = {
    { 57, 0.0, 0.5 },
    { 60, 0.5, 0.5 },
    { 64, 1.0, 0.75 },
    { 67, 1.5, 1.0 },
    { 65, 2.75, 0.5 },
    { 64, 3.25, 0.5 },
    { 62, 3.75, 0.5 },
    { 64, 4.25, 1.75 },
};
// The last note starts at 4.25 and lasts 1.75 beats, so it ends at 6.0. A longer phrase needs a
// larger value here, or its end falls into the tail or is cut off.
constexpr double kPhraseBeats = 6.0;
constexpr double kTailSeconds = 2.0;

// Returns the exit code, so that main can report and leave in one statement.
int fail (const juce::String& message)
{
    std::cerr << "velmora_render: " << message << std::endl;
    return 1;
}

/** Selects a program of the plug-in's own bank by name, through its state chunk:
    hosts cannot select programs, but the chunk names the current one. JUCE's VST3
    host keeps the plug-in's chunk, base64-encoded, inside an XML container. */
bool selectPresetByName (juce::AudioPluginInstance& plugin, const juce::String& presetName)
{
    juce::MemoryBlock hostChunk, chunk;
    plugin.getStateInformation (hostChunk);
    auto container = juce::AudioProcessor::getXmlFromBinary (hostChunk.getData(), (int) hostChunk.getSize());
    auto* component = container != nullptr ? container->getChildByName ("IComponent") : nullptr;

    // A container that is not XML, has no such child or holds undecodable text ends here, before
    // the plug-in's state has been touched.
    if (component == nullptr || ! chunk.fromBase64Encoding (component->getAllSubText()))
        return false;

    // Unreadable data gives an invalid tree without children, so the loop finds nothing and the
    // function returns false.
    auto state = juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());
    const auto presets = state.getChildWithName ("presets");

    for (int i = 0; i < presets.getNumChildren(); ++i)
    {
        // The name has to match exactly, including case; the first match wins.
        if (presets.getChild (i)["name"].toString() == presetName)
        {
            // Only the index changes; the rest of the state goes back as the plug-in delivered it.
            state.setProperty ("currentProgramIndex", i, nullptr);
            juce::MemoryOutputStream stream;
            state.writeToStream (stream);

            juce::XmlElement newContainer ("VST3PluginState");
            // Uses JUCE's own base64 form, which starts with the byte count, to match the
            // fromBase64Encoding call above.
            newContainer.createNewChildElement ("IComponent")->addTextElement (stream.getMemoryBlock().toBase64Encoding());
            juce::MemoryBlock newHostChunk;
            juce::AudioProcessor::copyXmlToBinary (newContainer, newHostChunk);
            plugin.setStateInformation (newHostChunk.getData(), (int) newHostChunk.getSize());
            // True means that the chunk was handed over; whether the plug-in accepted it is not
            // checked.
            return true;
        }
    }

    return false;
}

// Collects the note events within one block, with offsets from its start. At 120 bpm a beat is
// 24000 samples, so the note at beat 0.5 starts at sample 12000: in the block starting at 11776,
// at offset 224.
juce::MidiBuffer phraseEventsForBlock (int64_t blockStart, int numSamples)
{
    const auto samplesPerBeat = kSampleRate * 60.0 / kBeatsPerMinute;
    juce::MidiBuffer events;

    for (const auto& note : kPhrase)
    {
        const auto on = (int64_t) std::llround (note.startBeat * samplesPerBeat);
        const auto off = (int64_t) std::llround ((note.startBeat + note.lengthBeats) * samplesPerBeat);

        // The range includes the block's start but not its end, so an event on a boundary lands in
        // exactly one block. Events at the same sample keep the order in which they were added: at
        // 12000 the release of note 57 comes before the press of note 60.
        if (on >= blockStart && on < blockStart + numSamples)
            events.addEvent (juce::MidiMessage::noteOn (1, note.noteNumber, (juce::uint8) 100), (int) (on - blockStart));

        if (off >= blockStart && off < blockStart + numSamples)
            events.addEvent (juce::MidiMessage::noteOff (1, note.noteNumber), (int) (off - blockStart));
    }

    return events;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 3)
        return fail ("usage: velmora_render <plug-in> <output.wav> [preset name]");

    // JUCE's message system has to outlive the plug-in. Being declared first, it is destroyed
    // last, on the early returns too.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // A relative path is resolved against the working directory; an absolute one is used as it
    // stands.
    const juce::File pluginFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File wavFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    const juce::String presetName (argc > 3 ? argv[3] : kDefaultPreset);

    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    juce::OwnedArray<juce::PluginDescription> descriptions;

    // Each hosting format is asked in turn whether the file could be its own. The first plug-in
    // described is the one loaded.
    for (auto* format : formats.getFormats())
        if (format->fileMightContainThisPluginType (pluginFile.getFullPathName()))
            format->findAllTypesForFile (descriptions, pluginFile.getFullPathName());

    if (descriptions.isEmpty())
        return fail ("no plug-in found in " + pluginFile.getFullPathName());

    juce::String error;
    auto plugin = formats.createPluginInstance (*descriptions[0], kSampleRate, kBlockSize, error);

    if (plugin == nullptr)
        return fail ("cannot load " + pluginFile.getFullPathName() + ": " + error);

    plugin->enableAllBuses();
    // No inputs and two outputs; the layout, rate and block size are settled before prepareToPlay
    // uses them.
    plugin->setPlayConfigDetails (0, 2, kSampleRate, kBlockSize);
    plugin->prepareToPlay (kSampleRate, kBlockSize);

    // A missing preset is not an error: the phrase is played with the current program, and the
    // final message says so.
    const auto programPlayed = selectPresetByName (*plugin, presetName) ? "\"" + presetName + "\""
                                                                        : juce::String ("the current program (no preset \"" + presetName + "\")");

    // Six beats take 3 s, and with the 2 s tail that makes 240000 samples.
    const auto totalSamples = (int64_t) std::ceil ((kPhraseBeats * 60.0 / kBeatsPerMinute + kTailSeconds) * kSampleRate);
    juce::AudioBuffer<float> rendered (2, (int) totalSamples);
    // Has room for every output channel the plug-in declares, and at least two, because the copy
    // below reads channels 0 and 1.
    juce::AudioBuffer<float> block (juce::jmax (2, plugin->getTotalNumOutputChannels()), kBlockSize);

    for (int64_t start = 0; start < totalSamples; start += kBlockSize)
    {
        // 240000 samples are 937 full blocks and a last one of 128, which must not run past the
        // end of rendered.
        const auto numSamples = (int) juce::jmin<int64_t> (kBlockSize, totalSamples - start);
        block.setSize (block.getNumChannels(), numSamples, false, false, true);
        // processBlock works in place, so the previous block's output would otherwise be passed in
        // again.
        block.clear();
        auto events = phraseEventsForBlock (start, numSamples);
        plugin->processBlock (block, events);

        for (int channel = 0; channel < 2; ++channel)
            rendered.copyFrom (channel, (int) start, block, channel, 0, numSamples);
    }

    plugin->releaseResources();
    plugin.reset();

    const auto peak = rendered.getMagnitude (0, rendered.getNumSamples());

    // Checked before anything is written, so a failed render leaves an existing output file alone.
    if (! std::isfinite (peak) || peak <= 0.0f)
        return fail ("the plug-in rendered silence or invalid samples");

    wavFile.getParentDirectory().createDirectory();
    // The sound goes to a temporary file first and replaces the target only once complete; on an
    // early return the temporary is deleted.
    juce::TemporaryFile temporary (wavFile);
    {
        // The inner scope destroys the writer before the file is moved, which finishes the WAV
        // header and closes the stream.
        std::unique_ptr<juce::OutputStream> stream (temporary.getFile().createOutputStream());
        std::unique_ptr<juce::AudioFormatWriter> writer;

        // The writer takes over the stream only on success; until release() below, the unique_ptr
        // still owns it and frees it if no writer was made.
        if (stream != nullptr)
            writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), kSampleRate, 2, 24, {}, 0));

        if (writer == nullptr)
            return fail ("cannot write " + wavFile.getFullPathName());

        stream.release(); // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (rendered, 0, rendered.getNumSamples()))
            return fail ("cannot write " + wavFile.getFullPathName());
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return fail ("cannot write " + wavFile.getFullPathName());

    std::cout << "Played " << programPlayed << " through " << descriptions[0]->pluginFormatName << " "
              << pluginFile.getFullPathName() << " (peak " << juce::Decibels::gainToDecibels (peak) << " dBFS)" << std::endl;
    return 0;
}
