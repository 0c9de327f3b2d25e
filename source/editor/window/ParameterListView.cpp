/*
 * Packs the visible rows into a column grid and lays them out again after a resize, an added row
 * or a visibility change.
 */
#include "editor/window/ParameterListView.h"

namespace Halvorn
{
ParameterListView::~ParameterListView()
{
    for (auto* row : rows)
        row->removeComponentListener (this);
}

void ParameterListView::addRow (juce::Component& row)
{
    rows.add (&row);
    row.addComponentListener (this);
    addChildComponent (row);
    resized();
}

void ParameterListView::resized()
{
    int numVisible = 0;

    for (auto* row : rows)
        numVisible += row->isVisible() ? 1 : 0;

    // Rounds up so the rows fit in numColumns: ten visible rows give (10 + 3) / 4 = 3 per column,
    // and position 4 lands in column 1, row 1.
    const int rowsPerColumn = juce::jmax (1, (numVisible + numColumns - 1) / numColumns);
    const int columnWidth = getWidth() / numColumns;
    const int rowHeight = juce::jlimit (minRowHeight, maxRowHeight, getHeight() / rowsPerColumn);
    int position = 0;

    for (auto* row : rows)
    {
        if (! row->isVisible())
            continue;

        row->setBounds ((position / rowsPerColumn) * columnWidth, (position % rowsPerColumn) * rowHeight, columnWidth, rowHeight);
        ++position;
    }
}

void ParameterListView::componentVisibilityChanged (juce::Component&)
{
    resized();
}

void ParameterListView::componentBeingDeleted (juce::Component& row)
{
    // A deleted row must leave the list, or the destructor would call a dead object.
    rows.removeFirstMatchingValue (&row);
}

}
