/*
 * Builds the about box and passes the target of a clicked link button to ExternalLauncher.
 * getLinks() is the table behind it: the constructor takes position and target from its entries,
 * and loadImages() later takes the image names from the same entries. Each button carries its
 * target as a component property, so buttonClicked() needs no lookup by button. The destructor
 * goes through getLinkButtons() instead, so a new button belongs in both lists.
 */
#include "browser/dialogs/VelmoraInfoPopup.h"

#include "browser/dialogs/ExternalLauncher.h"
#include "images/ImageProvider.h"

namespace Halvorn
{
namespace
{
constexpr int boxWidth = 600;
constexpr int boxHeight = 433;
const juce::Identifier urlProperty ("url");
// The value is read as alpha, red, green, blue: 0xe6 is 230 of 255, so the text is about 90
// percent opaque.
const juce::Colour versionColour{ 0xe6b6c9df };

juce::Image image (const char* name)
{
    BinaryData::ImageProvider provider;
    return provider.getImageForIdentifier (juce::var (juce::String (name)));
}
} // namespace

VelmoraInfoPopup::VelmoraInfoPopup()
    : CustomPopup (box)
{
    box.setBounds (0, 0, boxWidth, boxHeight);
    box.setVisible (true);
    addChildComponent (box);

    background.setBounds (0, 0, boxWidth, boxHeight);
    box.addAndMakeVisible (background);

    // Link holds a reference to its button, so the buttons can be changed through this const,
    // temporary table.
    for (const auto& link : getLinks())
    {
        link.button.setBounds (link.bounds);
        link.button.getProperties().set (urlProperty, juce::String (link.target));
        link.button.addListener (this);
        box.addAndMakeVisible (link.button);
    }

    versionLabel.setText (juce::String (VELMORA_VERSION_STRING) + " " + "Linux", juce::dontSendNotification);
    versionLabel.setBounds (30, 58, 220, 20);
    versionLabel.setFont (juce::Font (13.0f, juce::Font::plain));
    versionLabel.setColour (juce::Label::textColourId, versionColour);
    versionLabel.setJustificationType (juce::Justification::centredTop);
    box.addAndMakeVisible (versionLabel);
}

std::vector<VelmoraInfoPopup::Link> VelmoraInfoPopup::getLinks()
{
    return {
        { socialLinkButton, "buttonfacebooklogonormal_png", "buttonfacebooklogohighlight_png", { 400, 126, 58, 58 }, socialAddress },
        { makerLogoButton, "buttonhalvornlogonormal_png", "buttonhalvornlogohighlight_png", { 328, 368, 200, 38 }, makerAddress },
        { makerLinkButton, "buttonhalvorntextlinknormal_png", "buttonhalvorntextlinkhighlight_png", { 289, 208, 150, 30 }, makerAddress },
        { forumLinkButton, "buttonforumtextlinknormal_png", "buttonforumtextlinkhighlight_png", { 246, 240, 150, 30 }, forumAddress },
        { supportLinkButton, "buttonsupporttextlinknormal_png", "buttonsupporttextlinkhighlight_png", { 273, 256, 150, 30 }, supportAddress },
    };
}

// As long as the background has no valid image, each showing tries to load the artwork again;
// after that it is kept.
void VelmoraInfoPopup::visibilityChanged()
{
    // The artwork is decoded when the box is first shown, not with every window that may
    // never show it.
    if (isVisible() && background.getImage().isNull())
        loadImages();

    CustomPopup::visibilityChanged();
}

void VelmoraInfoPopup::loadImages()
{
    background.setImage (image ("backgroundabout_png"));

    for (const auto& link : getLinks())
    {
        // One highlight image serves both the hover and the pressed state. The leading true below
        // gives a button the size of its normal image, so from then on only the position from
        // getLinks() counts.
        const auto highlight = image (link.highlightImage);
        // The whole rectangle reacts to the mouse, transparent pixels included.
        link.button.setImages (true, false, true,
                               image (link.normalImage), 1.0f, juce::Colours::transparentBlack,
                               highlight, 1.0f, juce::Colours::transparentBlack,
                               highlight, 1.0f, juce::Colours::transparentBlack, 0.0f);
    }
}

VelmoraInfoPopup::~VelmoraInfoPopup()
{
    for (auto* button : getLinkButtons())
        button->removeListener (this);
}

juce::Array<juce::ImageButton*> VelmoraInfoPopup::getLinkButtons()
{
    return { &socialLinkButton, &makerLogoButton, &makerLinkButton, &forumLinkButton, &supportLinkButton };
}

// The support target already has a colon and passes unchanged; a button without the property
// yields an empty text and opens nothing.
void VelmoraInfoPopup::buttonClicked (juce::Button* button)
{
    auto target = button->getProperties()[urlProperty].toString();

    if (target.isEmpty())
        return;

    // A bare mail address becomes a mail link, as the desktop's opener expects.
    if (target.containsChar ('@') && ! target.containsChar (':'))
        target = "mailto:" + target;

    ExternalLauncher::open (target);
}

} // namespace Halvorn
