// The in-window dialogs shown in a window under the X server and answered with real mouse
// presses.

#include "browser/BrowserTestUtils.h"
#include "browser/XServer.h"

#include "browser/dialogs/AlertPopup.h"
#include "browser/dialogs/ExternalLauncher.h"
#include "browser/dialogs/ProgramMetadataEditor.h"
#include "browser/dialogs/VelmoraInfoPopup.h"
#include "browser/look/VelmoraLookAndFeel.h"

#include <gtest/gtest.h>

using namespace Halvorn;
using namespace Halvorn::Testing;

namespace
{
/** A dialog with a plain box of a chosen size. */
class PlainDialog : public CustomPopup
{
public:
    // The base is constructed before box, so the constructor body is the first place where box
    // exists and can be given its bounds.
    explicit PlainDialog (juce::Rectangle<int> bounds)
        : CustomPopup (box)
    {
        box.setBounds (bounds);
        box.setVisible (true);
        // Added without being made visible; box was already marked visible above, yet nothing
        // appears on screen until the dialog itself is shown.
        addChildComponent (box);
    }

    juce::Component box;
};

// Answers and deletion are written through references into the test's own variables, so a test can
// still read them after the alert has deleted the callback.
struct RecordingCallback : AlertPopup::Callback
{
    RecordingCallback (juce::Array<int>& answersToUse, bool& deletedFlag)
        : answers (answersToUse)
        , deleted (deletedFlag)
    {
    }

    ~RecordingCallback() override
    {
        deleted = true;
    }

    void handle (int tag) override
    {
        answers.add (tag);
    }

    juce::Array<int>& answers;
    bool& deleted;
};

// Waits for the dialog component rather than for its box: the box is hidden as soon as the dialog
// closes, while the overlay around it stays visible a little longer. False means the time ran out
// with the dialog still visible.
bool overlayGone (CustomPopup& dialog)
{
    return pumpUntil ([&dialog]
                      { return ! dialog.isVisible(); });
}

// The snapshot covers the window with its child components, so an open dialog is drawn over the
// backdrop as a user would see it.
void writeScreenshot (juce::Component& window, const juce::String& name)
{
    writeArtefact (window.createComponentSnapshot (window.getLocalBounds()), name);
}
} // namespace

// The expected positions are the box centred in the 865 x 555 window with halves rounded down. For
// the 400 x 247 box that is (865 - 400) / 2 = 232 and (555 - 247) / 2 = 154; for the 700 x 432
// box, 82 and 61.
TEST (CustomPopup, PlacesTheBoxAndClosesOnAPressBesideIt)
{
    EditorWindow editor;

    struct Case
    {
        juce::Rectangle<int> box;
        juce::Point<int> expected;
    };

    for (const auto& c : { Case{ { 0, 0, 400, 247 }, { 232, 154 } }, Case{ { 0, 0, 700, 432 }, { 82, 61 } },
                           Case{ { 0, 0, 600, 433 }, { 132, 61 } } })
    {
        PlainDialog dialog (c.box);
        editor.window.addChildComponent (dialog);
        // Checked before show: being added to the window is enough to make the dialog cover it.
        EXPECT_EQ (dialog.getBounds(), editor.window.getLocalBounds());

        dialog.show (nullptr);
        EXPECT_EQ (dialog.box.getPosition(), c.expected);
        EXPECT_TRUE (dialog.isVisible() && dialog.isEnabled() && dialog.box.isVisible());
        editor.window.removeChildComponent (&dialog);
    }

    // Relative to a component: kept 100 pixels inside, the upper limit winning.
    PlainDialog dialog ({ 0, 0, 300, 200 });
    editor.window.addChildComponent (dialog);
    juce::Component nearLeft;
    nearLeft.setBounds (10, 300, 20, 20);
    dialog.show (&nearLeft);
    // The centre of nearLeft is (20, 310). Centring the 300 x 200 box there would give x = 20 -
    // 150 = -130, which is raised to the margin of 100, and y = 310 - 100 = 210, which already
    // lies within the margins.
    EXPECT_EQ (dialog.box.getPosition(), juce::Point<int> (100, 210));

    PlainDialog wide ({ 0, 0, 700, 200 });
    editor.window.addChildComponent (wide);
    wide.show (&nearLeft);
    // With a 700 pixel box the limits cross: the lower one is 100, the upper one 865 - 100 - 700 =
    // 65. The upper one wins, so x is 65.
    EXPECT_EQ (wide.box.getX(), 865 - 100 - 700);
    // This dialog was added last and covers the whole window, so it has to go before the presses
    // below can reach the first dialog.
    editor.window.removeChildComponent (&wide);

    // The dim fades in over a quarter of a second.
    pumpMessages (400);
    writeScreenshot (editor.window, "dialog_plain_shown");

    // A press inside the box leaves it open; one beside it closes it.
    clickOn (dialog.box, { 20, 20 });
    EXPECT_TRUE (dialog.isShown());
    // The press goes to a screen position through the X server, so it lands on whatever is on top
    // there, which is the dialog's overlay and not the window named here.
    clickOn (editor.window, { 20, 20 });
    // The box is hidden at once, whereas the overlay needs the message loop to run before it is
    // gone, hence the wait on the next line.
    EXPECT_FALSE (dialog.box.isVisible());
    EXPECT_TRUE (overlayGone (dialog));
    EXPECT_FALSE (dialog.isEnabled());

    // A flash while hidden leaves nothing visible.
    dialog.flash();
    EXPECT_FALSE (dialog.isVisible());
}

