#include "core/processor/SettingsFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace Halvorn
{
namespace SettingsFolder
{
namespace
{
// Shared by every instance: the user hears about the folder once per process.
std::atomic<bool> hasNotified{ false };
std::atomic<int> warningsPosted{ 0 };

void showWarningWindow()
{
    // A headless host (or the plug-in's own build helpers) has no screen to show it on.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, kWarningTitle, kWarningMessage);
}

std::atomic<WarningPresenter> presenter{ &showWarningWindow };

void showWarning()
{
    presenter.load()();
}

void warnOnce()
{
    if (hasNotified.exchange (true))
        return;

    ++warningsPosted;

    // Never block the constructing thread: hosts and the build helpers create processors
    // where nobody could answer a modal box.
    juce::MessageManager::callAsync (showWarning);
}
}

juce::String open()
{
    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    if (base.getFullPathName().isEmpty())
    {
        warnOnce();
        return {};
    }

    const auto folder = base.getChildFile (kRelativePath);

    if (! folder.exists())
        folder.createDirectory();

    if (! folder.isDirectory())
    {
        warnOnce();
        return {};
    }

    return folder.getFullPathName() + juce::File::getSeparatorString();
}

int getNumWarningsPosted()
{
    return warningsPosted.load();
}

void setWarningPresenter (WarningPresenter newPresenter)
{
    presenter.store (newPresenter != nullptr ? newPresenter : &showWarningWindow);
}
}

}
