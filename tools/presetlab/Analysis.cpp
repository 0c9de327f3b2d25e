/*
 * Plays a preset through the synthesiser voice, block by block and offline, and reduces the sound
 * to numbers and a picture. phraseFor or noteRangePhrase supplies the note events, render turns
 * them and a row of values into stereo audio, and measure and spectrogram read that audio. A
 * Render carries its phrase along because measure needs the hold and tail times to find the
 * opening note. measureFullVelocity does its own rendering, once for the given phrase and once for
 * the key range.
 */
#include "PresetLab.h"
#include "FrequencyAnalysis.h"

#include "dsp/FourierTransform.h"

#include "engine/synthesizer/VelmoraSound.h"
#include "engine/synthesizer/VelmoraSynthesizer.h"
#include "engine/voice/VelmoraVoice.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <xmmintrin.h>

namespace PresetLab
{
namespace
{
constexpr int kBlockSize = 256;
constexpr double kBeat = 0.5; // seconds at 120 bpm

// Press and release go in together, so overlapping notes leave the list out of time order; render
// sorts it.
void addNote (Phrase& p, double start, double length, int note)
{
    p.events.push_back ({ start, note, true });
    p.events.push_back ({ start + length, note, false });
}

/** Fundamental of a frame by normalised autocorrelation; 0 when the frame has no clear period. */
float fundamentalOf (const std::vector<float>& x, int start, int size)
{
    // Twice the frame length with the second half left at zero, so that the circular correlation
    // does not wrap the end of the frame onto its start.
    std::vector<std::complex<float>> a ((size_t) size * 2);
    double energy = 0;
    for (int i = 0; i < size; ++i)
    {
        const int s = start + i;
        const float v = (s >= 0 && s < (int) x.size()) ? x[(size_t) s] : 0.0f;
        a[(size_t) i] = v;
        energy += v * v;
    }
    if (energy < 1.0e-7)
        return 0;
    FourierTest::fft (a);
    for (auto& c : a)
        c = std::complex<float> (std::norm (c), 0.0f);
    for (auto& c : a)
        c = std::conj (c);
    // The power spectrum of a real signal is symmetric, so a second forward transform gives the
    // autocorrelation up to a constant factor, which the division by r0 cancels.
    FourierTest::fft (a);
    const float r0 = a[0].real();
    // Searches periods from 2500 Hz down to 25 Hz, at 48 kHz the lags 19 to 1919. The factor size
    // / (size - lag) makes up for the fewer samples that overlap at longer lags.
    const int minLag = kSampleRate / 2500, maxLag = std::min (size / 2, kSampleRate / 25);
    float best = 0;
    for (int lag = minLag; lag < maxLag; ++lag)
        best = std::max (best, a[(size_t) lag].real() / r0 * (float) size / (float) (size - lag));
    if (best < 0.5f)
        return 0;
    // The first lag that comes close to the best avoids picking a multiple of the period.
    for (int lag = minLag; lag < maxLag; ++lag)
    {
        const float c = a[(size_t) lag].real() / r0 * (float) size / (float) (size - lag);
        // A candidate must also be no lower than its two neighbours, so that the slope leading up
        // to a peak is not taken for the peak.
        if (c >= 0.9f * best && c >= a[(size_t) lag - 1].real() / r0 * (float) size / (float) (size - lag + 1) && c >= a[(size_t) lag + 1].real() / r0 * (float) size / (float) (size - lag - 1))
            return (float) kSampleRate / (float) lag;
    }
    return 0;
}

// Nearest rank without interpolation: for five values and q = 0.9 the rank 3.6 rounds to 4, the
// largest. An empty list gives 0, so a range between two percentiles is then 0 as well.
float percentile (std::vector<float> v, float q)
{
    if (v.empty())
        return 0;
    std::sort (v.begin(), v.end());
    return v[(size_t) std::clamp ((int) std::lround (q * (float) (v.size() - 1)), 0, (int) v.size() - 1)];
}
} // namespace

Phrase phraseFor (const juce::String& category, int row)
{
    Phrase p;
    double t = 0;

    if (category == "Bass" || row == 206)
    {
        p.heldNote = 36; // C2
        p.holdSeconds = 2.0;
        p.tailSeconds = 1.5;
        t = p.holdSeconds + p.tailSeconds;
        const int notes[] = { 24, 36, 31, 34, 36, 43, 48, 36, 27, 39, 36, 24 };
        // Steps of 0.25 s from 3.5 s on: a note lasts 0.2 s, a legato one 0.3 s and so 50 ms into
        // its successor. The phrase ends at 7.5 s.
        for (int i = 0; i < 12; ++i) // eighths, every fourth one legato into the next
            addNote (p, t + i * kBeat / 2, (i % 4 == 3) ? kBeat * 0.6 : kBeat * 0.4, notes[i]);
        t += 12 * kBeat / 2 + 1.0;
    }
    else if (category == "Pad")
    {
        p.heldNote = 48; // C3
        p.holdSeconds = 3.0;
        p.tailSeconds = 2.0;
        t = p.holdSeconds + p.tailSeconds;
        // A chord pressed note by note and held: the monophonic voice glides through it.
        addNote (p, t, 3.0, 48);
        addNote (p, t + 0.75, 2.25, 55);
        addNote (p, t + 1.5, 1.5, 63);
        // Pressed at 8.0 s, just as the three chord keys are released; their releases are already
        // in the list and have to stay ahead of it.
        addNote (p, t + 3.0, 2.0, 53);
        addNote (p, t + 3.5, 1.5, 60);
        t += 5.0 + 2.0;
    }
    else if (category == "Arp" || category == "Bleep")
    {
        p.heldNote = 48;
        p.holdSeconds = 2.0;
        p.tailSeconds = 1.0;
        t = p.holdSeconds + p.tailSeconds;
        addNote (p, t, 2.0, 55);
        addNote (p, t + 2.0, 2.0, 60);
        t += 4.0 + 1.0;
    }
    else // Lead, Keys, Buzz, SFX
    {
        p.heldNote = (category == "Buzz" || category == "SFX") ? 48 : 60;
        p.holdSeconds = 2.0;
        p.tailSeconds = 1.5;
        t = p.holdSeconds + p.tailSeconds;
        const int notes[] = { 48, 55, 60, 63, 67, 72, 70, 67, 60, 62, 63, 48 };
        for (int i = 0; i < 12; ++i)
            addNote (p, t + i * kBeat, (i % 3 == 2) ? kBeat * 1.2 : kBeat * 0.8, notes[i]);
        t += 12 * kBeat + 1.0;
    }

    p.totalSeconds = t;
    return p;
}

Phrase noteRangePhrase()
{
    Phrase p;
    // A negative note makes render skip the opening note. The hold and tail times still matter,
    // since fingerprint derives its frames per key from them.
    p.heldNote = -1;
    p.velocity = kLoudestVelocity;
    p.holdSeconds = kRangeHoldSeconds;
    p.tailSeconds = kRangeTailSeconds;

    // The program's level glides in from silence after a load; the first key waits for it.
    double t = kRangeLeadInSeconds;
    for (int note = kRangeLowestNote; note <= kRangeHighestNote; note += kRangeStep)
    {
        addNote (p, t, p.holdSeconds, note);
        t += p.holdSeconds + p.tailSeconds;
    }
    p.totalSeconds = t;
    return p;
}

Render render (const Row& values, const Phrase& phrase)
{
    const unsigned int savedMode = _mm_getcsr();
    // Turns on flush-to-zero and denormals-are-zero, so that fading tails do not slow the render
    // with denormal arithmetic. The caller's mode is restored before returning.
    _mm_setcsr (savedMode | 0x8040);

    using namespace Halvorn;
    VelmoraSynthesizer synth;
    auto* voice = new VelmoraVoice();
    synth.addVoice (voice);
    synth.addSound (new VelmoraSound());
    synth.setSampleRate (kSampleRate);
    voice->prepare (kSampleRate);

    for (int i = 0; i < kNumValues; ++i)
        voice->parameterChanged (i, values[(size_t) i]);
    voice->parameterChanged (kMasterLevel, 0.5f); // the instance default
    voice->tempoChanged (120.0f);

    // The held note, then the phrase.
    std::vector<Phrase::Event> events;
    if (phrase.heldNote >= 0)
    {
        events.push_back ({ 0.0, phrase.heldNote, true });
        events.push_back ({ phrase.holdSeconds, phrase.heldNote, false });
    }
    events.insert (events.end(), phrase.events.begin(), phrase.events.end());
    // The sort has to be stable: at equal times a release that was added before a press is still
    // sent first.
    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b)
                      { return a.time < b.time; });

    // Rounded down to whole blocks, so up to 255 samples at the end are dropped.
    const int total = (int) (phrase.totalSeconds * kSampleRate) / kBlockSize * kBlockSize;
    Render r;
    r.phrase = phrase;
    r.audio.setSize (2, total);
    r.audio.clear();

    juce::AudioBuffer<float> block (2, kBlockSize);
    size_t next = 0;

    for (int start = 0; start < total; start += kBlockSize)
    {
        juce::MidiBuffer midi;
        // next carries over between blocks, so an event is sent once, in the block that holds its
        // sample. At 48 kHz an event at 0.25 s is sample 12000, offset 224 in the block starting
        // at 11776.
        while (next < events.size() && (int) (events[next].time * kSampleRate) < start + kBlockSize)
        {
            const auto& e = events[next++];
            const int offset = std::clamp ((int) (e.time * kSampleRate) - start, 0, kBlockSize - 1);
            midi.addEvent (e.on ? juce::MidiMessage::noteOn (1, e.note, (juce::uint8) phrase.velocity) : juce::MidiMessage::noteOff (1, e.note), offset);
        }
        block.clear();
        {
            const juce::ScopedLock sl (synth.getLock());
            synth.renderNextBlock (block, midi, 0, kBlockSize);
        }
        for (int c = 0; c < 2; ++c)
            r.audio.copyFrom (c, start, block, c, 0, kBlockSize);
    }

    _mm_setcsr (savedMode);
    return r;
}

