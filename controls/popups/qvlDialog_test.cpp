// qvlDialog without a display: the progress rules, the editors' texts,
// titles and hooks, the block notes' frame, text and autosave rules, the
// locale link and the owner, on the scripted views.
#include "controls/popups/qvlDialog.h"

#include <gtest/gtest.h>

#include "compat/text/unicode.h"
#include "controls/popups/testing/PopupsTestSupport.h"
#include "engine/foundation/util/testing/RecordingLocale.h"

namespace {

using qvcom::Bstr;
using qvcom::Variant;
using qvlpopups::DialogCommand;
using qvtest::ScriptedEditor;
using Events = IqvlDialogEvents;

// Gives each test a fresh dialog object with a recorder connected to its events. The scripted
// views and the list of notices come from the base fixture.
class DialogTest : public qvtest::PopupsTest {
 protected:
  DialogTest()
      : dialog_(qvcom::MakeObject<qvlDialog>()),
        events_(Listen(static_cast<IqvlDialog*>(dialog_.Get()), Events::iid)) {}

  // Must stay declared before events_: members are initialised in this order, and Listen needs the
  // finished object.
  qvcom::ComPtr<qvlDialog> dialog_;
  qvcom::ComPtr<qvtest::EventRecorder> events_;
};

TEST_F(DialogTest, TheProgressDialogShowsOnceAtItsPointForItsOwner) {
  // Starts at -1, so that the 0 below can only come from the getter.
  std::int32_t shown = -1;
  ASSERT_EQ(dialog_->get_Shown(&shown), qvcom::S_OK);
  EXPECT_EQ(shown, 0);
  // Set before the window is shown, because the owner is taken at that moment.
  dialog_->put_ParentHWND(77);
  ASSERT_EQ(dialog_->ShowProgressDialog(120, 80, Bstr(u"Processing")), qvcom::S_OK);
  ASSERT_EQ(dialog_->ShowProgressDialog(5, 5, Bstr(u"Other")), qvcom::S_OK);  // changes nothing
  // One request from two calls; the values below are all from the first.
  ASSERT_EQ(views_.progressShown.size(), 1u);
  EXPECT_EQ(views_.progressShown[0].x, 120);
  EXPECT_EQ(views_.progressShown[0].y, 80);
  EXPECT_EQ(views_.progressShown[0].caption, u"Processing");
  EXPECT_EQ(views_.progressShown[0].owner, 77u);
  dialog_->get_Shown(&shown);
  EXPECT_EQ(shown, 1);
}

TEST_F(DialogTest, ValueIsClampedAndLetsTheViewsRun) {
  std::int16_t value = -1;
  EXPECT_EQ(dialog_->put_Value(40), qvcom::S_OK);  // no dialog: nothing, not even a pump
  EXPECT_EQ(views_.pumps, 0);
  dialog_->get_Value(&value);
  EXPECT_EQ(value, 0);

  dialog_->ShowProgressDialog(0, 0, Bstr(u"Run"));
  // Above the range, below it, inside it and on its upper end: 150 is read back as 100 and -5 as
  // 0, while 37 and 100 pass unchanged.
  const struct { std::int16_t put, shown; } cases[] = {{150, 100}, {-5, 0}, {37, 37}, {100, 100}};
  for (const auto& c : cases) {
    dialog_->put_Value(c.put);
    dialog_->get_Value(&value);
    EXPECT_EQ(value, c.shown) << c.put;
    // The window itself must hold the clamped value too, not just the getter's answer.
    EXPECT_EQ(views_.progress->Position(), c.shown) << c.put;
  }
  // One pump for each of the four puts in the loop; the put made before the window was shown added
  // none.
  EXPECT_EQ(views_.pumps, 4);
}

TEST_F(DialogTest, DialogTextLivesInTheWindow) {
  // Filled beforehand, so that the empty answer proves the getter wrote to it.
  Bstr text(u"unchanged");
  EXPECT_EQ(dialog_->put_DialogText(Bstr(u"lost")), qvcom::S_OK);
  EXPECT_EQ(dialog_->get_DialogText(&text), qvcom::S_OK);
  EXPECT_EQ(text, u"");
  dialog_->ShowProgressDialog(0, 0, Bstr(u"Run"));
  dialog_->put_DialogText(Bstr(u"Block 12 of 400"));
  dialog_->get_DialogText(&text);
  EXPECT_EQ(text, u"Block 12 of 400");
  dialog_->HideProgressDialog();
  dialog_->get_DialogText(&text);
  EXPECT_EQ(text, u"");
  // Hiding destroys the window, which is why its text is gone as well.
  EXPECT_EQ(views_.progressDestroyed, 1);
}

TEST_F(DialogTest, CancelFiresInsideValueAndLeavesTheDialogOpenEnterEndsIt) {
  dialog_->ShowProgressDialog(0, 0, Bstr(u"Run"));
  int cancelsInside = 0;
  // The pump plays the user and runs inside put_Value. Counting here, before the call returns,
  // shows that the event is fired at once and not queued for later.
  views_.onPump = [&] {
    views_.progress->PressCancel();
    cancelsInside = static_cast<int>(events_->Count(Events::kOnCancel));
  };
  dialog_->put_Value(10);
  dialog_->put_Value(20);
  EXPECT_EQ(cancelsInside, 2);  // once per press, inside the call
  std::int32_t shown = 0;
  dialog_->get_Shown(&shown);
  // Cancel only tells the page; the window stays until the page hides it.
  EXPECT_EQ(shown, 1);

  // The page's handler may hide the dialog while the views still pump.
  views_.onPump = [&] { views_.progress->PressCancel(); };
  // Destroys the window in the middle of its own Cancel press, with put_Value still running
  // further out; the call has to survive that.
  events_->onEvent = [&](qvcom::DISPID) { dialog_->HideProgressDialog(); };
  dialog_->put_Value(30);
  dialog_->get_Shown(&shown);
  EXPECT_EQ(shown, 0);

  // The hiding handler is removed first, so that only Enter can be what ends the next window.
  events_->onEvent = nullptr;
  dialog_->ShowProgressDialog(0, 0, Bstr(u"Again"));
  views_.onPump = [&] { views_.progress->PressEnter(); };
  dialog_->put_Value(50);
  dialog_->get_Shown(&shown);
  EXPECT_EQ(shown, 0);
  // Two presses in the first part and one in the second make three.
  EXPECT_EQ(events_->Count(Events::kOnCancel), 3u);  // Enter fires nothing
}

TEST_F(DialogTest, TheProgressWindowGoesWithTheObject) {
  dialog_->ShowProgressDialog(0, 0, Bstr(u"Run"));
  events_ = nullptr;  // the sink no longer holds anything
  // This was the last reference, so the destructor runs here with the window still shown and has
  // to take it down.
  dialog_ = nullptr;
  EXPECT_EQ(views_.progress, nullptr);
  EXPECT_EQ(views_.progressDestroyed, 1);
}

// The separator depends on the target alone: without one the title stands by itself, while an
// empty title with the target X still gives " - X".
TEST_F(DialogTest, TheEditorsTitleIsTheTitleAndTheTarget) {
  const struct {
    const char16_t* title;
    const char16_t* target;
    const char16_t* shown;
  } cases[] = {{u"T", u"", u"T"}, {u"T", u"X", u"T - X"}, {u"", u"X", u" - X"}};
  for (const auto& c : cases) {
    Variant result;
    ASSERT_EQ(dialog_->ShowTextEditDialog(Bstr(c.title), Bstr(c.target), Bstr(u"text"), 0, &result), qvcom::S_OK);
    EXPECT_EQ(views_.editors.back().title, c.shown);
  }
}

TEST_F(DialogTest, TheTextEditorAnswersWhatItsHookConfirms) {
  const struct {
    const char16_t* button;
    bool confirmed;
    qvcom::HRESULT hook;
  } cases[] = {{u"OK", true, qvcom::S_OK}, {u"CANCEL", false, qvcom::S_OK}, {u"ok", false, qvtest::kHookFailure}};
  // The third case shows that names are matched with their case: ok is refused, and because the
  // hook then presses Cancel, the editor closes and the original text is kept.
  for (const auto& c : cases) {
    // Starts as a code that none of the cases expects, so a hook that was never called fails the
    // test.
    qvcom::HRESULT hook = qvcom::E_UNEXPECTED;
    // The hook has to be called from inside the run, as ShowTextEditDialog returns only once the
    // editor has closed.
    views_.onEditor = [&](ScriptedEditor&) { hook = dialog_->SetText(Bstr(u"edited"), Bstr(c.button)); };
    Variant result;
    ASSERT_EQ(dialog_->ShowTextEditDialog(Bstr(u"T"), Bstr(u""), Bstr(u"kept"), 0, &result), qvcom::S_OK);
    EXPECT_EQ(hook, c.hook);
    Bstr kept;
    dialog_->getEditorText(&kept);
    if (c.confirmed) {
      EXPECT_EQ(result.Type(), qvcom::VT_BSTR);
      EXPECT_EQ(result.StringValue(), u"edited");
      EXPECT_EQ(kept, u"edited");
    } else {
      EXPECT_TRUE(result.IsEmpty()) << qvtext::Utf16ToUtf8(c.button);
      EXPECT_EQ(kept, u"kept");
    }
  }
  // Three runs but one notice: only the unknown button is reported.
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].first, u"fire_on_error");
  // Without a locale link the reporting base keeps the placeholder.
  EXPECT_EQ(notices_[0].second, u"Error!\nButton '%1' was not found");
}

