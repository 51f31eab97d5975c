// The command line, the window placement and the page's message boxes.
#include <gtest/gtest.h>

#include <fstream>

#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "shell/core/cntCommandLine.h"
#include "shell/core/cntScriptDialog.h"
#include "shell/core/cntWindowPlacement.h"

namespace {

namespace fs = std::filesystem;
using Action = cntCommandLine::Action;

TEST(CommandLine, SwitchesAndTheFileText) {
  qvtest::TempFolder start;
  // The file and the folder must really exist: the cases expect an existing name to come back as
  // its full path, and a missing one as it was typed.
  std::ofstream(start.Path() / "job-debug.qvl") << "x";
  fs::create_directories(start.Path() / "a folder");
  const std::string abs = (start.Path() / "job-debug.qvl").string();
  const struct {
    std::vector<std::string> args;
    // The first server switch ends the reading: with "/RegServer" before "-Debug" the debug flag
    // stays false, while "-Debug" before "/unregserver" is still noticed.
    Action action;
    bool debug;
    // Arguments that are not switches are joined with a blank, so "a" and "folder" become "a
    // folder", which is then found in the starting folder. Blanks around the text are dropped.
    std::string file;
  } cases[] = {
      {{}, Action::kRun, false, ""},
      {{"-debug"}, Action::kRun, true, ""},
      {{"/DEBUG", "job-debug.qvl"}, Action::kRun, true, abs},  // relative to the starting folder
      {{"-Debug", "missing.qvl"}, Action::kRun, true, "missing.qvl"},
      {{"\"-debug\""}, Action::kRun, false, "\"-debug\""},  // not a whole switch
      {{"/RegServer", "-Debug"}, Action::kRegServer, false, ""},
      {{"-Debug", "/unregserver"}, Action::kUnregServer, true, ""},
      {{"-regserver", "-unregserver"}, Action::kRegServer, false, ""},
      {{"/tmp/part-debug.cut"}, Action::kRun, false, "/tmp/part-debug.cut"},  // a path is no switch
      {{"a", "folder"}, Action::kRun, false, (start.Path() / "a folder").string()},
      {{"  spaced  "}, Action::kRun, false, "spaced"},
      {{"-debugger"}, Action::kRun, false, "-debugger"},
  };
  for (const auto& c : cases) {
    // The starting folder is passed in, so relative names do not depend on where the test itself
    // runs.
    const cntCommandLine line = ParseCommandLine(c.args, start.Path());
    const std::string shown = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.debug, c.debug) << shown;
    EXPECT_EQ(qvtext::Utf16ToUtf8(line.fileText), c.file) << shown;
  }
}

// The pages hold names as text alone: a file name that is no UTF-8 is not
// offered to them (never as the name with U+FFFD that another user may have
// put beside it) and is said; an UTF-8 name is offered as it is.
TEST(CommandLine, AFileNameThatIsNoTextIsNotOffered) {
  qvtest::TempFolder start;
  // The byte FC is a Latin-1 letter but not valid UTF-8, while EF BF BD in the next name is the
  // UTF-8 form of U+FFFD. A lossy conversion of the first name would give exactly the second, so
  // both files are put side by side.
  std::ofstream(start.Path() / "d\xFCse.cut") << "x";
  std::ofstream(start.Path() / "d\xEF\xBF\xBDse.cut") << "planted";
  const std::vector<std::string> latin1 = {"d\xFCse.cut"};
  const cntCommandLine refused = ParseCommandLine(latin1, start.Path());
  // The text stays empty and the reason travels in refusedFileText, where the offending byte is
  // written out as \xFC so that the message itself is plain text.
  EXPECT_EQ(refused.fileText, u"");
  EXPECT_EQ(qvtext::Utf16ToUtf8(refused.refusedFileText),
            "The file d\\xFCse.cut is not opened: its name is not UTF-8 text, and the window holds names as text "
            "alone (qvlBatch opens it)");
  const std::vector<std::string> text = {"d\xEF\xBF\xBDse.cut"};
  const cntCommandLine taken = ParseCommandLine(text, start.Path());
  EXPECT_EQ(qvtext::Utf16ToUtf8(taken.fileText), (start.Path() / "d\xEF\xBF\xBDse.cut").string());
  EXPECT_EQ(taken.refusedFileText, u"");
}

TEST(WindowPlacement, RangesOfTheStoredEdges) {
  // With these metrics the left edge may lie from -4 to 1279 and the top edge from -4 to 1023. The
  // margin of 4 is still allowed, but an edge equal to the screen's width or height is already
  // outside. The right and bottom edges are not part of this check.
  const cntScreenMetrics screen{4, 4, 1280, 1024};
  const struct {
    int left, top;
    bool taken;
  } cases[] = {{0, 0, true},       {-4, -4, true},   {-5, 0, false},  {0, -5, false},
               {1279, 1023, true}, {1280, 0, false}, {0, 1024, false}};
  for (const auto& c : cases) EXPECT_EQ(IsPlacementOnScreen(c.left, c.top, screen), c.taken) << c.left << "," << c.top;
}