TEST (AlertPopup, AnswersWithThePressedButtonsTagAndFlashesOnPressesBeside)
{
    EditorWindow editor;
    AlertPopup alert;
    editor.window.addChildComponent (alert);

    juce::Array<int> answers;
    bool firstDeleted = false, secondDeleted = false;

    alert.show ("Import bank", "The bank holds 100 programs. Import the designed ones or all of them?", "Designed", "All",
                new RecordingCallback (answers, firstDeleted));

    // A second show before any answer deletes the first callback unanswered.
    alert.show ("Import bank", "The bank holds 100 programs. Import the designed ones or all of them?", "Designed", "All",
                new RecordingCallback (answers, secondDeleted));
    // The deletion happens inside show itself; no message loop has run since the second call.
    EXPECT_TRUE (firstDeleted);
    EXPECT_TRUE (answers.isEmpty());

    EXPECT_EQ (alert.getBox().getBounds(), juce::Rectangle<int> (232, 154, 400, 247));
    // The two 80 pixel buttons and the 40 pixel gap between them are centred as a group: (400 -
    // 200) / 2 = 100, and the second starts at 100 + 80 + 40 = 220. Their lower edge stays 30
    // pixels above the bottom of the box, 247 - 187 - 30.
    EXPECT_EQ (alert.getFirstButton().getBounds(), juce::Rectangle<int> (100, 187, 80, 30));
    EXPECT_EQ (alert.getSecondButton().getBounds(), juce::Rectangle<int> (220, 187, 80, 30));
    pumpMessages (400);
    writeScreenshot (editor.window, "dialog_alert_two_buttons");

    // Beside the box: a flash, the alert stays.
    clickOn (editor.window, { 20, 20 });
    EXPECT_TRUE (alert.isShown());

    clickOn (alert.getSecondButton());
    // The tag is the button's position: 0 for the first, 1 for the second.
    EXPECT_EQ (answers, juce::Array<int> ({ 1 }));
    EXPECT_TRUE (overlayGone (alert));
    EXPECT_FALSE (secondDeleted); // kept until the next show or the alert's end

    bool thirdDeleted = false;
    alert.show ("Import bank", "Again?", "Designed", "All", new RecordingCallback (answers, thirdDeleted));
    clickOn (alert.getFirstButton());
    // The array is not cleared between the two alerts, so the new 0 follows the earlier 1.
    EXPECT_EQ (answers, juce::Array<int> ({ 1, 0 }));
    EXPECT_TRUE (overlayGone (alert));

    // One button, no callback: it only informs.
    alert.show ("Error", "The file could not be read.", "Dismiss", {}, nullptr);
    // A show without a callback also deletes the one kept from the show before.
    EXPECT_TRUE (thirdDeleted);
    // An empty second caption hides the second button, and the remaining one is centred alone:
    // (400 - 80) / 2 = 160.
    EXPECT_FALSE (alert.getSecondButton().isVisible());
    EXPECT_EQ (alert.getFirstButton().getBounds(), juce::Rectangle<int> (160, 187, 80, 30));
    clickOn (alert.getFirstButton());
    EXPECT_TRUE (overlayGone (alert));
}

