/*
 * Fills the look's colour table and paints popup menus, alert boxes and call-out boxes over dark
 * textures. For a new menu window, preparePopupMenuWindow creates a background child, whose paint
 * comes back to drawPopupMenuBackground with that window. Both drawPopupMenuItem overloads end in
 * drawMenuItem, which fades an item only when it knows the component. Menu backgrounds and fades
 * are placed relative to the reference component, alert and call-out textures relative to their
 * top-level component. The reference pointer is used without a null check, so that component must
 * still exist at each such paint.
 */
#include "browser/look/VelmoraLookAndFeel.h"

#include "browser/look/LookImages.h"
#include "browser/look/MenuWindowBackground.h"

#include <algorithm>

namespace Halvorn
{
namespace
{
// Surfaces smaller than this in either direction get the tighter corners.
constexpr int smallSurfaceSize = 200;
constexpr float smallCornerRadius = 20.0f;
constexpr float largeCornerRadius = 30.0f;

// The menu texture scrolls at half the speed of the surface's position and starts this
// many pixels higher.
constexpr int textureLead = 150;

// Items whose top lies below this editor row fade, down to 0.75 of their alpha one editor
// height further down.
constexpr int fadeStartRow = 100;
constexpr float maximumFade = 0.25f;

// Font heights are capped so that a line fits the item with this much room.
constexpr float itemHeightPerFontHeight = 1.3f;
// Longer text does not widen a menu any further; drawMenuItem shortens whatever does not fit the
// item.
constexpr int maximumMeasuredItemTextWidth = 200;

// Colours are written alpha first: 0xb3 is about 70 per cent opaque, 0x7f about 50 and 0x3f about
// 25.
const juce::Colour menuOutlineColour{ 0xb3b6c7e0 };
const juce::Colour separatorColour{ 0x3f08111b };
const juce::Colour callOutOutlineColour{ 0x7fb6c7e0 };
const juce::Colour callOutShadowColour{ 0xb3000000 };

// Gives the y of the component's top edge inside its top-level component, or 0 when it is the top
// level itself. Callers negate it as the tile offset: a box 120 pixels down starts its texture at
// -120 and so shows texture row 120 in its own first row.
int positionInTopLevel (const juce::Component& component)
{
    auto* top = component.getTopLevelComponent();
    return top == &component ? 0 : top->getLocalPoint (&component, juce::Point<int>()).y;
}
} // namespace

VelmoraLookAndFeel::VelmoraLookAndFeel (juce::Component& reference)
    : referenceComponent (&reference)
{
    setColours();
}

VelmoraLookAndFeel::~VelmoraLookAndFeel()
{
    // Backgrounds still inside an open menu window leave it here; the window itself keeps
    // only a weak reference to the look.
    menuWindowBackgrounds.clear();
    backgroundTexture = {};
    popupTexture = {};
}

void VelmoraLookAndFeel::setColours()
{
    struct Entry
    {
        int id;
        juce::uint32 argb;
    };

    // Colour ids missing here keep the values set by LookAndFeel_V1; the alert text and outline
    // colours that drawAlertBox asks for are among them. Values are ARGB, so the first byte is the
    // alpha.
    static const Entry table[] = {
        { juce::Label::textColourId, 0xffb6c7e0 },
        { juce::ListBox::textColourId, 0xffb6c7e0 },
        { juce::ListBox::backgroundColourId, 0xbf000c19 },
        { juce::ComboBox::textColourId, 0xffb6c7e0 },
        { juce::ComboBox::arrowColourId, 0xffb6c7e0 },
        { juce::PopupMenu::textColourId, 0xb3dcecff },
        { juce::PopupMenu::highlightedTextColourId, 0xff00ffff },
        // Transparent, so that menu windows are created transparent and their rounded
        // corners show what lies behind them.
        { juce::PopupMenu::backgroundColourId, 0x00ffffff },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x3fb6c7e0 },
        { juce::CaretComponent::caretColourId, 0xffb6c7e0 },
        { juce::TextEditor::textColourId, 0xffb6c7e0 },
        { juce::TextEditor::highlightedTextColourId, 0xffdbe3f0 },
        { juce::TextEditor::highlightColourId, 0x3fdbe3f0 },
        { juce::TextEditor::shadowColourId, 0xff000000 },
        { juce::TextEditor::outlineColourId, 0x99b6c7e0 },
        { juce::TextEditor::focusedOutlineColourId, 0xd9b6c7e0 },
        { juce::TextEditor::backgroundColourId, 0xbf000c19 },
        { juce::DirectoryContentsDisplayComponent::textColourId, 0xb3dcecff },
        { juce::ComboBox::outlineColourId, 0x99b6c7e0 },
        { juce::ComboBox::buttonColourId, 0xd9b6c7e0 },
        { juce::TextButton::textColourOnId, 0xffb6c7e0 },
        { juce::TextButton::textColourOffId, 0x7fb6c7e0 },
        { juce::ScrollBar::thumbColourId, 0xffdcecff },
        { juce::AlertWindow::backgroundColourId, 0x00000000 },
    };