// The cancel button has two captions, &Close in a read-only editor and Cancel in the other. Each
// has its own translation here, so the shown caption tells which one was looked up.
TEST_F(DialogTest, ReadOnlyShowsTheTranslatedCloseCaptionAndNoOk) {
  auto locale = qvcom::MakeObject<qvtest::RecordingLocale>();
  locale->translations = {{u"&Close", u"&Schließen"}, {u"Cancel", u"Abbrechen"}, {u"OK", u"Gut"}};
  const Variant link(static_cast<qvcom::IDispatch*>(locale.Get()));
  std::int32_t linked = -1;
  ASSERT_EQ(dialog_->LinkLocale(&link, 3, &linked), qvcom::S_OK);
  // The result is the stored error code, so 0 means that the link was made.
  EXPECT_EQ(linked, 0);

  Variant result;
  views_.onEditor = [](ScriptedEditor& editor) { editor.Command(DialogCommand::kCancel); };
  dialog_->ShowTextEditDialog(Bstr(u"Listing"), Bstr(u"part.tap"), Bstr(u"G0 X0"), 1, &result);
  EXPECT_TRUE(result.IsEmpty());
  dialog_->ShowTextEditDialog(Bstr(u"Comment"), Bstr(u""), Bstr(u""), 0, &result);
  ASSERT_EQ(views_.editors.size(), 2u);
  EXPECT_TRUE(views_.editors[0].readOnly);
  EXPECT_EQ(views_.editors[0].cancelCaption, u"&Schließen");
  EXPECT_EQ(views_.editors[0].text, u"G0 X0");
  EXPECT_FALSE(views_.editors[0].showAutosave);
  EXPECT_FALSE(views_.editors[1].readOnly);
  EXPECT_EQ(views_.editors[1].cancelCaption, u"Abbrechen");
  EXPECT_EQ(views_.editors[1].okCaption, u"Gut");
  // The table number given to LinkLocale arrives at the locale as the cookie of its calls.
  EXPECT_EQ(locale->calls.front().cookie, 3);
}

