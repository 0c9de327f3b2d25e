#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Halvorn
{
/** Lays out the parameter rows in columns, top to bottom, leaving out hidden rows, so the
    list closes up when a tempo-sync switch swaps one set of times for the other. It owns
    no row; the window does. */
class ParameterListView : public juce::Component,
                          private juce::ComponentListener
{
public:
    /** Number of columns the rows are spread over. */
    static constexpr int numColumns = 4;
    /** Heights of one row in pixels: the rows take the room there is between these. */
    static constexpr int minRowHeight = 16;
    static constexpr int maxRowHeight = 20;

    ~ParameterListView() override;

    /** Adds row below the rows added before. */
    void addRow (juce::Component& row);

    void resized() override;

private:
    void componentVisibilityChanged (juce::Component& row) override;
    void componentBeingDeleted (juce::Component& row) override;

    juce::Array<juce::Component*> rows;
};

}
