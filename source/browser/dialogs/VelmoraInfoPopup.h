#pragma once

#include "browser/dialogs/CustomPopup.h"

#include <vector>

namespace Halvorn
{
/** The about box: the about artwork, five link buttons and the version label. A link opens
    its target in the desktop's web browser or mail program and leaves the box open; a press
    beside the box closes it. */
class VelmoraInfoPopup : public CustomPopup, public juce::Button::Listener
{
public:
    VelmoraInfoPopup();
    ~VelmoraInfoPopup() override;

    void buttonClicked (juce::Button* button) override;

    /** The addresses the link buttons open. */
    static constexpr const char* makerAddress = "https://www.halvorn.example/";
    static constexpr const char* socialAddress = "https://social.halvorn.example/halvorn";
    static constexpr const char* forumAddress = "https://forum.halvorn.example/velmora";
    static constexpr const char* supportAddress = "mailto:support@halvorn.example";

    juce::Component& getBox()
    {
        return box;
    }
    juce::Label& getVersionLabel()
    {
        return versionLabel;
    }
    juce::Array<juce::ImageButton*> getLinkButtons();

    /** Loads the artwork when the box is first shown. */
    void visibilityChanged() override;

private:
    struct Link
    {
        juce::ImageButton& button;
        const char* normalImage;
        const char* highlightImage;
        juce::Rectangle<int> bounds;
        const char* target;
    };

    std::vector<Link> getLinks();
    void loadImages();

    juce::Component box;
    juce::ImageComponent background;
    juce::ImageButton socialLinkButton, makerLogoButton, makerLinkButton, forumLinkButton, supportLinkButton;
    juce::Label versionLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraInfoPopup)
};

} // namespace Halvorn
