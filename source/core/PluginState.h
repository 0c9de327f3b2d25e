#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace Halvorn
{
/** The model of the plug-in's persistent state: the state tree with the program bank,
    the current program and the MIDI controller map of every program. */
class PluginState
{
public:
    /** True when the tree has a "controllers" child whose every child has "tag" and
        whose every grandchild has "tag", "min" and "max". Types and ranges are not
        checked: a "controller" tag outside 0..130 or an "entry" tag outside 0..121
        passes, so whoever builds a controller map from a tree must skip such nodes. */
    static bool isValidMidiTree (juce::ValueTree midi);

    /** True when the tree has the five metadata texts, a "parameters" child whose
        every child has "tag" and "value", and a first "midi" child that passes
        isValidMidiTree. The number of parameters and their values are not checked. */
    static bool isValidProgramTree (juce::ValueTree preset);

    /** True when the tree is valid and every child passes isValidProgramTree; a tree
        without children is a valid, empty bank. */
    static bool isValidBankTree (juce::ValueTree presets);

    /** True when the tree has "currentProgramIndex" and "version", a "presets" child
        whose every child is a valid program, and a "parameters" child whose every child
        has "tag" and "value". The index itself is not range-checked. */
    static bool isValidStateTree (juce::ValueTree state);

    /** Reads a bank file: the tree when the file starts with a "presets" root and holds
        a well-formed, valid bank, otherwise an invalid tree. */
    static juce::ValueTree readAndCheckBankTree (juce::File file);

    /** Writes a tree to a file in JUCE's binary tree form. The old file is replaced only
        once the new content is completely on disk; returns false (leaving any old file
        as it was) when the file cannot be written. */
    static bool write (const juce::ValueTree& tree, juce::File file);
};
}
