/*
 * Holds the panel's help texts in two constant tables that createGui() turns into tooltips. The
 * first is indexed by parameter number, so its order must match the parameter enumeration: an
 * entry inserted or dropped in the middle would shift each later text to the wrong control, and
 * the numbers beside the entries help to check this. Its nullptr entries, such as 94, mean no
 * text, and createControl() makes an empty tooltip of them. Surplus entries do not compile, but
 * missing ones at the end silently become nullptr. The second table pairs a rectangle with a
 * longer text for a whole section.
 */
#include "editor/window/PanelTexts.h"

namespace Halvorn
{
namespace PanelTexts
{
// clang-format off
const char* const controlTooltips[kNumParameters] = {
    "Reset oscillator phase and modulation when a note is played.", // 0 kOscRetrigMode
    "The phase separation of the oscillators", // 1 kOscPhase
    "The separation in the tuning of the oscillators, modulates the relative phase", // 2 kOscMod
    "The level of additional oscillators", // 3 kOscMultiLevel
    "Stereo separation of the oscillators", // 4 kOscMultiSpread
    "The level of the lowest harmonic i.e. the amplitude of the fundamental frequency", // 5 kOscLowCut
    "Sawtooth/square wave balance", // 6 kOscWave
    "The amount of fine tune modulation", // 7 kOscMass
    "The rate of the fine tune modulation", // 8 kOscMassRate
    "Adds variation to the modulation rates of the individual oscillators.", // 9 kOscMassSpread
    "The output level of the oscillator section", // 10 kOscTrim
    "Glide controls the rate at which pitch changes when successive notes are played without releasing the previous note before playing the next.", // 11 kPitchPorta
    "Tuning (shift for semitone precision)", // 12 kPitchOctave
    "Pitch bend depth", // 13 kPitchBendRange
    "Pitch envelope time", // 14 kPitchEnvTime
    "Pitch envelope depth up/down", // 15 kPitchEnvLevel
    "LFO depth (shift for precision, turn left for inverse)", // 16 kPitchLfo1Level
    "Cutoff relative to pitch (shift for octave steps)", // 17 kLpfCutoffPitchLevel
    "Envelope depth (left for inverse, shift for octave steps)", // 18 kLpfCutoffEnvLevel
    "LFO depth (shift for octave steps, turn left for inverse)", // 19 kLpfCutoffLfoLevel
    "Resonance at cutoff frequency", // 20 kLpfResonance
    "LPF stereo spread width", // 21 kLpfCutoffSpread
    "Cutoff relative to pitch (shift for octave steps)", // 22 kHpfCutoffPitchLevel
    "Envelope depth (shift for octave steps, turn left for inverse)", // 23 kHpfCutoffEnvLevel
    "LFO depth (shift for octave steps, turn left for inverse)", // 24 kHpfCutoffLfoLevel
    "Resonance at cutoff frequency", // 25 kHpfResonance
    "Stereo spread modulation rate", // 26 kSpreadLfoRate
    "Stereo spread modulation width", // 27 kSpread
    "LFO tempo sync", // 28 kLfo1SyncMode
    "Reset LFO phase when a note is played.", // 29 kLfo1RetrigMode
    "Source LFO rate (shift for precision)", // 30 kLfo1Rate
    "Delay before modulation starts (shift for precision)", // 31 kLfo1DelayTime
    "Fade in/out time after delay/hold (shift for precision)", // 32 kLfo1EnvTime
    "Duration of full depth modulation (shift for precision)", // 33 kLfo1EnvHold
    "Source LFO rate", // 34 kLfo1SyncRate
    "Delay before modulation starts (shift for precision)", // 35 kLfo1SyncDelayTime
    "Fade in/out time after delay/hold (shift for precision)", // 36 kLfo1SyncEnvTime
    "Duration of full depth modulation (shift for precision)", // 37 kLfo1SyncEnvHold
    "Tempo sync", // 38 kVibraSyncMode
    "Reset modulator phase when a note is played.", // 39 kVibraRetrigMode
    "Modulation depth (shift for precision, turn left for inverse)", // 40 kVibraTune
    "Modulation rate (shift for precision)", // 41 kVibraRate
    "Delay before modulation starts (shift for precision)", // 42 kVibraDelayTime
    "Fade in/out time after delay/hold (shift for precision)", // 43 kVibraEnvTime
    "Duration of full depth modulation (shift for precision)", // 44 kVibraEnvHold
    "Modulation rate", // 45 kVibraSyncRate
    "Delay before modulation starts (shift for precision)", // 46 kVibraSyncDelayTime
    "Fade in/out time after delay/hold (shift for precision)", // 47 kVibraSyncEnvTime
    "Duration of full depth modulation (shift for precision)", // 48 kVibraSyncEnvHold
    "Tempo sync", // 49 kBleepSyncMode
    "Reset modulator phase when a note is played.", // 50 kBleepRetrigMode
    "Modulation depth (shift for precision, turn left for inverse)", // 51 kBleepTune
    "Modulation rate (shift for precision)", // 52 kBleepRate
    "Delay before modulation starts (shift for precision)", // 53 kBleepDelayTime
    "Fade in/out time after delay/hold (shift for precision)", // 54 kBleepEnvTime
    "Duration of full depth modulation (shift for precision)", // 55 kBleepEnvHold
    "Modulation rate", // 56 kBleepSyncRate
    "Delay before modulation starts (shift for precision)", // 57 kBleepSyncDelayTime
    "Fade in/out time after delay/hold (shift for precision)", // 58 kBleepSyncEnvTime
    "Duration of full depth modulation (shift for precision)", // 59 kBleepSyncEnvHold
    "Output level of the current preset", // 60 kAmp
    "Velocity sensitivity of the current preset", // 61 kAmpVeloSens
    "LFO depth", // 62 kAmpLfoLevel
    "Envelope tempo sync", // 63 kAmpEnvSyncMode
    "Attack time (shift for precision)", // 64 kAmpEnvAttack
    "Hold time at peak (shift for precision)", // 65 kAmpEnvHold
    "Decay time (shift for precision)", // 66 kAmpEnvDecay
    "Sustain level", // 67 kAmpEnvSustain
    "Release time (shift for precision)", // 68 kAmpEnvRelease
    "Attack time (shift for precision)", // 69 kAmpEnvSyncAttack
    "Hold time at peak (shift for precision)", // 70 kAmpEnvSyncHold
    "Decay time (shift for precision)", // 71 kAmpEnvSyncDecay
    "Release time (shift for precision)", // 72 kAmpEnvSyncRelease
    "Drive level", // 73 kDrive
    "Envelope tempo sync", // 74 kLpfEnvSyncMode
    "Attack time (shift for precision)", // 75 kLpfEnvAttack
    "Hold time at peak (shift for precision)", // 76 kLpfEnvHold
    "Decay time (shift for precision)", // 77 kLpfEnvDecay
    "Sustain level", // 78 kLpfEnvSustain
    "Release time (shift for precision)", // 79 kLpfEnvRelease
    "Attack time (shift for precision)", // 80 kLpfEnvSyncAttack
    "Hold time at peak (shift for precision)", // 81 kLpfEnvSyncHold
    "Decay time (shift for precision)", // 82 kLpfEnvSyncDecay
    "Release time (shift for precision)", // 83 kLpfEnvSyncRelease
    "Envelope tempo sync", // 84 kHpfEnvSyncMode
    "Attack time (shift for precision)", // 85 kHpfEnvAttack
    "Hold time at peak (shift for precision)", // 86 kHpfEnvHold
    "Decay time (shift for precision)", // 87 kHpfEnvDecay
    "Sustain level", // 88 kHpfEnvSustain
    "Release time (shift for precision)", // 89 kHpfEnvRelease
    "Attack time (shift for precision)", // 90 kHpfEnvSyncAttack
    "Hold time at peak (shift for precision)", // 91 kHpfEnvSyncHold
    "Decay time (shift for precision)", // 92 kHpfEnvSyncDecay
    "Release time (shift for precision)", // 93 kHpfEnvSyncRelease
    nullptr, // 94 kPhaserEnable
    "Mix level", // 95 kPhaserDepth
    "Sweep rate", // 96 kPhaserRate
    "Sweep range minimum frequency", // 97 kPhaserRangeMin
    "Sweep range maximum frequency", // 98 kPhaserRangeMax
    "Feedback level", // 99 kPhaserFeedback
    nullptr, // 100 kDelayEnable
    "Delay tempo sync", // 101 kDelaySyncMode
    nullptr, // 102 kDelayLengthL
    nullptr, // 103 kDelayLengthR
    nullptr, // 104 kDelaySyncLengthL
    nullptr, // 105 kDelaySyncLengthR
    "HPF delay send level", // 106 kHpfDelayMix
    "HPF delay feedback level", // 107 kHpfDelayFeedback
    "HPF cutoff relative to pitch", // 108 kHpfDelayCutoff
    "BPF delay send level", // 109 kBpfDelayMix
    "BPF delay feedback level", // 110 kBpfDelayFeedback
    "BPF cutoff relative to pitch", // 111 kBpfDelayCutoff
    nullptr, // 112 kEqEnable
    nullptr, // 113 kEq1Type
    nullptr, // 114 kEq1Frq
    nullptr, // 115 kEq1Q
    nullptr, // 116 kEq1Gain
    nullptr, // 117 kEq2Type
    nullptr, // 118 kEq2Frq
    nullptr, // 119 kEq2Q
    nullptr, // 120 kEq2Gain
    "Master level", // 121 kMasterLevel
};

// Each entry gives a rectangle as x, y, width and height in the window's coordinates, followed by
// its text: the first covers x 35 to 94 and y 50 to 74. Adjacent string literals join into one
// text, so a missing comma between the parts is intended, and "\n\n" leaves a blank line between
// paragraphs. createGui() walks all numHelpAreas entries, so adding or removing a section means
// changing that constant too. The order matters only where rectangles overlap, as the later area
// then lies on top. If a section moves on the panel, its rectangle has to move with it.
const HelpArea helpAreas[numHelpAreas] = {
    // oscillator section
    { { 35, 50, 60, 25 },
      "Waveform, low cut and trim parameters control the elementary characteristics of the oscillator.\n\n"
      "The multi section allows to mix in four additional oscillators with similar characteristics. The relative phase and tune of the oscillators can be set to produce a variety of sounds and modulated for vivid timbre. The spread parameter increases the left/right separation of the additional oscillators.\n\n"
      "The mass section enables additional modulation producing a sense of massiveness to the sound." },
    // pitch section
    { { 230, 50, 60, 20 },
      "Pitch section controls the basic tuning of the instrument as well as some pitch modulation effects.\n\n"
      "The vibra and trill effects have parameters to control how the modulation depth evolves in time when a note is played.\n\n"
      "For the duration of DELAY the depth is zero and no modulation is applied. During FADE the modulation reaches full depth and is held there for the duration of HOLD, after which it fades out during another FADE. The modulation depths are specified by the VIBRA and TRILL parameters.\n\n"
      "The LFO effect behaves similarly, but unlike vibra and trill, the LFO is not dedicated only to pitch modulation. The LFO pitch modulation depth is specified by the LFO parameter." },
    // pitch envelope section
    { { 235, 205, 50, 20 },
      "The pitch envelope section controls how the pitch glides when a note is played. The DEPTH parameter controls the interval to glide. The TIME parameter controls the duration to reach the note. The interval may be positive resulting in a downwards glide, or negative resulting in an upwards glide." },
    // LFO section
    { { 340, 235, 60, 25 },
      "The LFO source is shared among the PITCH, AMP, LPF and HPF sections. The amount of modulation is controlled separately by the LFO parameter in each section." },
    // amplitude section
    { { 140, 285, 75, 25 },
      "The amplitude section controls the amplitude envelope, amplitude LFO modulation and drive. The LFO parameter controls the amount of modulation from the shared LFO source." },
    // spread section
    { { 35, 285, 95, 30 },
      "The spread section produces variation in the spatial perception of the sound. The sound appears to move from side to side at the specified rate and width." },
    // low-pass filter section
    { { 5, 405, 25, 60 },
      "The lowpass filter's cutoff frequency is always tuned relative to the current pitch. The cutoff tuning can be modulated by LFO, envelope and spread.\n\n"
      "The LFO-parameter controls the amount of modulation from the shared LFO source. The SPRD parameter controls the amount of left/right separation of the cutoff frequency. The spread modulation rate is synchronized with the spatial spread section above." },
    // high-pass filter section
    { { 5, 485, 25, 60 },
      "The highpass filter's cutoff frequency is always tuned relative to the current pitch. The cutoff tuning can be modulated by LFO and envelope.\n\n"
      "The LFO-parameter controls the amount of modulation from the shared LFO source." },
    // delay section
    { { 565, 180, 70, 25 },
      "The delay section runs two delay units in parallel, a highpass filter delay and a bandpass filter delay. The highpass filter precedes the delay unit in the signal chain of the highpass delay whereas the bandpass filter follows the delay unit within the feedback chain of the bandpass delay.\n\n"
      "The cutoff frequencies of the filters are always relative to the current pitch. The HPF cutoff is above the current pitch by the interval set by the tuning. The BPF cutoff oscillates around the tuning." },
    // equaliser section
    { { 740, 180, 50, 25 },
      "The equalizer section has two units. The mode can be selected from the list independently for both units. The Q and GAIN parameters have effect only in certain modes." },
    // phaser section
    { { 565, 415, 60, 20 },
      "The phaser effect's sweep is controlled by the modulation rate and frequency range. The DEPTH parameter controls the intensity of the phaser. The additional intensity i.e. the amount of feedback is controlled by the FB parameter." },
    // master section
    { { 750, 415, 90, 20 },
      "The master section controls the output level. The TRIM parameter controls the the current preset's output level and the VELO parameter controls the velocity sensitivity of the current preset's output level. The TRIM and VELO parameters are recalled for each preset. The LEVEL parameter controls the plugin's output level regardless of the current preset." },
};
// clang-format on
}

}
