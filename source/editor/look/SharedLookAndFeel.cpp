/*
 * Shares one look among all holders by reference counting: the first SharedLookAndFeel creates and
 * installs it, later ones lock the same object through a static weak pointer.
 */
#include "editor/look/SharedLookAndFeel.h"

#include "editor/look/EditorFonts.h"

namespace Halvorn
{
namespace
{
// Weak, so this static does not keep the look alive or add to use_count().
std::weak_ptr<juce::LookAndFeel>& currentLook()
{
    static std::weak_ptr<juce::LookAndFeel> look;
    return look;
}

/** The framework's own look drawn with the embedded face. */
class EditorLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
    {
        return EditorFonts::getTypefaceFor (font);
    }
};
}

std::unique_ptr<juce::LookAndFeel> createEditorLookAndFeel()
{
    return std::make_unique<EditorLookAndFeel>();
}

SharedLookAndFeel::SharedLookAndFeel()
    : look (currentLook().lock())
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (look == nullptr)
    {
        look = std::shared_ptr<juce::LookAndFeel> (createEditorLookAndFeel());
        currentLook() = look;
        juce::LookAndFeel::setDefaultLookAndFeel (look.get());
    }
}

SharedLookAndFeel::~SharedLookAndFeel()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (look.use_count() == 1)
    {
        // The count of one is this object's own member, which destroys the look after this body,
        // so the default must be withdrawn here.
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == look.get())
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

        currentLook().reset();
    }
}

long SharedLookAndFeel::getNumReferences()
{
    return currentLook().use_count();
}

}
