#pragma once

#include "browser/dialogs/AlertPopup.h"
#include "browser/files/FileChooserPopup.h"
#include "core/threads/CallQueue.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace Halvorn
{
/** What the preset file actions need of the plug-in and its editor, so that the browser
    never names either. Every request is posted; nothing here waits for the audio thread. */
class PresetFileHost
{
public:
    virtual ~PresetFileHost() = default;

    /** Posts one request that appends the program and selects it. Its index is taken
        where the request runs, so two loads queued before the audio thread runs get two
        programs and the second is selected. */
    virtual void appendAndSelectProgram (juce::ValueTree program) = 0;

    /** Posts the bank: appended to the program list when append is set, otherwise it
        replaces the list and program 0 is selected. */
    virtual void loadBank (juce::ValueTree bank, bool append) = 0;

    /** Disables the editor and fades its busy overlay in until the state change that
        follows the bank load reaches it. */
    virtual void enterBusyState() = 0;

    /** Remembers the folder the next file dialog starts in. */
    virtual void setCurrentDirectorySetting (const juce::String& folder) = 0;

    /** The editor's alert dialog. */
    virtual AlertPopup& getAlert() = 0;

    /** The "Worker" queue, on which files are written. */
    virtual vf::CallQueue& getWorkerQueue() = 0;
};

/** The texts of the load and save roads. */
namespace PresetFileTexts
{
inline const char* const loadProblemTitle = "Problems while loading file...";
inline const char* const missingFileMessage = "The selected file does not exist. All parameters remain unchanged.";
inline const char* const unusableFileMessage = "The selected file contains errors or is incompatible with this version of Velmora. All parameters remain unchanged.";
inline const char* const dismiss = "Dismiss";
inline const char* const overwriteTitle = "Replace existing file?";
inline const char* const saveProblemTitle = "Problems while saving file...";
}

/** Loads or imports the file chosen in the file chooser: a program is appended and
    selected, a bank replaces the program list (or is appended when importing). The file
    is read and checked completely before anything is posted; any problem shows one alert
    and changes nothing. */
class LoadPresets : public FileChooserPopup::Callback
{
public:
    LoadPresets (PresetFileHost& host, bool importing);
    void handle (CustomFileBrowser& browser) override;

    /** The same road for a file chosen by other means. */
    void load (const juce::File& file);

private:
    PresetFileHost& host;
    bool importing;
};

/** Answers the question asked for a legacy bank with undesigned programs: tag 0 loads
    only the designed programs, any other tag all of them. */
class FilterAndLoadPresets : public AlertPopup::Callback
{
public:
    FilterAndLoadPresets (PresetFileHost& host, juce::ValueTree bank, std::vector<int> designed, bool importing, juce::String bankName);
    void handle (int tag) override;

private:
    PresetFileHost& host;
    juce::ValueTree bank;
    std::vector<int> designed;
    bool importing;
    juce::String bankName;
};

/** Writes a bank or one program to the chosen file on the "Worker" thread, after asking
    before an existing file is replaced. The file is replaced atomically; a failed write
    is reported as an alert on the message thread. */
class SavePresets : public FileChooserPopup::Callback
{
public:
    /** tree is a copy made for this export, never changed by anyone else. */
    SavePresets (PresetFileHost& host, juce::ValueTree tree);
    void handle (CustomFileBrowser& browser) override;

    /** The file an export to chosen is written to: the bank or program extension added to
        the name unless the name already ends in it. */
    static juce::File getTargetFile (const juce::File& chosen, const juce::ValueTree& tree);

    /** Queues the write of tree to file on the worker queue; a failure is shown in alert
        (if it still exists) on the message thread. */
    static void queueWrite (vf::CallQueue& worker, juce::ValueTree tree, juce::File file, AlertPopup& alert);

private:
    PresetFileHost& host;
    juce::ValueTree tree;
};
}