TEST_F(DialogTest, TheTextEditorAskedForWhileOpenAnswersEmptyAtOnce) {
  // Starts as 5, so that an empty value afterwards proves the refused call cleared it.
  Variant inner(std::int32_t{5});
  views_.onEditor = [&](ScriptedEditor& editor) {
    EXPECT_EQ(dialog_->ShowTextEditDialog(Bstr(u"Second"), Bstr(u""), Bstr(u"b"), 0, &inner), qvcom::S_OK);
    editor.text = u"first, edited";
    editor.Command(DialogCommand::kOk);
  };
  Variant result;
  dialog_->ShowTextEditDialog(Bstr(u"First"), Bstr(u""), Bstr(u"a"), 0, &result);
  EXPECT_TRUE(inner.IsEmpty());
  // The inner call opened no second window, and the outer run still ends with its own text.
  EXPECT_EQ(views_.editors.size(), 1u);
  EXPECT_EQ(result.StringValue(), u"first, edited");
}

// The button name is checked even when there is no window to press it in. A known name succeeds
// without effect; an unknown one is an error.
TEST_F(DialogTest, HooksWithoutAnOpenEditorSucceedForKnownButtonsOnly) {
  EXPECT_EQ(dialog_->SetText(Bstr(u"x"), Bstr(u"OK")), qvcom::S_OK);
  EXPECT_EQ(dialog_->SetBlockNotesText(Bstr(u"x"), Bstr(u"CANCEL")), qvcom::S_OK);
  EXPECT_EQ(dialog_->SetBlockNotesText(Bstr(u"x"), Bstr(u"Close")), qvtest::kHookFailure);
  // CANCEL without a window is no cancelled note, so the page hears nothing.
  EXPECT_TRUE(events_->events.empty());
  Bstr text;
  dialog_->getEditorText(&text);
  // The text typed by the hook was not stored either.
  EXPECT_EQ(text, u"");
}

