#pragma once

#include "engine/parameters/VelmoraParameterIndex.h"

#include <juce_graphics/juce_graphics.h>

namespace Halvorn
{
/** The help texts of the panel: one tooltip per control and one per section. */
namespace PanelTexts
{
/** The tooltip of each control by parameter index; nullptr where a control has none. */
extern const char* const controlTooltips[kNumParameters];

/** A transparent area over a section's caption that explains the section. */
struct HelpArea
{
    juce::Rectangle<int> bounds; /**< In editor pixels. */
    const char* text;            /**< Paragraphs separated by an empty line. */
};

constexpr int numHelpAreas = 12;

/** The sections' help areas: oscillator, pitch, pitch envelope, LFO, amplitude, spread,
    low-pass, high-pass, delay, equaliser, phaser, master. */
extern const HelpArea helpAreas[numHelpAreas];
}

}