    for (const auto& entry : table)
        setColour (entry.id, juce::Colour (entry.argb));
}

// Loads at first use and then keeps the image. If the resource cannot be found the member stays
// null, so the lookup is repeated at the next call and callers have to test the image before
// filling with it.
void VelmoraLookAndFeel::loadBackgroundTexture()
{
    if (backgroundTexture.isNull())
        backgroundTexture = loadLookImage (LookImages::backgroundTexture);
}

void VelmoraLookAndFeel::loadPopupTexture()
{
    if (popupTexture.isNull())
        popupTexture = loadLookImage (LookImages::popupTexture);
}

// Runs clockwise from the left edge just below the top-left corner. With both control points on
// the corner, the curve's midpoint lies r / 8 from each side: for r = 20 that is 2.5 pixels, where
// a circular arc would be about 5.9 away. Neighbouring corners do not overlap as long as w and h
// are at least 2 * r.
juce::Path VelmoraLookAndFeel::createMenuOutline (float w, float h, float r)
{
    juce::Path path;
    path.startNewSubPath (0.0f, r);
    path.cubicTo (0.0f, 0.0f, 0.0f, 0.0f, r, 0.0f);
    path.lineTo (w - r, 0.0f);
    path.cubicTo (w, 0.0f, w, 0.0f, w, r);
    path.lineTo (w, h - r);
    path.cubicTo (w, h, w, h, w - r, h);
    path.lineTo (r, h);
    path.cubicTo (0.0f, h, 0.0f, h, 0.0f, h - r);
    path.closeSubPath();
    return path;
}

void VelmoraLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int w, int h, const juce::Component& component)
{
    loadBackgroundTexture();
    loadPopupTexture();

    // The surface's top-left corner in the reference component's coordinates. The conversion also
    // works when the menu is a desktop window of its own; y is negative for a surface that starts
    // above the editor.
    const auto position = referenceComponent->getLocalPoint (&component, juce::Point<int>());

    // With textures 555 and 1600 high, a 400 pixel menu takes the first and an 800 pixel menu the
    // second, while a 2000 pixel menu goes on to the stretching below. A null image has height 0,
    // so a missing first texture also leads to the second.
    auto texture = backgroundTexture.getHeight() >= h ? backgroundTexture : popupTexture;
    int textureOffset = 0;

    if (texture.isValid() && texture.getHeight() < h)
    {
        // Taller than every texture: one column stretched over the whole height.
        texture = texture.rescaled (1, h);
    }
    else
    {
        const int halfPosition = (int) (position.y * 0.5);
        // The lower bound lines the texture's last row up with the surface's bottom, so no seam
        // between tiles shows. For h = 300 and a 555 pixel texture the bound is -255: at y = 100
        // the offset is -150 - 50 = -200, at y = 300 it would be -300 and is held at -255. The
        // upper bound of 0 keeps the texture from starting below the top edge.
        textureOffset = juce::jmax (juce::jmin (-textureLead - halfPosition, 0), h - texture.getHeight());
    }

    // One short side is enough for the tighter corners: a menu 180 wide and 600 high gets radius
    // 20.
    const float radius = (w < smallSurfaceSize || h < smallSurfaceSize) ? smallCornerRadius : largeCornerRadius;
    auto outline = createMenuOutline ((float) w, (float) h, radius);

    if (texture.isValid())
    {
        g.setTiledImageFill (texture, 0, textureOffset, 1.0f);

        // A window that cannot be transparent (no compositing on this display) would show
        // its own fill in the corners; the texture fills them instead.
        if (component.isOpaque())
            g.fillAll();
        else
            g.fillPath (outline);
    }

    // Pulls the outline in by one pixel on each side, so that the 2 pixel stroke, centred on the
    // path, stays inside the surface instead of being half clipped. This has to follow the fill,
    // which needs the outline at full size.
    outline.applyTransform (outline.getTransformToScaleToFit (juce::Rectangle<float> (1.0f, 1.0f, (float) w - 2.0f, (float) h - 2.0f), false));
    g.setColour (menuOutlineColour);
    g.strokePath (outline, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void VelmoraLookAndFeel::paintDialogBackground (juce::Graphics& g, juce::Component& box)
{
    if (auto* look = dynamic_cast<VelmoraLookAndFeel*> (&box.getLookAndFeel()))
        look->drawPopupMenuBackground (g, box.getWidth(), box.getHeight(), box);
    else
        box.getLookAndFeel().drawPopupMenuBackground (g, box.getWidth(), box.getHeight());
}

void VelmoraLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics&, int, int, const juce::PopupMenu::Options&)
{
    // The window's background child paints it, knowing which window it is.
}

void VelmoraLookAndFeel::preparePopupMenuWindow (juce::Component& window)
{
    // Backgrounds of closed menus have already been taken out of their windows.
    menuWindowBackgrounds.erase (std::remove_if (menuWindowBackgrounds.begin(), menuWindowBackgrounds.end(),
                                                 [] (const auto& background)
                                                 { return ! background->isAttached(); }),
                                 menuWindowBackgrounds.end());

    // The constructor adds the background to the window by itself; the vector just keeps it alive.
    // Backgrounds of menus that are still open, such as the parent of a submenu, pass the
    // isAttached test above and stay.
    menuWindowBackgrounds.push_back (std::make_unique<MenuWindowBackground> (*this, window));
}

void VelmoraLookAndFeel::drawThreeSliceGlow (juce::Graphics& g, const juce::Image& glow, int width, int height, int x0)
{
    // The width can be zero or negative here: drawMenuItem subtracts a margin from the item's
    // width, which for w = 10 and h = 20 gives 10 - 12 = -2.
    if (glow.isNull() || width <= 0 || height <= 0)
        return;

    const int glowWidth = glow.getWidth();
    const int glowHeight = glow.getHeight();
    const int half = glowWidth / 2;

    // Scales a piece to its target size first and then only moves it. The opacity set on g by the
    // caller applies to the drawn pieces.
    auto drawPiece = [&g, height] (const juce::Image& piece, int pieceWidth, int x)
    {
        if (pieceWidth > 0)
            g.drawImageTransformed (piece.rescaled (pieceWidth, height), juce::AffineTransform::translation ((float) x, 0.0f));
    };

    // For a 60 pixel glow and width 100, the left half covers 30 pixels, one column from the
    // centre is stretched over 40 and the right half covers the last 30. The rounded ends thus
    // keep their shape. The pieces meet exactly because the glow's width is even.
    if (width > glowWidth)
    {
        drawPiece (glow.getClippedImage ({ 0, 0, half, glowHeight }), half, x0);
        drawPiece (glow.getClippedImage ({ half, 0, 1, glowHeight }), width - glowWidth, x0 + half);
        drawPiece (glow.getClippedImage ({ half, 0, half, glowHeight }), half, x0 + width - half);
    }
    else
    {
        drawPiece (glow, width, x0);
    }
}

juce::Font VelmoraLookAndFeel::getPopupMenuFont()
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), 15.0f, juce::Font::plain);
}

void VelmoraLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                    int& idealWidth, int& idealHeight)
{
    // A separator takes half the standard height, or 10 pixels when no standard height is given.
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    // Measures with the same capped font that drawMenuItem will use, so width and drawing agree. A
    // standard height of 13 brings the font down from 15 to 10; at 22 the cap is about 16.9 and
    // the font stays at 15.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / itemHeightPerFontHeight)
        font.setHeight ((float) standardMenuItemHeight / itemHeightPerFontHeight);

    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * itemHeightPerFontHeight);
    // The two extra heights make room for the icon column at the left and the margin at the right.
    // At height 22, text 90 wide gives 90 + 44 = 134, and text 300 wide gives 200 + 44 = 244.
    idealWidth = juce::jmin (juce::roundToInt (font.getStringWidthFloat (text)), maximumMeasuredItemTextWidth) + 2 * idealHeight;
}

void VelmoraLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable* icon, const juce::Colour* textColour,
                                            const juce::Component& component)
{
    // Passing the component on is what allows the item to fade with its position in the editor.
    drawMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutKeyText, icon, textColour, &component);
}

void VelmoraLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Items of menus the framework builds itself (combo boxes, text field menus): their
    // position is unknown here, so they are drawn unfaded.
    drawMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutKeyText, icon, textColour, nullptr);
}

// Takes only the size from area and draws from (0, 0), so the graphics origin must be the item's
// top-left corner. The colour chosen before the icon step is shared by tick, text, shortcut and
// submenu arrow.
void VelmoraLookAndFeel::drawMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                       bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                       const juce::String& text, const juce::String& shortcutKeyText,
                                       const juce::Drawable* icon, const juce::Colour* textColour,
                                       const juce::Component* component)
{
    const int w = area.getWidth();
    const int h = area.getHeight();

    if (isSeparator)
    {
        g.setColour (separatorColour);
        g.drawLine (2.0f, (float) (h / 2), (float) (w - 2), (float) (h / 2), 2.0f);
        return;
    }

    // An item's own colour applies only while it is not highlighted; the highlight colour replaces
    // it below.
    const auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    auto font = getPopupMenuFont();

    if (font.getHeight() > (float) h / itemHeightPerFontHeight)
        font.setHeight ((float) h / itemHeightPerFontHeight);

    if (isHighlighted)
    {
        const int textWidth = juce::roundToInt (font.getStringWidthFloat (text));
        // The glow starts half a text indent in and reaches about as far past the text. With h =
        // 20 and text 80 wide it is 80 + 25 = 105 wide from x = 12, so it ends at 117 around text
        // running from 25 to 105. The second limit stops it at the item's right edge.
        const int glowWidth = juce::jmin (textWidth + 5 * h / 4, w - 5 * h / 8);

        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (0.5f);
        drawThreeSliceGlow (g, loadLookImage (LookImages::glow), glowWidth, h, 5 * h / 8);
    }

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        float fade = 1.0f;

        if (component != nullptr)
        {
            const int top = referenceComponent->getLocalPoint (component, juce::Point<int>()).y;
            const float editorHeight = (float) juce::jmax (1, referenceComponent->getHeight());
            // For an editor 400 high, an item at y = 300 gets 1 - 0.25 * (200 / 400) = 0.875, and
            // one at 500 or lower gets 0.75. Items above row 100 are held at 1. The minimum editor
            // height of 1 avoids a division by zero before the editor has a size.
            fade = 1.0f - maximumFade * juce::jmin (1.0f, juce::jmax (0.0f, (float) (top - fadeStartRow) / editorHeight));
        }

        g.setColour (colour.withMultipliedAlpha (fade));
    }

    // Replaces the alpha instead of multiplying it, so inactive items look equally dim whatever
    // their fade. It must come after the colour is set, since setColour would undo it.
    if (! isActive)
        g.setOpacity (0.3f);

    g.setFont (font);

    // For h = 20 and w = 160 this is 16 by 12 pixels at (4, 4), ending at x = 20, clear of the
    // text at 25. The lower bounds of 0 keep tiny items from producing negative sizes.
    const juce::Rectangle<float> iconArea (4.0f, 4.0f,
                                           (float) juce::jmax (0, juce::jmin (((h - 2) * 5) / 4, w - 2) - 6),
                                           (float) juce::jmax (0, h - 8));

    // The icon takes the tick's place: a ticked item that has an icon shows the icon alone.
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    const int textLeft = 5 * h / 4;
    // A minimum scale of 1 forbids squeezing the letters, so text that is too long ends in an
    // ellipsis.
    g.drawFittedText (text, textLeft, 0, w - 4 - textLeft, h, juce::Justification::centredLeft, 1, 1.0f);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, textLeft, 0, w - 8 - textLeft, h, juce::Justification::centredRight, true);
    }

    if (hasSubMenu)
    {
        // Uses the menu font at its full size, not the capped copy, so arrows are equally large in
        // items of different heights. Only the distance from the right edge follows the height.
        const float arrowHeight = 0.6f * getPopupMenuFont().getAscent();
        const float x = (float) w - 0.6f * (float) h;
        const float middle = (float) h / 2.0f;

        juce::Path arrow;
        arrow.addTriangle (x, middle - arrowHeight / 2.0f, x, middle + arrowHeight / 2.0f, x + 0.6f * arrowHeight, middle);
        g.fillPath (arrow);
    }
}

void VelmoraLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                       juce::TextLayout& textLayout)
{
    const auto texture = loadLookImage (LookImages::backgroundTexture);

    if (texture.isValid())
    {
        g.setTiledImageFill (texture, 0, -positionInTopLevel (alert), 1.0f);
        g.fillRoundedRectangle (0.0f, 0.0f, (float) alert.getWidth(), (float) alert.getHeight(), 8.0f);
    }

    // Room kept at the text's left for an icon.
    constexpr int iconWidth = 80;
    // An alert 90 high gets an icon of 110, one 200 high gets 130. With extra components or more
    // than two buttons the text's height limits it too: 40 pixels of text allow at most 90.
    int iconSize = juce::jmin (130, alert.getHeight() + 20);

    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = juce::jmin (iconSize, textArea.getHeight() + 50);

    // Shifts the icon up and left by a tenth of its size, so the alert's corner crops it: size 130
    // spans -13 to 117. The icon may be wider than the room kept for it, so it is drawn in faint
    // colours and before the text.
    const juce::Rectangle<int> iconRect (iconSize / -10, iconSize / -10, iconSize, iconSize);
    int iconSpaceUsed = 0;

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        juce::Path iconPath;
        juce::uint32 iconColour;
        char character;

        if (alert.getAlertType() == juce::MessageBoxIconType::WarningIcon)
        {
            iconColour = 0x55ff5555;
            character = '!';
            iconPath.addTriangle ((float) iconRect.getCentreX(), (float) iconRect.getY(),
                                  (float) iconRect.getRight(), (float) iconRect.getBottom(),
                                  (float) iconRect.getX(), (float) iconRect.getBottom());
            // Rounding has to come before the character is added, or the character's corners would
            // be rounded as well.
            iconPath = iconPath.createPathWithRoundedCorners (5.0f);
        }
        else
        {
            const bool isInfo = alert.getAlertType() == juce::MessageBoxIconType::InfoIcon;
            iconColour = isInfo ? 0x605555ff : 0x40b69900;
            character = isInfo ? 'i' : '?';
            iconPath.addEllipse (iconRect.toFloat());
        }

        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (juce::Font ((float) iconRect.getHeight() * 0.9f, juce::Font::bold),
                              juce::String::charToString ((juce::juce_wchar) (juce::uint8) character),
                              (float) iconRect.getX(), (float) iconRect.getY(),
                              (float) iconRect.getWidth(), (float) iconRect.getHeight(),
                              juce::Justification::centred, false);
        // Appends the character to the shape already in the path; the even-odd fill below needs
        // both in one path.
        glyphs.createPath (iconPath);

        // Even-odd filling cuts the character out of the shape.
        iconPath.setUsingNonZeroWinding (false);
        g.setColour (juce::Colour (iconColour));
        g.fillPath (iconPath);

        iconSpaceUsed = iconWidth;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // With an icon the text moves 80 pixels right and loses the same width; without one it keeps
    // the whole text area.
    textLayout.draw (g, juce::Rectangle<int> (textArea.getX() + iconSpaceUsed, textArea.getY(),
                                              textArea.getWidth() - iconSpaceUsed, textArea.getHeight())
                            .toFloat());

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (0, 0, alert.getWidth(), alert.getHeight());
}

void VelmoraLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                                   juce::Image& cachedImage)
{
    // The blurred shadow is costly, so it is rendered only while the caller's image is null and
    // reused afterwards. The caller has to reset the image when the box's size or path changes, or
    // the old shadow would remain.
    if (cachedImage.isNull())
    {
        cachedImage = juce::Image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics shadowGraphics (cachedImage);
        juce::DropShadow (callOutShadowColour, 20, { 0, 5 }).drawForPath (shadowGraphics, path);
    }

    // The shadow goes first, because the texture and the outline are painted over it.
    g.drawImageAt (cachedImage, 0, 0);

    loadBackgroundTexture();

    if (backgroundTexture.isValid())
    {
        g.setTiledImageFill (backgroundTexture, 0, -positionInTopLevel (box), 1.0f);
        g.fillPath (path);
    }

    // Works on a copy, as the caller's path is const. Shrinking it by one pixel on each side keeps
    // the 2 pixel stroke within the path's bounds: 200 by 100 becomes 198 by 98.
    auto outline = path;
    outline.applyTransform (outline.getTransformToScaleToFit (path.getBounds().reduced (1.0f), false));
    g.setColour (callOutOutlineColour);
    g.strokePath (outline, juce::PathStrokeType (2.0f));
}

} // namespace Halvorn