TEST_F(DialogTest, BlockNotesKeepFrameTextAndAutosaveWhileNoWindowIsOpen) {
  std::int32_t frame = -1, autosave = -1;
  Bstr text;
  dialog_->get_autosave(&autosave);
  EXPECT_EQ(autosave, 1);  // on at first
  // The last argument, 0, asks for storing without a window.
  ASSERT_EQ(dialog_->ShowBlockNotesDialog(3, Bstr(u"first"), 0, 0), qvcom::S_OK);
  dialog_->get_block_notes_n_frame(&frame);
  dialog_->get_block_notes_text(&text);
  dialog_->get_autosave(&autosave);
  EXPECT_EQ(frame, 3);
  EXPECT_EQ(text, u"first");
  EXPECT_EQ(autosave, 0);
  // The same frame again: with no window open, the new text and flag simply replace the old ones.
  // An open window treats this call differently, as a later test shows.
  dialog_->ShowBlockNotesDialog(3, Bstr(u"second"), 1, 0);
  dialog_->get_block_notes_text(&text);
  dialog_->get_autosave(&autosave);
  EXPECT_EQ(text, u"second");
  EXPECT_EQ(autosave, 1);
  EXPECT_TRUE(views_.editors.empty());
  EXPECT_TRUE(events_->events.empty());
}

TEST_F(DialogTest, BlockNotesShowTheFrameTranslatedAndTheirAutosaveBox) {
  auto locale = qvcom::MakeObject<qvtest::RecordingLocale>();
  locale->translations = {{u"Block Notes", u"Satznotizen"}, {u"Block", u"Satz"}, {u"Autosave", u"Selbst sichern"}};
  const Variant link(static_cast<qvcom::IDispatch*>(locale.Get()));
  std::int32_t linked = -1;
  dialog_->LinkLocale(&link, 1, &linked);
  dialog_->ShowBlockNotesDialog(4, Bstr(u"note"), 0, 1);
  ASSERT_EQ(views_.editors.size(), 1u);
  const qvlpopups::EditorRequest& shown = views_.editors[0];
  // Frames are counted from 0 but shown from 1, so frame 4 appears as 5. The heading and the word
  // before the number are translated separately.
  EXPECT_EQ(shown.title, u"Satznotizen - Satz 5");
  EXPECT_TRUE(shown.showAutosave);
  EXPECT_FALSE(shown.autosave);
  EXPECT_EQ(shown.autosaveCaption, u"Selbst sichern");
  EXPECT_EQ(shown.text, u"note");
  EXPECT_EQ(events_->Count(Events::kOnBlockNotesCancel), 1u);  // closed as by the close box
}