// Expects a phrase that opens with a held note of well over a second, as phraseFor builds it.
// Envelope, pitch and brightness come from that note, while peak, offset, width and loudness come
// from the whole audio.
Measures measure (const Render& r)
{
    Measures m;
    const auto& b = r.audio;
    const int n = b.getNumSamples();
    const int hold = (int) (r.phrase.holdSeconds * kSampleRate);
    const int tailEnd = (int) ((r.phrase.holdSeconds + r.phrase.tailSeconds) * kSampleRate);

    // Levels over the time keys are held: the held note and the phrase up to its last release.
    double lastOff = 0;
    for (const auto& e : r.phrase.events)
        lastOff = std::max (lastOff, e.time);

    for (int c = 0; c < 2; ++c)
    {
        double sum = 0, sumSq = 0, peak = 0;
        long counted = 0;
        for (int i = 0; i < n; ++i)
        {
            const float x = b.getSample (c, i);
            // A single NaN or infinity would spoil the sums, so such samples are counted and left
            // out.
            if (! std::isfinite (x))
            {
                ++m.nonFinite;
                continue;
            }
            sum += x;
            peak = std::max (peak, (double) std::abs (x));
            // Leaves out the tail of the opening note and the ring-out. For a bass phrase the
            // level covers 0 to 2 s and 3.5 to 6.55 s, including the short gaps between its notes.
            const bool held = i < hold || (i >= tailEnd && i < (int) (lastOff * kSampleRate));
            if (held)
            {
                sumSq += (double) x * x;
                ++counted;
            }
        }
        m.rmsDb[c] = toDb (std::sqrt (sumSq / std::max (1L, counted)));
        m.peakDb[c] = toDb (peak);
        m.dc[c] = (float) (sum / n);
    }

    const auto mono = monoOf (b);

    // Envelope of the held note in 10 ms windows.
    const int window = kSampleRate / 100;
    std::vector<float> env;
    for (int i = 0; i + window <= std::min (n, tailEnd); i += window)
    {
        double s = 0;
        for (int k = 0; k < window; ++k)
            s += (double) mono[(size_t) (i + k)] * mono[(size_t) (i + k)];
        env.push_back ((float) std::sqrt (s / window));
    }
    const int holdWindows = hold / window;
    const float peakEnv = *std::max_element (env.begin(), env.begin() + holdWindows);
    int attack = 0;
    // Stops at the first window with 90 percent of the peak, at the latest at the peak itself, so
    // the attack is known in steps of 10 ms.
    while (attack < holdWindows && env[(size_t) attack] < 0.9f * peakEnv)
        ++attack;
    m.attackMs = (float) attack * 10.0f;
    // Window 100 starts one second into the note, so the envelope must have at least 101 windows.
    m.levelAfter1sDb = toDb (env[100] + 1.0e-9) - toDb (peakEnv + 1.0e-9);

    const float atRelease = std::max (env[(size_t) holdWindows - 2], 1.0e-6f);
    size_t release = (size_t) holdWindows;
    // The release ends 40 dB below the level before key-up or at an absolute 0.0001, whichever
    // comes first: from 0.2 it ends at 0.002. A sound that never falls that far reads as the full
    // tail length.
    while (release < env.size() && (env[release] > atRelease * 0.01f && env[release] > 1.0e-4f))
        ++release;
    m.releaseMs = (float) (release - (size_t) holdWindows) * 10.0f;

    // Sustain movement: amplitude range in dB from 0.3 s to the release.
    std::vector<float> sustainDb;
    for (int w = 30; w < holdWindows - 1; ++w)
        sustainDb.push_back (toDb (env[(size_t) w]));
    m.ampModDb = percentile (sustainDb, 0.95f) - percentile (sustainDb, 0.05f);

    // Pitch and brightness per frame over the held note.
    constexpr int frame = 2048, pitchFrame = 4096; // the longer frame holds two periods of 25 Hz
    std::vector<float> pitches, centroids;
    double weighted = 0, total = 0;
    for (int start = 0; start + frame <= hold; start += frame / 2)
    {
        // The pitch frame is twice the hop frame, so the last ones reach up to 2048 samples past
        // the release.
        const float f0 = fundamentalOf (mono, start, pitchFrame);
        // Stored as log2, so that a difference of 1 is an octave: 220 to 440 Hz becomes 12
        // semitones. Frames without a clear pitch are left out.
        if (f0 > 0)
            pitches.push_back (std::log2 (f0));
        const auto mag = magnitudes (mono, start, frame);
        double fw = 0, t = 0;
        for (size_t k = 1; k < mag.size(); ++k)
        {
            fw += (double) mag[k] * k * kSampleRate / frame;
            t += mag[k];
        }
        if (t > 1.0e-3)
        {
            centroids.push_back ((float) std::log2 (fw / t));
            weighted += fw;
            total += t;
        }
    }
    // Sums over frames before dividing, so louder frames weigh more than quiet ones.
    m.centroidHz = total > 0 ? (float) (weighted / total) : 0.0f;
    m.fundamentalHz = pitches.empty() ? 0.0f : std::exp2 (percentile (pitches, 0.5f));
    m.pitchRangeSemitones = 12.0f * (percentile (pitches, 0.9f) - percentile (pitches, 0.1f));
    m.centroidRangeOctaves = percentile (centroids, 0.95f) - percentile (centroids, 0.05f);

    double mid = 0, side = 0;
    for (int i = 0; i < n; ++i)
    {
        const double l = b.getSample (0, i), rr = b.getSample (1, i);
        if (std::isfinite (l) && std::isfinite (rr))
        {
            mid += (l + rr) * (l + rr);
            side += (l - rr) * (l - rr);
        }
    }
    // Side against mid level: identical channels give 0, a sound in one channel only gives 1.
    m.width = mid > 0 ? (float) std::sqrt (side / mid) : 0.0f;
    m.loudnessLufs = integratedLoudness (b);
    return m;
}

