// The find dialog's model through the control, the dialog driven as a
// user would: its field, its options and "Find next".
#include <gtest/gtest.h>

#include "controls/macropad/testing/qveFakeEditor.h"

namespace qvemacropad {
namespace {

using testing::ControlFixture;
using Option = qveFindDialog::Option;

// Each test builds a new control and fake editor, so options and history carry over only between
// openings inside one test.
class FindTest : public ::testing::Test {
 protected:
  void SetUp() override { f.Attach(); }
  // Opens the dialog and runs `steps` inside it, as the modal dialog would.
  void Open(std::function<void(qveFindDialog&)> steps) {
    // The script must be in place before FindString, which runs it and returns only when the
    // dialog has ended. That is why lambdas may capture locals by reference.
    f.editor.dialogScript = std::move(steps);
    f.control->FindString();
  }
  // The selection after each press of "Find next" with `text`; "notice" where the notice came instead.
  std::vector<std::string> Presses(qveFindDialog& dialog, std::u16string_view text, int count) {
    // A press is judged by whether the notice count grew. The anchor alone can't tell, because it
    // stays at the last match when a notice comes.
    std::vector<std::string> seen;
    for (int i = 0; i < count; ++i) {
      const std::size_t notices = f.editor.notices.size();
      dialog.FindNext(text);
      seen.push_back(f.editor.notices.size() > notices ? "notice" : std::to_string(f.editor.anchor));
    }
    return seen;
  }
  ControlFixture f;
};

TEST_F(FindTest, OpensWithTheSelectionAndKeepsNothingButOptionsAndHistory) {
  f.SetScript(u"xx abc yy");
  // "abc" starts at offset 3 and is three characters long.
  f.control->SelectString(3, 3);
  std::u16string shownText;
  Open([&](qveFindDialog& d) { shownText = d.SearchText(); });
  EXPECT_EQ(shownText, u"abc");
  EXPECT_FALSE(f.control->FindDialog().IsOpen());
  // The search text belongs to one opening and is empty again once the dialog has closed.
  EXPECT_EQ(f.control->FindDialog().SearchText(), u"");
  EXPECT_EQ(f.editor.dialogOpenings, 1);
}

TEST_F(FindTest, SearchesDownThenFromTheStartThenTellsTheStartIsReached) {
  f.SetScript(u"abc abc abc abc");
  f.editor.Select(5, 5);  // inside the second occurrence; after the notice a new search starts at the selection
  Open([&](qveFindDialog& d) {
    // Occurrences lie at 0, 4, 8 and 12. From 5 the search finds 8 and 12, wraps to 0, and the
    // next hit, 4, would pass the starting point, so the notice comes. The selection is still at
    // 0, so the new search finds 4 and then 8.
    EXPECT_EQ(Presses(d, u"abc", 6), (std::vector<std::string>{"8", "12", "0", "notice", "4", "8"}));
    EXPECT_EQ(d.State(), 1);
  });
  ASSERT_FALSE(f.editor.notices.empty());
  EXPECT_EQ(f.editor.notices[0].owner, NoticeOwner::kFindDialog);
  EXPECT_EQ(f.editor.notices[0].caption, u"Quorvel");
  EXPECT_EQ(f.editor.notices[0].text, u"Find reached the starting point of the search");
}

TEST_F(FindTest, SearchesUpWithTheSameCycle) {
  f.SetScript(u"abc abc abc");
  f.editor.Select(5, 5);
  Open([&](qveFindDialog& d) {
    d.SetOption(Option::kSearchUp, true);
    // Upwards from 5, the occurrence at 4 is skipped because it ends at 7, beyond the start. The
    // search gives 0, wraps to 8, gives the notice in place of 4, and then starts anew from 8 and
    // finds 4.
    EXPECT_EQ(Presses(d, u"abc", 4), (std::vector<std::string>{"0", "8", "notice", "4"}));
  });
}

TEST_F(FindTest, ATextThatNeverOccursGivesOneNotice) {
  f.SetScript(u"abc");
  // One press covers the whole cycle, wrap included, so each of the two presses gives exactly one
  // notice.
  Open([&](qveFindDialog& d) { EXPECT_EQ(Presses(d, u"zzz", 2), (std::vector<std::string>{"notice", "notice"})); });
  EXPECT_EQ(f.editor.notices.size(), 2u);
}

TEST_F(FindTest, OptionsChangeWhatMatchesAndStartANewSearch) {
  f.SetScript(u"ABC abcd abc");
  Open([&](qveFindDialog& d) {
    EXPECT_EQ(Presses(d, u"abc", 1), (std::vector<std::string>{"0"}));
    d.SetOption(Option::kMatchCase, true);
    // Changing an option drops the search in progress: the state goes back to 0, and the next
    // press starts from the current selection.
    EXPECT_EQ(d.State(), 0);
    EXPECT_EQ(Presses(d, u"abc", 1), (std::vector<std::string>{"4"}));
    d.SetOption(Option::kWholeWord, true);
    // With case matched, "ABC" at 0 no longer counts and "abcd" at 4 does; whole words then rule
    // out 4 and leave 9.
    EXPECT_EQ(Presses(d, u"abc", 1), (std::vector<std::string>{"9"}));
  });
  // Kept for the next opening.
  Open([&](qveFindDialog& d) {
    EXPECT_TRUE(d.OptionSet(Option::kMatchCase));
    EXPECT_TRUE(d.OptionSet(Option::kWholeWord));
    EXPECT_FALSE(d.OptionSet(Option::kSearchUp));
  });
}

TEST_F(FindTest, HistoryHoldsEachTextOnceAndAnEmptyFieldDoesNothing) {
  f.SetScript(u"one two");
  std::vector<bool> newToList;
  Open([&](qveFindDialog& d) {
    // FindNext returns true when the text is new to the history, so the caller knows to add it to
    // its list.
    newToList.push_back(d.FindNext(u"one"));
    newToList.push_back(d.FindNext(u"two"));
    newToList.push_back(d.FindNext(u"ONE"));  // known without regard to case
    const auto selection = f.editor.anchor;
    newToList.push_back(d.FindNext(u""));
    EXPECT_EQ(f.editor.anchor, selection);
  });
  EXPECT_EQ(newToList, (std::vector<bool>{true, true, false, false}));
  // Searching again for a known text neither moves its entry nor replaces its spelling: "ONE"
  // leaves "one" in first place.
  EXPECT_EQ(f.control->FindDialog().History(), (std::vector<std::u16string>{u"one", u"two"}));
}

TEST_F(FindTest, HidePopupEndsAnOpenDialogWithOne) {
  Open([&](qveFindDialog&) { f.control->HidePopup(); });
  EXPECT_EQ(f.editor.endedWith, qveFindDialog::kHiddenResult);
  // Cleared so that a second ending of the dialog would show up as a value other than 0.
  f.editor.endedWith = 0;
  f.control->HidePopup();  // none open
  EXPECT_EQ(f.editor.endedWith, 0);
}

TEST_F(FindTest, CtrlFOpensTheDialogAndTheKeyGoesOn) {
  // A true result lets the key go on to the editor even though the dialog was opened.
  EXPECT_TRUE(f.control->OnKeyDown(EditorKey::kF, {true, false}));
  EXPECT_EQ(f.editor.dialogOpenings, 1);
  f.editor.menuChoice = kCmdFind;
  f.control->OnRightButtonUp(0, 0);
  EXPECT_EQ(f.editor.dialogOpenings, 2);
}

}  // namespace
}  // namespace qvemacropad
