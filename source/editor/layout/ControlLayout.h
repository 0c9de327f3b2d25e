#pragma once

#include "engine/parameters/VelmoraParameterIndex.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Halvorn
{
/** Entries of the layout's four-colour palette. */
enum LayoutColour
{
    white = 0, /**< Switches and option selectors (the colour is not drawn). */
    cyan,      /**< Most knob displays and micro controls. */
    green,     /**< The LFO's own settings and the amounts by which it modulates. */
    violet,    /**< Levels: oscillator trim, master trim, velocity, drive and gain. */
    numLayoutColours
};

/** One row of the built-in layout: where the control of one parameter sits on the
    865 x 555 editor background and how it looks. */
struct ControlLayoutRow
{
    const char* kind;      /**< "knob", "micro", "switch" or "option". */
    const char* knobStrip; /**< Resource name of the knob's film strip; null on other kinds. */
    int x, y, width, height;
    LayoutColour colour;
};

/** The rows by parameter index. The background image is drawn around these bounds
    (wells under the controls, captions beside them), so the two change together. */
extern const ControlLayoutRow controlLayoutRows[kNumParameters];

/** The film strip of one switch or option selector, which the layout's rows leave out. */
struct SwitchStripRow
{
    int index;         /**< The parameter the control shows. */
    const char* strip; /**< Resource name of its film strip. */
};

/** The switches' and option selectors' strips, which the editor adds to the layout. */
extern const SwitchStripRow switchStripRows[16];

/** ARGB values of the palette entries, in LayoutColour order. */
extern const juce::uint32 controlLayoutPalette[numLayoutColours];

/** The control layout as the editor reads it while it builds its controls: for every
    parameter index the kind of control, the knob's film strip, the bounds in editor
    pixels and the text colour. Built on the message thread (it loads the strips). */
class VelmoraLayout
{
public:
    /** Fills every row; knob rows get their strips from the image provider. */
    VelmoraLayout();

    juce::String kind[kNumParameters];           /**< "knob", "micro", "switch" or "option". */
    juce::Image image[kNumParameters];           /**< The film strip on knob rows, null elsewhere until the editor adds its strips. */
    juce::Rectangle<int> bounds[kNumParameters]; /**< x, y, width, height from the editor's top left corner. */
    juce::Colour colour[kNumParameters];         /**< Text colour, one of the palette entries. */
    juce::Colour palette[numLayoutColours];      /**< White, cyan, green, violet. */
};

} // namespace Halvorn