TEST_F(DialogTest, BlockNotesButtonsAndTheAutosaveBox) {
  const struct {
    const char16_t* button;
    const char16_t* kept;
    qvcom::DISPID event;
  } cases[] = {{u"OK", u"typed", Events::kOnBlockNotesOK}, {u"CANCEL", u"note", Events::kOnBlockNotesCancel}};
  for (const auto& c : cases) {
    // A new object for each case, so that the events and the autosave flag of one cannot leak into
    // the next.
    auto dialog = qvcom::MakeObject<qvlDialog>();
    auto events = Listen(static_cast<IqvlDialog*>(dialog.Get()), Events::iid);
    views_.onEditor = [&](ScriptedEditor& editor) {
      // The box takes effect at once and Cancel does not undo it: both cases end with autosave 0
      // although 1 was passed in.
      editor.ClickAutosave(false);
      EXPECT_EQ(dialog->SetBlockNotesText(Bstr(u"typed"), Bstr(c.button)), qvcom::S_OK);
      EXPECT_TRUE(editor.closed);
    };
    dialog->ShowBlockNotesDialog(0, Bstr(u"note"), 1, 1);
    Bstr kept;
    std::int32_t autosave = -1;
    dialog->get_block_notes_text(&kept);
    dialog->get_autosave(&autosave);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(autosave, 0);
    // The button's event is the only one; the closing that follows it adds no second.
    ASSERT_EQ(events->events.size(), 1u);
    EXPECT_EQ(events->events[0].first, c.event);
  }
}

TEST_F(DialogTest, AnOpenBlockNotesWindowSavesOnAutosaveAndFollowsAnotherFrame) {
  std::vector<std::u16string> keptAtOk;
  // Reads the kept text inside each OK event, which proves that the text is stored before the page
  // is told.
  events_->onEvent = [&](qvcom::DISPID id) {
    Bstr kept;
    dialog_->get_block_notes_text(&kept);
    if (id == Events::kOnBlockNotesOK) keptAtOk.push_back(kept.Str());
  };
  views_.onEditor = [&](ScriptedEditor& editor) {
    editor.text = u"edited 3";
    // The same frame: saved (autosave is on), the kept text not replaced,
    // no second window, the autosave flag given ignored.
    EXPECT_EQ(dialog_->ShowBlockNotesDialog(3, Bstr(u"ignored"), 0, 1), qvcom::S_OK);
    std::int32_t autosave = -1;
    dialog_->get_autosave(&autosave);
    EXPECT_EQ(autosave, 1);
    // Another frame: the open window shows it.
    editor.text = u"edited again";
    // The open flag is 0, yet the window follows, since it is already there. What was typed is
    // saved and reported before the text of frame 8 replaces it.
    dialog_->ShowBlockNotesDialog(8, Bstr(u"frame 8"), 0, 0);
    EXPECT_EQ(editor.title, u"Block Notes - Block 9");
    EXPECT_EQ(editor.text, u"frame 8");
    EXPECT_FALSE(editor.closed);
    editor.text = u"note of 8";
    // This close still saves, so the autosave 0 passed along with frame 8 did not switch autosave
    // off.
    EXPECT_EQ(dialog_->CloseBlockNotesDialog(), qvcom::S_OK);
    EXPECT_TRUE(editor.closed);
  };
  dialog_->ShowBlockNotesDialog(3, Bstr(u"note 3"), 1, 1);
  EXPECT_EQ(views_.editors.size(), 1u);
  // One OK event for each save: the repeated frame, the change of frame and the close.
  EXPECT_EQ(keptAtOk, (std::vector<std::u16string>{u"edited 3", u"edited again", u"note of 8"}));
  std::int32_t frame = 0;
  Bstr kept;
  dialog_->get_block_notes_n_frame(&frame);
  dialog_->get_block_notes_text(&kept);
  EXPECT_EQ(frame, 8);
  EXPECT_EQ(kept, u"note of 8");
}

