/*
 * Holds the expected properties of the embedded images in one list that tests walk through, so
 * that a missing, extra or renamed image shows up as a difference. The list is built on the first
 * call and handed out by const reference.
 */
#pragma once

// The embedded images as the editor expects them: name, size, frames (stacked
// vertically) and whether every pixel must be opaque (the background, the knob strips
// that carry the background, the textures and the about-box artwork).

#include <vector>

// One row of the list. The size is that of the whole image, so a frame is height / frames tall: a
// knob strip of 50 x 2250 with 45 frames has frames of 50 x 50, and eqtype01_png with 280 and 7
// has frames 40 high. The height must stay a multiple of the frame count.
struct ImageSpec
{
    // Points to a string literal, which lives as long as the program. It must match the resource
    // name exactly, as the lookup is case-sensitive.
    const char* name;
    int width, height, frames;
    bool opaque;
};

// A local static in an inline function is one object for the whole program, so the test files that
// include this header share it.
inline const std::vector<ImageSpec>& expectedImages()
{
    // There are 56 rows, a number that ImageProviderTest.cpp also states by itself, so a new image
    // needs a change in both places. The order does not matter to that test, which compares the
    // names as a set.
    static const std::vector<ImageSpec> images = {
        { "background_png", 865, 555, 1, true },
        { "buttonprev01_png", 35, 70, 2, false },
        { "buttonnext01_png", 35, 70, 2, false },
        { "buttonprogram01_png", 35, 70, 2, false },
        { "buttonvelmoralogonormal_png", 204, 32, 1, false },
        { "buttonvelmoralogohighlight_png", 204, 32, 1, false },
        { "knobbluebidiradark01_png", 50, 2250, 45, true },
        { "knobbluebidirbdark01_png", 50, 2250, 45, true },
        { "knobbluebidirelight01_png", 50, 2250, 45, true },
        { "knobbluebidirglight01_png", 50, 2250, 45, true },
        { "knobblueunidiradark01_png", 50, 2250, 45, true },
        { "knobblueunidirbdark01_png", 50, 2250, 45, true },
        { "knobblueunidirblight01_png", 50, 2250, 45, true },
        { "knobblueunidircdark01_png", 50, 2250, 45, true },
        { "knobblueunidirddark01_png", 50, 2250, 45, true },
        { "knobblueunidirdlight01_png", 50, 2250, 45, true },
        { "knobblueunidirelight01_png", 50, 2250, 45, true },
        { "knobblueunidirflight01_png", 50, 2250, 45, true },
        { "knobblueunidirglight01_png", 50, 2250, 45, true },
        { "knobbluezonealight01_png", 50, 2250, 45, true },
        { "knobgreenbidircdark01_png", 50, 2250, 45, true },
        { "knobgreenbidirelight01_png", 50, 2250, 45, true },
        { "knobgreenbidirglight01_png", 50, 2250, 45, true },
        { "knobgreenunidircdark01_png", 50, 2250, 45, true },
        { "knobgreenunidirdlight01_png", 50, 2250, 45, true },
        { "knobpurpleunidirdlight01_png", 50, 2250, 45, true },
        { "knobpurpleunidirflight01_png", 50, 2250, 45, true },
        { "trigosc01_png", 55, 50, 2, false },
        { "synclfo01_png", 60, 50, 2, false },
        { "syncvibra01_png", 60, 50, 2, false },
        { "syncbleep01_png", 60, 50, 2, false },
        { "syncamp01_png", 60, 50, 2, false },
        { "synclpf01_png", 60, 50, 2, false },
        { "synchpf01_png", 60, 50, 2, false },
        { "syncdelay01_png", 60, 50, 2, false },
        { "triglfo01_png", 60, 50, 2, false },
        { "trigvibra01_png", 60, 50, 2, false },
        { "trigbleep01_png", 60, 50, 2, false },
        { "bypassphaser01_png", 24, 48, 2, false },
        { "bypassdelay01_png", 24, 48, 2, false },
        { "bypasseq01_png", 24, 48, 2, false },
        { "eqtype01_png", 50, 280, 7, false },
        { "backgroundgradientdark_png", 50, 555, 1, true },
        { "popupgradientdark_png", 50, 1600, 1, true },
        { "glowblue_png", 60, 22, 1, false },
        { "backgroundabout_png", 600, 433, 1, true },
        { "buttonhalvornlogonormal_png", 200, 38, 1, false },
        { "buttonhalvornlogohighlight_png", 200, 38, 1, false },
        { "buttonhalvorntextlinknormal_png", 150, 30, 1, false },
        { "buttonhalvorntextlinkhighlight_png", 150, 30, 1, false },
        { "buttonforumtextlinknormal_png", 150, 30, 1, false },
        { "buttonforumtextlinkhighlight_png", 150, 30, 1, false },
        { "buttonsupporttextlinknormal_png", 150, 30, 1, false },
        { "buttonsupporttextlinkhighlight_png", 150, 30, 1, false },
        { "buttonfacebooklogonormal_png", 58, 58, 1, false },
        { "buttonfacebooklogohighlight_png", 58, 58, 1, false },
    };
    return images;
}
