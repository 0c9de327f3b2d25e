// File rows, the folder-up button and the layout of the framework's file browser in the
// plug-in's look. Rows show only icon and name; size and date are left out.

#include "browser/look/LookImages.h"
#include "browser/look/VelmoraLookAndFeel.h"

namespace Halvorn
{
namespace
{
// The icon sits in a fixed column at the row's left; the name starts after it.
constexpr int iconLeft = 2;
constexpr int iconWidth = 28;
constexpr int nameLeft = 32;
constexpr float nameHeightPerRowHeight = 0.7f;
constexpr float selectedGlowOpacity = 0.75f;

// Layout of the framework's file browser: path box and up button on one line, then the list
// with a gap of 10 above and below, then the file name box.
constexpr int lineHeight = 24;
constexpr int upButtonWidth = 50;
constexpr int upButtonGap = 6;
constexpr int listTop = 34;
constexpr int gap = 10;
constexpr int filenameLeft = 50;
} // namespace

const juce::Drawable* VelmoraLookAndFeel::getDefaultFolderImage()
{
    // The qualified name calls the base version directly; an unqualified call would land in this
    // override again and recurse without end. The look keeps ownership of the drawable, so callers
    // must not delete it.
    return juce::LookAndFeel_V1::getDefaultFolderImage();
}

const juce::Drawable* VelmoraLookAndFeel::getDefaultDocumentFileImage()
{
    return juce::LookAndFeel_V1::getDefaultDocumentFileImage();
}

void VelmoraLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                             const juce::String& filename, juce::Image* icon, const juce::String&,
                                             const juce::String&, bool isDirectory, bool isItemSelected, int,
                                             juce::DirectoryContentsDisplayComponent&)
{
    static const juce::Colour highlightedTextColour{ 0xff00ffff };

    // Images are drawn with the opacity of the current colour, so an opaque colour has to be set
    // before the icon.
    g.setColour (juce::Colours::black);

    // A row 24 high gives an icon area 20 high, from x 2 to 30, which leaves 2 pixels before the
    // name.
    const juce::Rectangle<int> iconArea (iconLeft, 2, iconWidth, height - 4);
    // Large icons shrink to fit with their proportions kept; small ones are centred at their own
    // size, not blown up.
    const auto placement = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;

    // The file's own icon wins; a null or invalid one falls back to the generic folder or document
    // drawing.
    if (icon != nullptr && icon->isValid())
    {
        g.drawImageWithin (*icon, iconArea.getX(), iconArea.getY(), iconArea.getWidth(), iconArea.getHeight(), placement);
    }
    else if (auto* drawable = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
    {
        drawable->drawWithin (g, iconArea.toFloat(), placement, 1.0f);
    }

    const juce::Font font (juce::Font::getDefaultSansSerifFontName(), (float) height * nameHeightPerRowHeight, juce::Font::plain);

    if (isItemSelected)
    {
        const int nameWidth = juce::roundToInt (font.getStringWidthFloat (filename));

        // The glow must be drawn before the name to lie behind it, and the saved state keeps its
        // reduced opacity from reaching later drawing.
        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (selectedGlowOpacity);
        drawThreeSliceGlow (g, loadLookImage (LookImages::glow), juce::jmin (nameWidth, width), height, nameLeft);
    }

    g.setColour (isItemSelected ? highlightedTextColour : findColour (juce::DirectoryContentsDisplayComponent::textColourId));
    g.setFont (font);
    // A long name is first squeezed to as little as 0.7 of its width and then cut with an
    // ellipsis.
    g.drawFittedText (filename, nameLeft, 0, width - nameLeft, height, juce::Justification::centredLeft, 1, 0.7f);
}

juce::Button* VelmoraLookAndFeel::createFileBrowserGoUpButton()
{
    // The caller takes ownership. This style has the look paint its normal button background
    // behind the arrow.
    auto* button = new juce::DrawableButton ("up", juce::DrawableButton::ImageOnButtonBackground);

    juce::Path arrow;
    arrow.addTriangle (6.0f, 1.0f, 0.0f, 10.0f, 12.0f, 10.0f);

    juce::DrawablePath image;
    image.setPath (arrow);
    image.setFill (findColour (juce::ComboBox::arrowColourId));
    image.setBounds (0, 0, 24, 24);

    // The button makes its own copy of the drawable, so passing a local one is fine.
    button->setImages (&image);
    return button;
}

void VelmoraLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser,
                                                     juce::DirectoryContentsDisplayComponent* fileListComponent,
                                                     juce::FilePreviewComponent* previewComponent,
                                                     juce::ComboBox* currentPathBox, juce::TextEditor* filenameBox,
                                                     juce::Button* goUpButton)
{
    const int browserWidth = browser.getWidth();
    const int browserHeight = browser.getHeight();
    int w = browserWidth;

    // The preview takes the right third and 4 pixels stay free beside it. In a browser 600 wide it
    // covers 400 to 600 and w becomes 396, so the path box is 340 wide and the up button runs from
    // 346 to 396.
    if (previewComponent != nullptr)
    {
        previewComponent->setBounds (browserWidth - browserWidth / 3, 0, browserWidth / 3, browserHeight);
        w = browserWidth - browserWidth / 3 - 4;
    }

    if (currentPathBox != nullptr)
        currentPathBox->setBounds (0, 0, w - upButtonWidth - upButtonGap, lineHeight);

    if (goUpButton != nullptr)
        goUpButton->setBounds (w - upButtonWidth, 0, upButtonWidth, lineHeight);

    // Stands in for the list's bottom edge when there is no list to place, so the name box lands
    // in the same spot.
    int listBottom = browserHeight - listTop;

    // The display class is not itself a Component, so the cast finds the widget behind it.
    if (auto* list = fileListComponent != nullptr ? dynamic_cast<juce::Component*> (fileListComponent) : nullptr)
    {
        list->setBounds (0, listTop, w, browserHeight - 2 * listTop);
        // At height 400 the list spans 34 to 366 and the name box 376 to 400, flush with the
        // bottom. Below a height of 68 the list's height is clamped to 0, and reading the edge
        // back keeps the name box under it.
        listBottom = list->getBottom();
    }

    if (filenameBox != nullptr)
        filenameBox->setBounds (filenameLeft, listBottom + gap, w - filenameLeft, lineHeight);
}

} // namespace Halvorn