TEST (AlertPopup, LongMessagesGetTheWiderBoxAndBalancedLines)
{
    EditorWindow editor;
    AlertPopup alert;
    editor.window.addChildComponent (alert);

    // Length is counted in characters, not bytes.
    alert.show ("T", juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 150), "OK", {}, nullptr);
    // The 150 characters take two bytes each in UTF-8. A count of bytes would give 300 and choose
    // the wider box.
    EXPECT_EQ (alert.getBox().getWidth(), 400);
    alert.show ("T", juce::String::repeatedString ("x", 200), "OK", {}, nullptr);
    // Exactly 200 characters still get the narrow box; the wider one is for longer messages, which
    // is why the message below is first checked to exceed 200.
    EXPECT_EQ (alert.getBox().getWidth(), 400);

    const juce::String message ("The selected file is not a bank or preset of this synthesiser, or it was written by a "
                                "newer version. Nothing has been changed: every program and every parameter keeps the "
                                "value it had before you chose the file.");
    ASSERT_GT (message.length(), 200);
    alert.show ("Error", message, "Dismiss", {}, nullptr);
    EXPECT_EQ (alert.getBox().getBounds(), juce::Rectangle<int> (217, 145, 430, 265));
    // The label leaves 30 pixels on either side of the 430 pixel box: 30 + 370 + 30.
    EXPECT_EQ (alert.getMessageLabel().getBounds(), juce::Rectangle<int> (30, 65, 370, 165));

    const auto& label = alert.getMessageLabel();
    // The lines are laid out again from the label's own text, font and width so that they can be
    // measured here.
    const auto layout = layoutAlertMessage (label.getText(), label.getFont(), juce::Colours::white, (float) label.getWidth());
    // The last line is left out of the comparison below, so at least three are needed to have two
    // to compare.
    ASSERT_GE (layout.getNumLines(), 3);

    float shortest = 1.0e6f, longest = 0.0f;
    // The last line holds whatever text remains and may rightly be short, so it does not count
    // towards the balance.
    for (int i = 0; i < layout.getNumLines() - 1; ++i)
    {
        const auto width = layout.getLine (i).getLineBoundsX().getLength();
        shortest = juce::jmin (shortest, width);
        longest = juce::jmax (longest, width);
    }
    EXPECT_LE (longest, 370.0f);
    // Balanced means that the shortest line is longer than four fifths of the longest: if the
    // longest is 360 pixels, the shortest must exceed 288.
    EXPECT_GT (shortest, 0.8f * longest);

    pumpMessages (400);
    writeScreenshot (editor.window, "dialog_alert_long_message");
}

TEST (VelmoraInfoPopup, LinksOpenWithoutClosingAndAPressBesideCloses)
{
    EditorWindow editor;
    VelmoraInfoPopup about;
    editor.window.addChildComponent (about);

    juce::StringArray launched;
    // Launches go to this lambda for the length of the test, which records the target instead of
    // opening it. It writes to launched, which is declared first and so outlives it.
    ScopedLauncher launcher ([&launched] (const juce::String& target)
                             { launched.add (target); return true; });

    about.show (nullptr);
    EXPECT_EQ (about.getBox().getPosition(), juce::Point<int> (132, 61));
    EXPECT_EQ (about.getVersionLabel().getText(), "1.2.5 Linux");
    pumpMessages (400);
    writeScreenshot (editor.window, "dialog_about");

    struct Case
    {
        // Relative to the top left corner of the box, not of the window; clickOn turns it into a
        // screen position.
        juce::Point<int> inBox;
        const char* target;
    };

    const Case cases[] = {
        { { 429, 155 }, VelmoraInfoPopup::socialAddress },
        { { 428, 387 }, VelmoraInfoPopup::makerAddress },
        { { 364, 223 }, VelmoraInfoPopup::makerAddress },
        { { 260, 245 }, VelmoraInfoPopup::forumAddress },
        // The forum and support links overlap; the support link, added later, takes it.
        { { 380, 262 }, VelmoraInfoPopup::supportAddress },
    };

    for (const auto& c : cases)
    {
        // Starting from an empty list lets the comparison below prove that one press launches
        // exactly one target.
        launched.clear();
        clickOn (about.getBox(), c.inBox);
        EXPECT_EQ (launched, juce::StringArray (c.target)) << c.inBox.toString();
        EXPECT_TRUE (about.isShown());
    }

    for (const auto* address : { VelmoraInfoPopup::makerAddress, VelmoraInfoPopup::socialAddress, VelmoraInfoPopup::forumAddress })
        EXPECT_TRUE (juce::String (address).startsWith ("https://") && juce::String (address).contains (".example"));
    EXPECT_EQ (juce::String (VelmoraInfoPopup::supportAddress), "mailto:support@halvorn.example");

    // The artwork does not close the box; a press beside it does.
    clickOn (about.getBox(), { 40, 400 });
    EXPECT_TRUE (about.isShown());
    clickOn (editor.window, { 20, 20 });
    EXPECT_TRUE (overlayGone (about));
}