TEST_F(DialogTest, ClosingWithoutAutosaveKeepsTheNoteAndFiresNothing) {
  views_.onEditor = [&](ScriptedEditor& editor) {
    editor.text = u"not saved";
    dialog_->CloseBlockNotesDialog();
    EXPECT_TRUE(editor.closed);
  };
  // Autosave is off, so the close made by the page neither saves nor counts as a Cancel. The
  // user's close box, in contrast, does fire OnBlockNotesCancel.
  dialog_->ShowBlockNotesDialog(1, Bstr(u"note"), 0, 1);
  Bstr kept;
  dialog_->get_block_notes_text(&kept);
  EXPECT_EQ(kept, u"note");
  EXPECT_TRUE(events_->events.empty());
  EXPECT_EQ(dialog_->CloseBlockNotesDialog(), qvcom::S_OK);  // no window: nothing
}

TEST_F(DialogTest, LinkLocaleRefusesAnythingButALocaleManagerAndKeepsTheEarlierLink) {
  auto locale = qvcom::MakeObject<qvtest::RecordingLocale>();
  locale->translations = {{u"OK", u"Gut"}};
  const Variant link(static_cast<qvcom::IDispatch*>(locale.Get()));
  std::int32_t result = -1;
  ASSERT_EQ(dialog_->LinkLocale(&link, 2, &result), qvcom::S_OK);
  EXPECT_EQ(result, 0);
  // No value, a string and an object of another kind, all refused in the same way.
  for (const Variant& bad : {Variant(), Variant(u"text"), Variant(static_cast<qvcom::IDispatch*>(events_.Get()))}) {
    EXPECT_EQ(dialog_->LinkLocale(&bad, 2, &result), qvcom::MakeResult(0x80040190u));
    EXPECT_EQ(result, -400);
  }
  // One notice for each refused value and none for the good link.
  ASSERT_EQ(notices_.size(), 3u);
  EXPECT_EQ(notices_[0],
            std::make_pair(std::u16string(u"fire_on_error"), std::u16string(u"Error!\nCannot load Locale")));
  Variant shown;
  // A caption translated after three refusals shows that the first link is still in use.
  dialog_->ShowTextEditDialog(Bstr(u"T"), Bstr(u""), Bstr(u""), 0, &shown);
  EXPECT_EQ(views_.editors.back().okCaption, u"Gut");  // still linked
}

TEST_F(DialogTest, EveryOwnerPutReplacesTheLastOneZeroIncluded) {
  std::uint32_t owner = 9;
  // The 0 comes last on purpose: it has to clear the owner 6 and not be taken for a missing value.
  for (std::uint32_t put : {5u, 6u, 0u}) {
    dialog_->put_ParentHWND(put);
    dialog_->get_ParentHWND(&owner);
    EXPECT_EQ(owner, put);
  }
}

// Uses no fixture, as that would supply scripted views.
TEST(DialogWithoutDisplay, WindowsFailAndStoredStateStillWorks) {
  qvlpopups::SetViewsForTesting(nullptr);  // the module is not beside a test program: no views
  auto dialog = qvcom::MakeObject<qvlDialog>();
  Variant result;
  EXPECT_EQ(dialog->ShowProgressDialog(0, 0, Bstr(u"x")), qvcom::E_FAIL);
  EXPECT_EQ(dialog->ShowTextEditDialog(Bstr(u"T"), Bstr(u""), Bstr(u""), 0, &result), qvcom::E_FAIL);
  EXPECT_EQ(dialog->ShowBlockNotesDialog(2, Bstr(u"kept"), 1, 1), qvcom::E_FAIL);
  // The same call with open 0 needs no window and therefore succeeds.
  EXPECT_EQ(dialog->ShowBlockNotesDialog(2, Bstr(u"kept"), 1, 0), qvcom::S_OK);
  // Succeeds because no window is shown, which is tested before the views are asked for.
  EXPECT_EQ(dialog->put_Value(20), qvcom::S_OK);
  Bstr text;
  dialog->get_block_notes_text(&text);
  EXPECT_EQ(text, u"kept");
}

}  // namespace
