#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Halvorn
{
class VelmoraAudioProcessorEditor;

/** The menu of the header's configuration button: loading, importing and exporting preset
    files, restoring the factory bank, emptying the bank, storing the bank as the default
    of new instances, and sending every program parameter to the host. */
namespace ConfigurationMenu
{
/** Item ids. */
enum ItemId
{
    importPresets = 500,
    exportPresets = 501,
    loadPresets = 502,
    restoreFactoryPresets = 503,
    removeAllPresets = 504,
    setAsDefault = 505,
    snapshot = 506
};

/** The menu: a "File" submenu with load, import and export, then the bank items. */
juce::PopupMenu build();

/** Acts on a chosen id in editor; 0 (dismissed) and unknown ids do nothing. The two items
    that replace the whole bank first ask for confirmation. */
void act (int id, VelmoraAudioProcessorEditor& editor);

/** Texts of the confirmation questions and of a failed default bank. */
namespace Texts
{
inline const char* const restoreTitle = "Restore factory presets?";
inline const char* const restoreMessage = "Every program of the bank is replaced by the factory presets. Programs you made or changed are lost unless you exported them.";
inline const char* const restoreButton = "Restore";
inline const char* const removeTitle = "Remove all presets?";
inline const char* const removeMessage = "Every program of the bank is removed and a single \"Init\" program is left. Programs you made or changed are lost unless you exported them.";
inline const char* const removeButton = "Remove";
inline const char* const cancelButton = "Cancel";
inline const char* const defaultBankProblem = "The default bank could not be written. The previous default bank is unchanged.";
}
}

}