namespace
{
// Flattens a metadata change into one string, such as "8 author=Ana Ferreira", so that a whole
// sequence of changes can be compared at once. The other notifications are ignored.
struct MetadataRecorder : PluginState::Listener
{
    void currentProgramChanged (int) override {}
    void stateChanged (juce::ValueTree) override {}
    void programChanged (int, juce::ValueTree) override {}

    void programMetadataChanged (int index, juce::String key, juce::String value) override
    {
        changes.add (juce::String (index) + " " + key + "=" + value);
    }

    juce::StringArray changes;
};

// Several values differ from what the editor's fields show or store: outer spaces, a category one
// character too long, an address with a port. If the dialog wrote its fields back without an edit,
// these would turn up as changes.
juce::ValueTree makeProgram()
{
    juce::ValueTree program ("preset");
    program.setProperty ("name", "Glass Bells ", nullptr);
    program.setProperty ("category", "Keyboards", nullptr); // 9 characters, the field holds 8
    program.setProperty ("author", " Halvorn", nullptr);
    program.setProperty ("url", "halvorn.example:8080/x", nullptr);
    program.setProperty ("info", juce::String::repeatedString ("notes ", 200), nullptr);
    return program;
}
} // namespace

TEST (ProgramMetadataEditor, ClosingWithoutEditsStoresNothingAndEditsStoreOnlyTheirField)
{
    EditorWindow editor;
    MetadataRecorder recorder;
    ProgramMetadataEditor details (&recorder);
    editor.window.addChildComponent (details);
    ScopedLauncher launcher ([] (const juce::String&)
                             { return true; });

    const auto original = makeProgram();
    details.showDetails (7, original);
    // Unlike the other dialogs this one is not centred, which would put a 500 pixel box at x =
    // 182.
    EXPECT_EQ (details.getBox().getBounds(), juce::Rectangle<int> (356, 173, 500, 309));
    EXPECT_EQ (details.getField ("category")->getText(), "Keyboard");
    pumpMessages (400);
    writeScreenshot (editor.window, "dialog_program_details");

    // Focus moving through the fields and the dialog closing change nothing that was not edited.
    clickOn (*details.getField ("name"));
    clickOn (*details.getField ("url"));
    clickOn (*details.getField ("info"));
    clickOn (editor.window, { 20, 20 });
    EXPECT_TRUE (overlayGone (details));
    EXPECT_TRUE (recorder.changes.isEmpty()) << recorder.changes.joinIntoString (", ");

    for (int i = 0; i < original.getNumProperties(); ++i)
    {
        const auto name = original.getPropertyName (i);
        EXPECT_EQ (details.getProgramTree()[name].toString().toStdString(), original[name].toString().toStdString()) << name.toString();
    }

    // An edited field is stored trimmed, once, under the program shown.
    details.showDetails (8, original);
    auto* author = details.getField ("author");
    // The field needs the focus first, because the edit is stored when the field loses it.
    clickOn (*author);
    author->setText ("  Ana Ferreira ", true);
    pumpMessages (50);                    // text changes are reported asynchronously
    clickOn (*details.getField ("name")); // the author field loses the focus
    clickOn (editor.window, { 20, 20 });
    EXPECT_TRUE (overlayGone (details));
    // One entry shows that the edit was stored when the focus moved to the name field and not a
    // second time when the dialog closed.
    EXPECT_EQ (recorder.changes, juce::StringArray ("8 author=Ana Ferreira"));
}