TEST(WindowPlacement, StoredRightAndBottomEdgesAndAKeyNeverCreated) {
  qvtest::TempFolder folder;
  qvsettings::SettingsStore store(folder.Path() / "settings");
  const cntScreenMetrics screen{0, 0, 1280, 1024};
  // Saving does not create the product key; it reports false and leaves the store without it.
  EXPECT_FALSE(SaveWindowPlacement(store, {10, 20, 810, 620}, screen));  // no key yet
  EXPECT_FALSE(store.KeyExists(kProductKey));
  EXPECT_EQ(ReadWindowPlacement(store, screen), std::nullopt);
  // Any other value brings the key into being, after which the same placement is accepted.
  ASSERT_EQ(store.WriteString(kProductKey, u"UserName", u"x"), qvcom::S_OK);
  EXPECT_TRUE(SaveWindowPlacement(store, {10, 20, 810, 620}, screen));
  // Despite its name, the value holds the right edge: the window from 10 to 810 is 800 wide, and
  // 810 is stored.
  EXPECT_EQ(store.ReadInteger(kProductKey, u"LastWndWidth"), 810);
  EXPECT_EQ(ReadWindowPlacement(store, screen), (cntWindowRect{10, 20, 810, 620}));
  EXPECT_FALSE(SaveWindowPlacement(store, {-50, 20, 750, 620}, screen));  // off the left edge: kept as it was
  EXPECT_EQ(ReadWindowPlacement(store, screen), (cntWindowRect{10, 20, 810, 620}));
  // The stored left edge of 10 is not below a screen width of 10, so the placement is refused when
  // read, although it was valid when saved.
  EXPECT_EQ(ReadWindowPlacement(store, {0, 0, 10, 10}), std::nullopt);  // a smaller screen
  // One missing edge is enough to make the whole placement unreadable; no default is filled in.
  ASSERT_EQ(store.DeleteValue(kProductKey, u"LastWndTop"), qvcom::S_OK);
  EXPECT_EQ(ReadWindowPlacement(store, screen), std::nullopt);
}

TEST(ScriptDialog, TheBarRule) {
  using Box = cntScriptDialogBox;
  const struct {
    const char16_t* message;
    // Decides the box only when both codes are 0 or absent, as in "plain" and "m|0|0". In "m|2"
    // the button code alone switches the defaults off, so the icon is none instead of the question
    // mark.
    bool confirm;
    const char16_t* text;
    Box::Buttons buttons;
    Box::Icon icon;
  } cases[] = {
      {u"Save?|3|3", true, u"Save?", Box::Buttons::kYesNoCancel, Box::Icon::kQuestion},
      {u"plain", false, u"plain", Box::Buttons::kOk, Box::Icon::kWarning},
      {u"plain", true, u"plain", Box::Buttons::kOkCancel, Box::Icon::kQuestion},
      {u"m|0|0", true, u"m", Box::Buttons::kOkCancel, Box::Icon::kQuestion},
      {u"m|2", true, u"m", Box::Buttons::kYesNo, Box::Icon::kNone},
      {u"m|0|4", false, u"m", Box::Buttons::kOk, Box::Icon::kError},
      {u"m|7|2|more", true, u"m", Box::Buttons::kOk, Box::Icon::kInformation},
      {u"m| 2x|1", false, u"m", Box::Buttons::kYesNo, Box::Icon::kWarning},
      {u"|3|9", true, u"", Box::Buttons::kYesNoCancel, Box::Icon::kNone},
  };
  for (const auto& c : cases) {
    // For "m| 2x|1" the number reader skips the blank and stops at the x, which leaves 2 for
    // Yes/No. In "m|7|2|more" the unknown 7 falls back to OK, and "more" is never looked at.
    const Box box = ScriptDialogBoxOf(c.message, c.confirm);
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.buttons, c.buttons) << qvtext::Utf16ToUtf8(c.message);
    EXPECT_EQ(box.icon, c.icon) << qvtext::Utf16ToUtf8(c.message);
  }
  // Yes, No, Cancel of a Yes/No/Cancel box (by the dialog-button mapping).
  EXPECT_EQ(ScriptDialogResultOf(6), 1);
  // 7 and 2 are the Win32 ids for No and Cancel; the page gets the same answer for both and cannot
  // tell them apart.
  EXPECT_EQ(ScriptDialogResultOf(7), 2);
  EXPECT_EQ(ScriptDialogResultOf(2), 2);
  EXPECT_EQ(ScriptDialogResultOf(1), 1);
}

}  // namespace