FullVelocity measureFullVelocity (const Row& values, const Phrase& categoryPhrase)
{
    FullVelocity f;
    auto hardPhrase = categoryPhrase;
    hardPhrase.velocity = kLoudestVelocity;
    const auto phrase = render (values, hardPhrase);
    f.phrasePeakDb = toDb (std::max (phrase.audio.getMagnitude (0, 0, phrase.audio.getNumSamples()), phrase.audio.getMagnitude (1, 0, phrase.audio.getNumSamples())));
    f.phraseRmsDb = toDb (0.5 * (phrase.audio.getRMSLevel (0, 0, phrase.audio.getNumSamples()) + phrase.audio.getRMSLevel (1, 0, phrase.audio.getNumSamples())));

    // Each key's peak while held and in its tail, after the release has had time to act.
    const auto range = render (values, noteRangePhrase());
    const auto& audio = range.audio;
    const int hold = (int) (kRangeHoldSeconds * kSampleRate), tail = (int) (kRangeTailSeconds * kSampleRate);
    const int releaseTime = (int) (kEchoFromSeconds * kSampleRate);
    // Below the -180 dB floor of toDb, so the first key always replaces it.
    f.rangePeakDb = -200.0f;
    f.echoRiseDb = -200.0f;
    for (int key = 0; key < kRangeNotes; ++key)
    {
        // Must follow the layout of noteRangePhrase: the lead-in, then one hold and one tail per
        // key.
        const int start = (int) (kRangeLeadInSeconds * kSampleRate) + key * (hold + tail);
        auto peakOf = [&] (int from, int length)
        { return toDb (std::max (audio.getMagnitude (0, from, length), audio.getMagnitude (1, from, length))); };
        const float held = peakOf (start, hold), echoes = peakOf (start + hold + releaseTime, tail - releaseTime);
        const float loudest = std::max (held, peakOf (start + hold, tail));
        if (loudest > f.rangePeakDb)
        {
            f.rangePeakDb = loudest;
            f.rangePeakNote = kRangeLowestNote + key * kRangeStep;
        }
        // Positive when what sounds late in the tail is louder than the held key itself.
        f.echoRiseDb = std::max (f.echoRiseDb, echoes - held);
    }
    f.fingerprint = fingerprint (range);
    return f;
}

