#include "editor/window/VelmoraAudioProcessorEditor.h"

#include "editor/look/EditorFonts.h"
#include "editor/window/ParameterListRow.h"
#include "editor/window/ParameterListView.h"

namespace Halvorn
{
namespace
{
// The header strip above the list, and the program-name label in it.
constexpr int headerHeight = 40;
const juce::Rectangle<int> programLabelBounds{ 595, 10, 190, 20 };
constexpr juce::uint32 labelTextColour = 0xffb6c7e0;
constexpr float labelTextHeight = 14.0f;

// The list of every parameter fills the window below the header, inside this margin.
constexpr int listMargin = 8;
}

void VelmoraAudioProcessorEditor::createGui()
{
    parameterList = std::make_unique<ParameterListView>();
    parameterList->setBounds (getLocalBounds().withTrimmedTop (headerHeight).reduced (listMargin, 0));
    addAndMakeVisible (*parameterList);

    for (int i = 0; i < kNumParameters; ++i)
    {
        auto row = std::make_unique<ParameterListRow> (processor->getParameterName (i));
        row->setTag (i);
        row->addListener (this);
        row->setParamConvert (processor->getParamConvert (i));
        row->setStringConvert (getStringConvert (i));
        row->setVisible (true);
        parameterList->addRow (*row);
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
