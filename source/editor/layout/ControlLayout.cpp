/*
 * Holds the fixed look and place of each parameter's control and copies it into arrays indexed by
 * parameter number. The main table has one row per parameter, and a row's position is its only
 * key, so inserting or moving a row changes which parameter it describes. The constructor first
 * turns the colour table into palette, then walks the rows, resolving colour indexes through
 * palette and knob strip names through the image provider. Strips for switches and selectors sit
 * in a separate table keyed by parameter; their main rows carry no strip name.
 */
#include "editor/layout/ControlLayout.h"

#include "images/ImageProvider.h"

namespace Halvorn
{
// Each entry packs alpha, red, green and blue from the highest byte down, the order juce::Colour
// takes. A leading ff makes the colour opaque: 0xff00ffff has no red, full green and full blue,
// which is cyan. Rows refer to these entries by position, so reordering them recolours the rows
// that use the moved indexes. An entry left out at the end would be zero, which is fully
// transparent.
const juce::uint32 controlLayoutPalette[numLayoutColours] = { 0xffffffff, 0xff00ffff, 0xff00ff66, 0xffe376ff };

// Each row names its parameter outright instead of relying on its position. The sixteen rows match
// the fourteen "switch" and two "option" rows of controlLayoutRows, whose strip is nullptr. A new
// switch or selector therefore needs a row in both tables, and the size 16 has to grow with it.
// kEq1Type and kEq2Type share one strip, so a strip name does not identify a parameter.
const SwitchStripRow switchStripRows[16] = {
    { kOscRetrigMode, "trigosc01_png" },
    { kLfo1SyncMode, "synclfo01_png" },
    { kLfo1RetrigMode, "triglfo01_png" },
    { kVibraSyncMode, "syncvibra01_png" },
    { kVibraRetrigMode, "trigvibra01_png" },
    { kBleepSyncMode, "syncbleep01_png" },
    { kBleepRetrigMode, "trigbleep01_png" },
    { kAmpEnvSyncMode, "syncamp01_png" },
    { kLpfEnvSyncMode, "synclpf01_png" },
    { kHpfEnvSyncMode, "synchpf01_png" },
    { kPhaserEnable, "bypassphaser01_png" },
    { kDelayEnable, "bypassdelay01_png" },
    { kDelaySyncMode, "syncdelay01_png" },
    { kEqEnable, "bypasseq01_png" },
    { kEq1Type, "eqtype01_png" },
    { kEq2Type, "eqtype01_png" },
};

// clang-format off
const ControlLayoutRow controlLayoutRows[kNumParameters] = {
    // kind    knob strip                      x    y    w   h   colour
    { "switch", nullptr,                       155, 205, 55, 25, white   }, // 0 kOscRetrigMode
    { "knob",   "knobblueunidirblight01_png",  105, 170, 50, 50, cyan    }, // 1 kOscPhase
    { "micro",  nullptr,                       160, 244, 40, 13, cyan    }, // 2 kOscMod
    { "micro",  nullptr,                       105,  79, 40, 13, cyan    }, // 3 kOscMultiLevel
    { "micro",  nullptr,                       110, 135, 40, 13, cyan    }, // 4 kOscMultiSpread
    { "knob",   "knobblueunidirblight01_png",  40, 170, 50, 50, cyan    }, // 5 kOscLowCut
    { "knob",   "knobbluezonealight01_png",    40,  90, 50, 50, cyan    }, // 6 kOscWave
    { "micro",  nullptr,                       160,  95, 45, 13, cyan    }, // 7 kOscMass
    { "micro",  nullptr,                       160, 135, 45, 13, cyan    }, // 8 kOscMassRate
    { "micro",  nullptr,                       160, 175, 45, 13, cyan    }, // 9 kOscMassSpread
    { "micro",  nullptr,                       40, 255, 50, 13, violet  }, // 10 kOscTrim
    { "micro",  nullptr,                       235, 135, 50, 13, cyan    }, // 11 kPitchPorta
    { "micro",  nullptr,                       235,  95, 50, 13, cyan    }, // 12 kPitchOctave
    { "micro",  nullptr,                       235, 175, 50, 13, cyan    }, // 13 kPitchBendRange
    { "micro",  nullptr,                       235, 250, 50, 13, cyan    }, // 14 kPitchEnvTime
    { "micro",  nullptr,                       235, 290, 50, 13, cyan    }, // 15 kPitchEnvLevel
    { "knob",   "knobgreenbidircdark01_png",   290, 250, 50, 50, green   }, // 16 kPitchLfo1Level
    { "knob",   "knobbluebidirelight01_png",   40, 410, 50, 50, cyan    }, // 17 kLpfCutoffPitchLevel
    { "knob",   "knobbluebidirelight01_png",   190, 410, 50, 50, cyan    }, // 18 kLpfCutoffEnvLevel
    { "knob",   "knobgreenbidirelight01_png",  140, 410, 50, 50, green   }, // 19 kLpfCutoffLfoLevel
    { "knob",   "knobblueunidirelight01_png",  90, 410, 50, 50, cyan    }, // 20 kLpfResonance
    { "micro",  nullptr,                       85, 374, 40, 13, cyan    }, // 21 kLpfCutoffSpread
    { "knob",   "knobbluebidirglight01_png",   40, 490, 50, 50, cyan    }, // 22 kHpfCutoffPitchLevel
    { "knob",   "knobbluebidirglight01_png",   190, 490, 50, 50, cyan    }, // 23 kHpfCutoffEnvLevel
    { "knob",   "knobgreenbidirglight01_png",  140, 490, 50, 50, green   }, // 24 kHpfCutoffLfoLevel
    { "knob",   "knobblueunidirglight01_png",  90, 490, 50, 50, cyan    }, // 25 kHpfResonance
    { "micro",  nullptr,                       85, 314, 40, 13, cyan    }, // 26 kSpreadLfoRate
    { "micro",  nullptr,                       85, 334, 40, 13, cyan    }, // 27 kSpread
    { "switch", nullptr,                       345, 262, 60, 25, white   }, // 28 kLfo1SyncMode
    { "switch", nullptr,                       345, 287, 60, 25, white   }, // 29 kLfo1RetrigMode
    { "knob",   "knobgreenunidircdark01_png",  405, 250, 50, 50, green   }, // 30 kLfo1Rate
    { "micro",  nullptr,                       500, 249, 40, 13, green   }, // 31 kLfo1DelayTime
    { "micro",  nullptr,                       500, 269, 40, 13, green   }, // 32 kLfo1EnvTime
    { "micro",  nullptr,                       500, 289, 40, 13, green   }, // 33 kLfo1EnvHold
    { "knob",   "knobgreenunidircdark01_png",  405, 250, 50, 50, green   }, // 34 kLfo1SyncRate
    { "micro",  nullptr,                       500, 249, 40, 13, green   }, // 35 kLfo1SyncDelayTime
    { "micro",  nullptr,                       500, 269, 40, 13, green   }, // 36 kLfo1SyncEnvTime
    { "micro",  nullptr,                       500, 289, 40, 13, green   }, // 37 kLfo1SyncEnvHold
    { "switch", nullptr,                       390,  90, 60, 25, white   }, // 38 kVibraSyncMode
    { "switch", nullptr,                       390, 115, 60, 25, white   }, // 39 kVibraRetrigMode
    { "knob",   "knobbluebidiradark01_png",    290,  90, 50, 50, cyan    }, // 40 kVibraTune
    { "knob",   "knobblueunidiradark01_png",   340,  90, 50, 50, cyan    }, // 41 kVibraRate
    { "micro",  nullptr,                       500,  89, 40, 13, cyan    }, // 42 kVibraDelayTime
    { "micro",  nullptr,                       500, 109, 40, 13, cyan    }, // 43 kVibraEnvTime
    { "micro",  nullptr,                       500, 129, 40, 13, cyan    }, // 44 kVibraEnvHold
    { "knob",   "knobblueunidiradark01_png",   340,  90, 50, 50, cyan    }, // 45 kVibraSyncRate
    { "micro",  nullptr,                       500,  89, 40, 13, cyan    }, // 46 kVibraSyncDelayTime
    { "micro",  nullptr,                       500, 109, 40, 13, cyan    }, // 47 kVibraSyncEnvTime
    { "micro",  nullptr,                       500, 129, 40, 13, cyan    }, // 48 kVibraSyncEnvHold
    { "switch", nullptr,                       390, 170, 60, 25, white   }, // 49 kBleepSyncMode
    { "switch", nullptr,                       390, 195, 60, 25, white   }, // 50 kBleepRetrigMode
    { "knob",   "knobbluebidirbdark01_png",    290, 170, 50, 50, cyan    }, // 51 kBleepTune
    { "knob",   "knobblueunidirbdark01_png",   340, 170, 50, 50, cyan    }, // 52 kBleepRate
    { "micro",  nullptr,                       500, 169, 40, 13, cyan    }, // 53 kBleepDelayTime
    { "micro",  nullptr,                       500, 189, 40, 13, cyan    }, // 54 kBleepEnvTime
    { "micro",  nullptr,                       500, 209, 40, 13, cyan    }, // 55 kBleepEnvHold
    { "knob",   "knobblueunidirbdark01_png",   340, 170, 50, 50, cyan    }, // 56 kBleepSyncRate
    { "micro",  nullptr,                       500, 169, 40, 13, cyan    }, // 57 kBleepSyncDelayTime
    { "micro",  nullptr,                       500, 189, 40, 13, cyan    }, // 58 kBleepSyncEnvTime
    { "micro",  nullptr,                       500, 209, 40, 13, cyan    }, // 59 kBleepSyncEnvHold
    { "micro",  nullptr,                       735, 465, 50, 13, violet  }, // 60 kAmp
    { "micro",  nullptr,                       735, 510, 50, 13, violet  }, // 61 kAmpVeloSens
    { "knob",   "knobgreenunidirdlight01_png", 140, 330, 50, 50, green   }, // 62 kAmpLfoLevel
    { "switch", nullptr,                       240, 340, 60, 25, white   }, // 63 kAmpEnvSyncMode
    { "knob",   "knobblueunidirdlight01_png",  300, 330, 50, 50, cyan    }, // 64 kAmpEnvAttack
    { "knob",   "knobblueunidirdlight01_png",  350, 330, 50, 50, cyan    }, // 65 kAmpEnvHold
    { "knob",   "knobblueunidirdlight01_png",  400, 330, 50, 50, cyan    }, // 66 kAmpEnvDecay
    { "knob",   "knobblueunidirdlight01_png",  450, 330, 50, 50, cyan    }, // 67 kAmpEnvSustain
    { "knob",   "knobblueunidirdlight01_png",  499, 330, 50, 50, cyan    }, // 68 kAmpEnvRelease
    { "knob",   "knobblueunidirdlight01_png",  300, 330, 50, 50, cyan    }, // 69 kAmpEnvSyncAttack
    { "knob",   "knobblueunidirdlight01_png",  350, 330, 50, 50, cyan    }, // 70 kAmpEnvSyncHold
    { "knob",   "knobblueunidirdlight01_png",  400, 330, 50, 50, cyan    }, // 71 kAmpEnvSyncDecay
    { "knob",   "knobblueunidirdlight01_png",  499, 330, 50, 50, cyan    }, // 72 kAmpEnvSyncRelease
    { "knob",   "knobpurpleunidirdlight01_png", 190, 330, 50, 50, violet  }, // 73 kDrive
    { "switch", nullptr,                       240, 420, 60, 25, white   }, // 74 kLpfEnvSyncMode
    { "knob",   "knobblueunidirelight01_png",  300, 410, 50, 50, cyan    }, // 75 kLpfEnvAttack
    { "knob",   "knobblueunidirelight01_png",  350, 410, 50, 50, cyan    }, // 76 kLpfEnvHold
    { "knob",   "knobblueunidirelight01_png",  400, 410, 50, 50, cyan    }, // 77 kLpfEnvDecay
    { "knob",   "knobblueunidirelight01_png",  450, 410, 50, 50, cyan    }, // 78 kLpfEnvSustain
    { "knob",   "knobblueunidirelight01_png",  499, 410, 50, 50, cyan    }, // 79 kLpfEnvRelease
    { "knob",   "knobblueunidirelight01_png",  300, 410, 50, 50, cyan    }, // 80 kLpfEnvSyncAttack
    { "knob",   "knobblueunidirelight01_png",  350, 410, 50, 50, cyan    }, // 81 kLpfEnvSyncHold
    { "knob",   "knobblueunidirelight01_png",  400, 410, 50, 50, cyan    }, // 82 kLpfEnvSyncDecay
    { "knob",   "knobblueunidirelight01_png",  499, 410, 50, 50, cyan    }, // 83 kLpfEnvSyncRelease
    { "switch", nullptr,                       240, 500, 60, 25, white   }, // 84 kHpfEnvSyncMode
    { "knob",   "knobblueunidirglight01_png",  300, 490, 50, 50, cyan    }, // 85 kHpfEnvAttack
    { "knob",   "knobblueunidirglight01_png",  350, 490, 50, 50, cyan    }, // 86 kHpfEnvHold
    { "knob",   "knobblueunidirglight01_png",  400, 490, 50, 50, cyan    }, // 87 kHpfEnvDecay
    { "knob",   "knobblueunidirglight01_png",  450, 490, 50, 50, cyan    }, // 88 kHpfEnvSustain
    { "knob",   "knobblueunidirglight01_png",  499, 490, 50, 50, cyan    }, // 89 kHpfEnvRelease
    { "knob",   "knobblueunidirglight01_png",  300, 490, 50, 50, cyan    }, // 90 kHpfEnvSyncAttack
    { "knob",   "knobblueunidirglight01_png",  350, 490, 50, 50, cyan    }, // 91 kHpfEnvSyncHold
    { "knob",   "knobblueunidirglight01_png",  400, 490, 50, 50, cyan    }, // 92 kHpfEnvSyncDecay
    { "knob",   "knobblueunidirglight01_png",  499, 490, 50, 50, cyan    }, // 93 kHpfEnvSyncRelease
    { "switch", nullptr,                       697, 415, 24, 24, white   }, // 94 kPhaserEnable
    { "knob",   "knobblueunidirflight01_png",  565, 450, 50, 50, cyan    }, // 95 kPhaserDepth
    { "knob",   "knobblueunidirflight01_png",  620, 450, 50, 50, cyan    }, // 96 kPhaserRate
    { "micro",  nullptr,                       575, 519, 45, 13, cyan    }, // 97 kPhaserRangeMin
    { "micro",  nullptr,                       665, 519, 45, 13, cyan    }, // 98 kPhaserRangeMax
    { "knob",   "knobblueunidirflight01_png",  674, 450, 50, 50, cyan    }, // 99 kPhaserFeedback
    { "switch", nullptr,                       697, 180, 24, 24, white   }, // 100 kDelayEnable
    { "switch", nullptr,                       635, 180, 60, 25, white   }, // 101 kDelaySyncMode
    { "micro",  nullptr,                       590, 214, 40, 13, cyan    }, // 102 kDelayLengthL
    { "micro",  nullptr,                       655, 214, 40, 13, cyan    }, // 103 kDelayLengthR
    { "micro",  nullptr,                       590, 214, 40, 13, cyan    }, // 104 kDelaySyncLengthL
    { "micro",  nullptr,                       655, 214, 40, 13, cyan    }, // 105 kDelaySyncLengthR
    { "knob",   "knobblueunidircdark01_png",   580, 250, 50, 50, cyan    }, // 106 kHpfDelayMix
    { "micro",  nullptr,                       675, 285, 40, 13, cyan    }, // 107 kHpfDelayFeedback
    { "micro",  nullptr,                       675, 255, 40, 13, cyan    }, // 108 kHpfDelayCutoff
    { "knob",   "knobblueunidirddark01_png",   580, 330, 50, 50, cyan    }, // 109 kBpfDelayMix
    { "micro",  nullptr,                       675, 365, 40, 13, cyan    }, // 110 kBpfDelayFeedback
    { "micro",  nullptr,                       675, 335, 40, 13, cyan    }, // 111 kBpfDelayCutoff
    { "switch", nullptr,                       828, 180, 24, 24, white   }, // 112 kEqEnable
    { "option", nullptr,                       745, 205, 50, 40, white   }, // 113 kEq1Type
    { "micro",  nullptr,                       745, 275, 50, 13, cyan    }, // 114 kEq1Frq
    { "micro",  nullptr,                       745, 320, 50, 13, cyan    }, // 115 kEq1Q
    { "micro",  nullptr,                       745, 365, 50, 13, cyan    }, // 116 kEq1Gain
    { "option", nullptr,                       795, 205, 50, 40, white   }, // 117 kEq2Type
    { "micro",  nullptr,                       795, 275, 50, 13, cyan    }, // 118 kEq2Frq
    { "micro",  nullptr,                       795, 320, 50, 13, cyan    }, // 119 kEq2Q
    { "micro",  nullptr,                       795, 365, 50, 13, cyan    }, // 120 kEq2Gain
    { "knob",   "knobpurpleunidirflight01_png", 795, 460, 50, 50, violet  }, // 121 kMasterLevel
};
// clang-format on

VelmoraLayout::VelmoraLayout()
{
    // This loop has to finish before the rows are read, because colour[i] is copied out of palette
    // below. Indexes carry over unchanged: palette[n] is the juce::Colour made from
    // controlLayoutPalette[n], so a row's colour index fits both.
    for (int i = 0; i < numLayoutColours; ++i)
        palette[i] = juce::Colour (controlLayoutPalette[i]);

    // One provider serves the whole loop and is destroyed when the constructor returns, so
    // whatever is kept in image must stay usable without it.
    BinaryData::ImageProvider images;

    // The loop bound is also the declared size of controlLayoutRows, so no read goes past the
    // table. That size does not prove that every row is written: with too many the compiler stops,
    // but with too few the missing ones at the end are zero-filled. Such a row would have a null
    // strip and an empty rectangle at 0, 0, and nothing here would report it.
    for (int i = 0; i < kNumParameters; ++i)
    {
        // The index is the parameter number that the table's trailing comments repeat, and the
        // compiler does not check those comments. For i = 34 this is the kLfo1SyncRate row, whose
        // strip and rectangle equal those of row 30, kLfo1Rate. Such pairs lie exactly on top of
        // each other, so moving one means moving the other as well; which of the two is visible is
        // not decided here.
        const auto& row = controlLayoutRows[i];

        // The table uses four kinds: "knob", "micro", "switch" and "option". They are plain text,
        // so a misspelt kind still compiles and is copied as it stands.
        kind[i] = row.kind;
        // row.colour is an index, not a colour, and must stay below numLayoutColours because it
        // goes straight into the array. The resolved colour is copied, so a later change to
        // palette would not reach colour[i].
        colour[i] = palette[row.colour];

        // Only knob rows name a strip; the others skip the lookup and leave image[i] as it was
        // initialised. For switches and selectors the name is in switchStripRows, which this
        // constructor does not read. Rows that share a strip each make their own lookup:
        // "knobblueunidirdlight01_png" is asked for nine times, by rows 64 to 72. The name has to
        // match an identifier the provider knows, so renaming a picture means changing each row
        // that uses it.
        if (row.knobStrip != nullptr)
            image[i] = images.getImageForIdentifier (juce::String (row.knobStrip));

        // The order is left edge, top edge, width and height: row 1 gives a square from x 105 to
        // 155 and y 170 to 220. For a control drawn the way ImageControl does it, the height also
        // sets the frame count. A strip of 3000 pixels holds 60 frames at height 50 but 75 at
        // height 40, so resizing such a row without changing its picture would make the frames cut
        // through the drawing.
        bounds[i] = { row.x, row.y, row.width, row.height };
    }
}

} // namespace Halvorn