juce::Image spectrogram (const Render& r, int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    const auto mono = monoOf (r.audio);
    constexpr int frame = 2048;
    const int n = (int) mono.size();
    const float lowLog = std::log2 (30.0f), highLog = std::log2 (16000.0f);

    for (int x = 0; x < width; ++x)
    {
        const int start = (int) ((double) x / width * (n - frame));
        const auto mag = magnitudes (mono, start, frame);
        for (int y = 0; y < height; ++y)
        {
            const float lo = std::exp2 (lowLog + (highLog - lowLog) * (float) (height - 1 - y) / (float) height);
            const float hi = std::exp2 (lowLog + (highLog - lowLog) * (float) (height - y) / (float) height);
            // Takes at least one bin per pixel row and skips the constant part in bin 0. Low rows
            // are narrower than a bin, so neighbours there show the same one.
            const int k0 = std::max (1, (int) (lo * frame / kSampleRate)), k1 = std::max (k0 + 1, (int) (hi * frame / kSampleRate));
            float v = 0;
            for (int k = k0; k < k1 && k < (int) mag.size(); ++k)
                v = std::max (v, mag[(size_t) k]);
            const float db = toDb (v / (frame / 4.0f)); // a full-scale sine reads about 0 dB
            // Maps -90 dB to 0 and 0 dB to 1; the colour then runs from black through blue to red.
            const float level = std::clamp ((db + 90.0f) / 90.0f, 0.0f, 1.0f);
            image.setPixelAt (x, y, juce::Colour::fromHSV (0.7f - 0.7f * level, 0.9f, level, 1.0f));
        }
    }
    return image;
}

} // namespace PresetLab