TEST (ProgramMetadataEditor, VisitFollowsEveryChangeAndLaunchesOnlyPlainAddresses)
{
    EditorWindow editor;
    MetadataRecorder recorder;
    ProgramMetadataEditor details (&recorder);
    editor.window.addChildComponent (details);

    juce::StringArray launched;
    ScopedLauncher launcher ([&launched] (const juce::String& target)
                             { launched.add (target); return true; });

    details.showDetails (0, makeProgram());
    pumpMessages (100); // the window takes the keyboard focus for the dialog's name field
    auto& visit = details.getVisitButton();
    auto* url = details.getField ("url");
    // The program's address has port 8080, which the field leaves out.
    EXPECT_EQ (url->getText(), "halvorn.example/x");
    EXPECT_TRUE (visit.isEnabled());

    clickOn (visit);
    EXPECT_EQ (launched, juce::StringArray ("http://halvorn.example/x"));

    struct Case
    {
        juce::String typed;
        bool enabled;
    };

    // The refused entries contain shell substitutions, a script scheme or a space; the accepted
    // one is a bare host and path.
    const Case cases[] = {
        { "", false },
        { "www.halvorn.example/velmora", true },
        { "halvorn.example/$(touch /tmp/visited)", false },
        { "halvorn.example/`id`", false },
        { "javascript:alert(1)", false },
        { "halvorn.example/two words", false },
    };

    for (const auto& c : cases)
    {
        launched.clear();
        url->setText (c.typed, true); // as if typed: no focus change in between
        pumpMessages (50);
        EXPECT_EQ (visit.isEnabled(), c.enabled) << c.typed;

        // Pressed in the disabled cases too, to show that a disabled button launches nothing.
        clickOn (visit);
        if (c.enabled)
            EXPECT_EQ (launched, juce::StringArray ("http://" + c.typed)) << c.typed;
        else
            EXPECT_TRUE (launched.isEmpty()) << c.typed;
    }

    // Leaving the field shows and stores the normalised address.
    clickOn (*url);
    url->setText ("https://www.halvorn.example:443/velmora/?", true);
    pumpMessages (50);
    clickOn (*details.getField ("name"));
    // The scheme, the port and the empty query at the end are removed, while the slash before it
    // stays.
    EXPECT_EQ (url->getText(), "www.halvorn.example/velmora/");
    // Exactly one change is recorded in the whole test, so none of the texts set in the loop above
    // was stored.
    EXPECT_EQ (recorder.changes, juce::StringArray ("0 url=www.halvorn.example/velmora/"));

    clickOn (editor.window, { 20, 20 });
    EXPECT_TRUE (overlayGone (details));
}

namespace
{
/** A text field on the window beneath the dialogs, holding the keyboard focus (given by a
    real click) when a dialog opens, as the program list did beneath the details. */
struct FieldBeneath
{
    explicit FieldBeneath (juce::Component& window)
    {
        field.setBounds (20, 60, 120, 24);
        window.addAndMakeVisible (field);
        // The click comes last because the field must already be visible in the window to have a
        // place on the screen and receive the press.
        clickOn (field);
    }

    ~FieldBeneath()
    {
        if (auto* parent = field.getParentComponent())
            parent->removeChildComponent (&field);
    }

    juce::TextEditor field;
};

// Joins the answers with spaces, so one answer of 0 gives "0" and a repeated one "0 0"; a failed
// comparison then prints the whole sequence.
juce::String asText (const juce::Array<int>& answers)
{
    juce::StringArray lines;

    for (const int answer : answers)
        lines.add (juce::String (answer));

    return lines.joinIntoString (" ");
}
} // namespace

