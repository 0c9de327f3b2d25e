#include "editor/window/VelmoraAudioProcessorEditor.h"

#include "editor/look/EditorFonts.h"
#include "editor/window/ParameterListRow.h"

namespace Halvorn
{
namespace
{
// The header strip above the list, and the program-name label in it.
constexpr int headerHeight = 40;
const juce::Rectangle<int> programLabelBounds{ 595, 10, 190, 20 };
constexpr juce::uint32 labelTextColour = 0xffb6c7e0;
constexpr float labelTextHeight = 14.0f;

// Every parameter as one row of a four-column list below the header.
constexpr int listColumns = 4;
constexpr int listMargin = 8;
constexpr int rowHeight = 16;
}

void VelmoraAudioProcessorEditor::createGui()
{
    const int rowsPerColumn = (kNumParameters + listColumns - 1) / listColumns;
    const int columnWidth = (getWidth() - 2 * listMargin) / listColumns;

    for (int i = 0; i < kNumParameters; ++i)
    {
        auto row = std::make_unique<ParameterListRow> (processor->getParameterName (i));
        row->setBounds (listMargin + (i / rowsPerColumn) * columnWidth, headerHeight + (i % rowsPerColumn) * rowHeight, columnWidth, rowHeight);
        row->setTag (i);
        row->addListener (this);
        row->setParamConvert (processor->getParamConvert (i));
        row->setStringConvert (getStringConvert (i));
        addAndMakeVisible (*row);
        controls[(size_t) i] = std::move (row);
    }

    programLabel.setName ("Program browser label");
    programLabel.setBounds (programLabelBounds);
    programLabel.setText (processor->getProgramName (editorState.getCurrentProgramIndex()), juce::dontSendNotification);
    programLabel.setJustificationType (juce::Justification::centred);
    programLabel.setMinimumHorizontalScale (1.0f);
    programLabel.setFont (EditorFonts::getSansFont (labelTextHeight));
    programLabel.setColour (juce::Label::textColourId, juce::Colour (labelTextColour));
    programLabel.addListener (this);
    programLabel.addActionListener (this);
    addAndMakeVisible (programLabel);
}

}
