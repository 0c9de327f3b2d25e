#pragma once

#include <juce_core/juce_core.h>

namespace Halvorn
{
/** The folder that holds the user's defaults ("default.vmbank", the editor's settings):
    "Halvorn/Velmora" inside the user's application data folder. */
namespace SettingsFolder
{
/** Path of the folder below the user's application data folder. */
inline constexpr const char* kRelativePath = "Halvorn/Velmora";

/** Name of the default bank file inside the folder. */
inline constexpr const char* kDefaultBankFileName = "default.vmbank";

/** Title of the warning shown when the folder cannot be made. */
inline constexpr const char* kWarningTitle = "Velmora";

/** Text of the warning shown when the folder cannot be made. */
inline constexpr const char* kWarningMessage =
    "There were problems initializing Velmora Virtual Instrument. Velmora was unable to create a directory "
    "to hold defaults data. Velmora will continue with limited capabilities.";

/** Finds or makes the folder and returns its full path with a trailing separator, or an
    empty string when it is not available. Something other than a folder standing at the
    path is the user's and is left alone; then, as when the folder cannot be made, the
    user is warned once per process, asynchronously on the message thread. */
juce::String open();

/** Number of warnings posted in this process so far (0 or 1). */
int getNumWarningsPosted();

/** Shows the warning; called on the message thread. */
using WarningPresenter = void (*)();

/** Replaces what shows the warning (the default opens an asynchronous alert window);
    nullptr restores the default. For tests that must not open windows. */
void setWarningPresenter (WarningPresenter presenter);
}

}
