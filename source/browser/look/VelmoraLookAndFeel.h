#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Halvorn
{
/** The plug-in's look: menus, dialog boxes, alert boxes, text fields, buttons, combo boxes,
    scroll bars and file lists on tiled dark gradient textures with thin light-blue outlines.
    Textures are aligned with the reference component (the editor) so that every surface
    continues the window behind it.

    The framework's popup-menu hooks do not say which component is being painted, so a menu
    window gets a background child (added in preparePopupMenuWindow) that paints through
    drawPopupMenuBackground with the window, and items made by VelmoraMenuItem paint through
    drawPopupMenuItem with themselves. */
class VelmoraLookAndFeel : public juce::LookAndFeel_V1
{
public:
    /** The reference component must outlive the look. */
    explicit VelmoraLookAndFeel (juce::Component& referenceComponent);
    ~VelmoraLookAndFeel() override;

    /** Fills the look's colour table. */
    void setColours();

    /** Paints a menu window or a dialog box of the given size with the texture aligned to the
        reference component; component is the window or box being painted. */
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height, const juce::Component& component);
    using juce::LookAndFeel_V1::drawPopupMenuBackground;

    /** Paints one menu item; component is the item being painted, area its local bounds. */
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour, const juce::Component& component);

    /** Paints a dialog box with its look's menu background when that look is ours, else with
        the framework's plain menu background. */
    static void paintDialogBackground (juce::Graphics& g, juce::Component& box);

    // Scroll bars, buttons, text fields, combo boxes, labels.
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                              bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

    // File browser.
    const juce::Drawable* getDefaultFolderImage() override;
    const juce::Drawable* getDefaultDocumentFileImage() override;
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File& file, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                             bool isDirectory, bool isItemSelected, int itemIndex,
                             juce::DirectoryContentsDisplayComponent&) override;
    juce::Button* createFileBrowserGoUpButton() override;
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                     juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                     juce::TextEditor* filenameBox, juce::Button* goUpButton) override;

    // Popup menus.
    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height, const juce::PopupMenu::Options&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void preparePopupMenuWindow (juce::Component& newWindow) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image& cachedImage) override;

    /** Draws a glow image across (x0, 0, width, height): stretched whole when width is no more
        than its own, else as left half, stretched middle column and right half. */
    static void drawThreeSliceGlow (juce::Graphics& g, const juce::Image& glow, int width, int height, int x0);

    /** The rounded outline of menus and dialog boxes: cubic corners with both control points
        on the corner, so the corners are tighter than circular arcs. */
    static juce::Path createMenuOutline (float width, float height, float cornerRadius);

private:
    class MenuWindowBackground;

    void drawMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                       bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                       const juce::String& shortcutKeyText, const juce::Drawable* icon,
                       const juce::Colour* textColour, const juce::Component* component);
    void loadBackgroundTexture();
    void loadPopupTexture();

    juce::Image backgroundTexture;
    juce::Image popupTexture;
    juce::Component* referenceComponent;

    std::vector<std::unique_ptr<MenuWindowBackground>> menuWindowBackgrounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraLookAndFeel)
};

} // namespace Halvorn