TEST (Dialogs, HoldTheKeysWhileShown_ReturnAndEscapeAnswer_AndTheFocusGoesBackAfterwards)
{
    // Declared first and therefore destroyed last, so the pointer is parked after the dialogs and
    // the window have gone.
    const ParkPointerAfterwards parking;
    EditorWindow editor;
    FieldBeneath beneath (editor.window);
    // Without the focus here, the later checks that no key reached this field and that the focus
    // returns to it would prove nothing.
    ASSERT_TRUE (beneath.field.hasKeyboardFocus (false));

    // Keys typed while a dialog is shown never reach the field beneath, and once the dialog
    // has gone the field has the keys again.
    auto checkBeneathAfterwards = [&] (CustomPopup& dialog, const char* name)
    {
        EXPECT_TRUE (overlayGone (dialog)) << name;
        EXPECT_TRUE (beneath.field.isEmpty()) << name << " let through " << beneath.field.getText();
        // The focus may come back later than the dialog disappears, so it is waited for instead of
        // being checked once.
        EXPECT_TRUE (pumpUntil ([&]
                                { return beneath.field.hasKeyboardFocus (false); }))
            << name;
    };

    AlertPopup alert;
    editor.window.addChildComponent (alert);
    juce::Array<int> answers;
    bool deleted = false;

    struct AlertCase
    {
        const char* second;
        const char* key;
        int answer;
    };

    // The first button is the alert's default answer: "Dismiss", or "Designed" of the two.
    for (const auto& c : { AlertCase{ "", "Return", 0 }, AlertCase{ "All", "Escape", 0 }, AlertCase{ "All", "Return", 0 } })
    {
        answers.clear();
        alert.show ("Import bank", "Import the designed programs or all of them?", "Designed", c.second, new RecordingCallback (answers, deleted));
        // Lets the dialog take the keyboard focus before the keys are sent, since they go to
        // whichever window has it.
        pumpMessages (50);
        // Neither this key nor the next is an answer: the alert must stay open, and the field
        // beneath must still be empty afterwards.
        pressKey ("x");
        pressKey ("Down");
        EXPECT_TRUE (alert.isShown());
        pressKey (c.key);
        EXPECT_EQ (asText (answers), juce::String (c.answer)) << c.key << " with " << c.second;
        checkBeneathAfterwards (alert, c.key);
    }

    VelmoraInfoPopup about;
    editor.window.addChildComponent (about);

    for (const auto* key : { "Escape", "Return" })
    {
        about.show (nullptr);
        pumpMessages (50);
        pressKey ("x");
        EXPECT_TRUE (about.isShown());
        pressKey (key);
        checkBeneathAfterwards (about, key);
    }

    MetadataRecorder recorder;
    ProgramMetadataEditor details (&recorder);
    editor.window.addChildComponent (details);

    for (const auto* key : { "Escape", "Return" })
    {
        details.showDetails (3, makeProgram());
        pumpMessages (50);
        EXPECT_TRUE (details.getField ("name")->hasKeyboardFocus (false)) << key;
        pressKey ("Down");
        pressKey ("End");
        pressKey ("x");
        // End puts the caret behind the trailing space of "Glass Bells ", so the x follows that
        // space and no second one is typed.
        EXPECT_EQ (details.getField ("name")->getText(), "Glass Bells x") << key;
        pressKey (key);
        checkBeneathAfterwards (details, key);
    }

    // Both rounds start from a fresh program and store the same edit, so Escape keeps the changes
    // just as Return does and is not a cancel.
    EXPECT_EQ (recorder.changes.joinIntoString (" | "), "3 name=Glass Bells x | 3 name=Glass Bells x");

    // Return in the info field starts a new line and leaves the dialog open.
    auto shortNotes = makeProgram();
    shortNotes.setProperty ("info", "Warm pad", nullptr);
    details.showDetails (4, shortNotes);
    clickOn (*details.getField ("info"));
    pressKey ("Return");
    EXPECT_TRUE (details.isShown());
    EXPECT_TRUE (details.getField ("info")->getText().containsChar ('\n'));
    pressKey ("Escape");
    checkBeneathAfterwards (details, "Escape after the info field");
}

TEST (Dialogs, ActOnTheirFirstAnswerOnly)
{
    const ParkPointerAfterwards parking;
    EditorWindow editor;
    FieldBeneath beneath (editor.window);

    AlertPopup alert;
    editor.window.addChildComponent (alert);
    juce::Array<int> answers;
    bool deleted = false;

    // Keys and presses arriving together, before the dialog has had time to go.
    alert.show ("Import bank", "Import the designed programs or all of them?", "Designed", "All", new RecordingCallback (answers, deleted));
    pumpMessages (50);
    // All three presses are queued before the message loop runs, so the last two arrive when the
    // first has already answered.
    pressKey ("Return", 3);
    EXPECT_EQ (asText (answers), "0");
    EXPECT_TRUE (overlayGone (alert));

    answers.clear();
    alert.show ("Import bank", "Import the designed programs or all of them?", "Designed", "All", new RecordingCallback (answers, deleted));
    pumpMessages (50);
    clickRapidly (alert.getSecondButton().getScreenBounds().getCentre(), 3);
    // A second answer from the remaining clicks would make this "1 1".
    EXPECT_EQ (asText (answers), "1");
    EXPECT_TRUE (overlayGone (alert));

    // The details dialog, closed by a press beside it, commits its fields once.
    MetadataRecorder recorder;
    ProgramMetadataEditor details (&recorder);
    editor.window.addChildComponent (details);
    details.showDetails (5, makeProgram());
    pumpMessages (50);
    pressKey ("End");
    pressKey ("x");
    // This point lies to the left of the details box, which starts at x = 356, and below the field
    // beneath, which ends at y = 84. A click arriving after the dialog has gone therefore does not
    // hit that field.
    clickRapidly (editor.window.localPointToGlobal (juce::Point<int> (20, 200)), 3);
    EXPECT_TRUE (overlayGone (details));
    EXPECT_EQ (recorder.changes.joinIntoString (" | "), "5 name=Glass Bells x");
    EXPECT_TRUE (beneath.field.isEmpty());
}
