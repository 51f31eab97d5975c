// The files the window holds keep what the user has, through the real
// window under Xvfb: an option file moved, deleted or made unreadable
// under an edit leaves the edit on the page, said and savable, and the
// program asks before it closes; Save As never writes an option file over
// the session's CLDATA or NC files; an option file saved with a byte-order
// mark is edited and saved with it; the title and Undo and Redo follow the
// edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "compat/text/unicode.h"
#include "shell/app/testing/cntStandinEdits.h"

namespace {

namespace fs = std::filesystem;
using namespace qvtest::gui;
using qvtest::DialogAnswerer;
using qvtest::kEdit;
using qvtest::kEdited;
using qvtest::kQuestion;
using qvtest::kSave;
using qvtest::OtherWindow;

constexpr cntActionCode kUndo = ActionCode('E', 'U');
constexpr cntActionCode kRedo = ActionCode('E', 'R');
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

class StandinFilesTest : public qvtest::StandinEditsTest {
 protected:
  std::string Title() {
    const char* title = shell_->MainWindow() ? gtk_window_get_title(GTK_WINDOW(shell_->MainWindow())) : nullptr;
    return title ? title : "";
  }
  bool Titled(const std::string& title) {
    return WaitUntil([&] { return Title() == title; });
  }
};

// The option file taken from under the page's edit, in each way another
// program takes it: the user is told when they come back, once; the page
// keeps its edit, savable, and asks before the program closes; the save
// writes the file at its name again. A file replaced by one that cannot
// be read is the same when the user asks to read it again.
TEST_F(StandinFilesTest, AnOptionFileTakenFromUnderAnEditLeavesTheEditSaidAndSavable) {
  const std::string option = File("mill3axis.qvopt");
  constexpr const char* kGone = "The option file has been moved or deleted by another program:\n";
  constexpr const char* kUnreadable = "The option file cannot be read again:\n";
  struct Case {
    const char* name;
    const char* told;  // the box's text begins with it, then the path
    void (*take)(const std::string& path);
  };
  const Case cases[] = {
      {"moved", kGone, [](const std::string& path) { fs::rename(path, path + ".moved"); }},
      {"deleted", kGone, [](const std::string& path) { fs::remove(path); }},
      {"unreadable", kUnreadable,
       [](const std::string& path) { std::ofstream(path, std::ios::binary) << "half a file <qvl:opt"; }},
  };
  ASSERT_TRUE(Open("script.htm"));
  GtkWidget* main = shell_->MainWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogAnswerer answerer;
    answerer.shotName = std::string("taken-") + c.name;
    const std::string typed = std::string("\n// kept ") + c.name + "\n";
    ASSERT_TRUE(TypeAtEnd(typed, typed.substr(1, typed.size() - 2)));
    c.take(option);
    // The unreadable file is asked about as any changed file is: Yes reads it again.
    answerer.Answer("The option file has been changed by another program", qvgtk::kButtonYes);
    OtherWindow other;
    ASSERT_TRUE(other.AwayAndBack(main));
    const std::string told = std::string("Quorvel: ") + c.told + option;
    EXPECT_TRUE(WaitUntil([&] { return answerer.Count(told) == 1; }, 10000)) << ::testing::PrintToString(answerer.seen);
    Shot(std::string("taken-") + c.name + "-told");
    // Once: the page's version is what the user has now.
    ASSERT_TRUE(other.AwayAndBack(main));
    WaitUntil([] { return false; }, 1000);
    EXPECT_EQ(answerer.Count(told), 1) << ::testing::PrintToString(answerer.seen);
    EXPECT_NE(Call(u"option_file_script").find(typed.substr(1, typed.size() - 2)), std::string::npos);
    EXPECT_TRUE(WaitUntil([&] { return !Greyed(kSave); }));
    EXPECT_TRUE(Titled("Quorvel - mill3axis.qvopt (changed)")) << Title();

    // Closing asks first; Cancel keeps the window.
    answerer.Answer(kQuestion, qvgtk::kButtonCancel);
    ASSERT_TRUE(FocusWindow(main));
    PressKey(GDK_KEY_F4, GDK_MOD1_MASK);
    EXPECT_TRUE(WaitUntil([&] { return answerer.Count(std::string("Quorvel: ") + kQuestion) == 1; }))
        << ::testing::PrintToString(answerer.seen);
    Settle();
    ASSERT_EQ(shell_->MainWindow(), main);

    // Ctrl+S writes the page's version at the file's name.
    ASSERT_TRUE(FocusWindow(main));
    PressKey(GDK_KEY_s, GDK_CONTROL_MASK);
    EXPECT_TRUE(WaitUntil([&] { return Read(option).find(typed) != std::string::npos; }))
        << Read(option).substr(0, 200);
    EXPECT_NE(Read(option).find("</qvl:option-file>"), std::string::npos);
    EXPECT_TRUE(WaitUntil([&] { return Greyed(kSave); }));
    EXPECT_TRUE(Titled("Quorvel - mill3axis.qvopt")) << Title();
  }
  EXPECT_TRUE(fs::exists(option + ".moved"));
}

// Save Option File As onto a file of the session, by any name that leads
// to it, is refused naming what the file is: the file stays, the option
// file stays the session's, and the CLDATA file still processes. The NC
// files are every file the session's runs wrote, the NC file a debug run
// took the place of in the tree included.
TEST_F(StandinFilesTest, SaveAsRefusesTheSessionsCldataAndNcFilesNamingThem) {
  DialogAnswerer answerer;
  ASSERT_TRUE(RunMakes(u"Tools\nProcess", "part.tap"));
  ASSERT_TRUE(RunMakes(u"Tools\nProcess As Debug", "part.htm"));
  fs::create_directory_symlink(File(""), File("linked"));
  struct Case {
    std::string target;
    std::string what;
  };
  const Case cases[] = {
      {File("part.cut"), "the loaded CLDATA file"},
      {File("part.tap"), "the NC file made from part.cut"},
      {File("part.htm"), "the NC file made from part.cut"},
      {File("linked") + "/part.cut", "the loaded CLDATA file"},
      {File("linked") + "/part.tap", "the NC file made from part.cut"},
  };
  // On the start page (the file's own bytes) and on the script page (the page's edit).
  for (const char* page : {"index.htm", "script.htm"}) {
    ASSERT_TRUE(Open(page));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(page) + " " + c.target);
      const std::string cam = Read(File("part.cut")), nc = Read(File("part.tap"));
      answerer.seen.clear();
      answerer.ChooseFile("Save option file as...", c.target);
      // The file dialog's own question first: the user says Yes.
      answerer.Answer("File already exists!", qvgtk::kButtonYes);
      ASSERT_EQ(Menu(u"File\nSave Option File As..."), qvcom::S_OK);
      // Named as the chooser gives the name back (it may resolve the link).
      const auto refused = [&] {
        for (const std::string& box : answerer.seen)
          if (box.starts_with("Quorvel: The option file is not saved: ") && box.ends_with(" is " + c.what + "."))
            return true;
        return false;
      };
      EXPECT_TRUE(WaitUntil(refused, 20000)) << ::testing::PrintToString(answerer.seen);
      EXPECT_EQ(Read(File("part.cut")), cam);
      EXPECT_EQ(Read(File("part.tap")), nc);
      EXPECT_NE(Call(u"session_text").find("\"option\":\"" + File("mill3axis.qvopt") + "\""), std::string::npos)
          << Call(u"session_text");
    }
  }
  Shot("save-as-refused");
  ASSERT_TRUE(Open("index.htm"));
  answerer.seen.clear();
  ASSERT_TRUE(RunMakes(u"Tools\nProcess", "part.tap"));
  EXPECT_NE(Read(File("part.tap")).find("N10 O1000 (VMC 650)"), std::string::npos);
  EXPECT_TRUE(answerer.seen.empty()) << ::testing::PrintToString(answerer.seen);
}

// An option file that begins with a UTF-8 byte-order mark, as editors on
// other systems write it: the script page and the outline show it, and a
// save of either page's edit writes the file with its mark and with only
// the edit changed.
TEST_F(StandinFilesTest, AnOptionFileWithAByteOrderMarkIsEditedAndSavedWithIt) {
  DialogAnswerer answerer;
  const std::string path = File("marked.qvopt");
  const std::string marked = kByteOrderMark + original_;
  struct Case {
    const char* page;
    std::string expected;  // the file after the edit is saved
  };
  std::string renamed = marked;
  renamed.replace(renamed.find("name=\"Program number\""), 21, "name=\"Job number\"");
  std::string scripted = marked;
  scripted.insert(scripted.find("</qvl:script>"), kEdit);
  const Case cases[] = {{"script.htm", scripted}, {"optfile.htm", renamed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    std::ofstream(path, std::ios::binary) << marked;
    ASSERT_EQ(Call(u"load_file", {Text(path)}), "option");
    ASSERT_TRUE(Open(c.page));
    if (std::string(c.page) == "script.htm") {
      ASSERT_NE(ScriptEditor(), nullptr) << Call(u"option_file_script").substr(0, 200);
      ASSERT_TRUE(TypeAtEnd(kEdit, kEdited));
    } else {
      ASSERT_TRUE(WaitUntil([&] { return Call(u"event_log").find("Loaded " + path) != std::string::npos; }))
          << Call(u"event_log");
      ASSERT_EQ(Call(u"rename_node_as_user", {Text("Program number"), Text("Job number")}), "1");
    }
    ASSERT_TRUE(WaitUntil([&] { return !Greyed(kSave); }));
    Shot(std::string("byte-order-mark-") + c.page);
    ASSERT_EQ(Menu(u"File\nSave Option File"), qvcom::S_OK);
    EXPECT_TRUE(WaitUntil([&] { return Read(path) == c.expected; })) << Read(path).substr(0, 120);
    ASSERT_TRUE(Open("index.htm"));
  }
  EXPECT_TRUE(answerer.seen.empty()) << ::testing::PrintToString(answerer.seen);
}

// The text in units of two or four bytes, in either byte order, after the
// byte-order mark given ("" for none).
std::string Wide(const std::string& utf8, int unit, bool bigEndian, const std::string& mark) {
  std::string out = mark;
  for (const char16_t c : qvtext::Utf8ToUtf16(utf8)) {
    std::string bytes(static_cast<std::size_t>(unit), '\0');
    bytes[0] = static_cast<char>(c & 0xFF);
    bytes[1] = static_cast<char>(c >> 8);
    if (bigEndian) std::reverse(bytes.begin(), bytes.end());
    out += bytes;
  }
  return out;
}

// An option file in UTF-16 or UTF-32, which a run reads in no way, is
// refused as the window loads it, naming its encoding; so is it when it
// takes the place of the option file an editing page shows. The session
// keeps the option file it had.
TEST_F(StandinFilesTest, AnOptionFileInUtf16OrUtf32IsRefusedNamingItsEncoding) {
  std::string declared = original_;
  if (const std::size_t at = declared.find("encoding=\"UTF-8\""); at != std::string::npos)
    declared.replace(at, 16, "encoding=\"UTF-16\"");
  struct Case {
    const char* name;
    std::string bytes;
    const char* encoding;  // as the message names it
  };
  const Case cases[] = {
      {"UTF-16LE with a mark", Wide(declared, 2, false, "\xFF\xFE"), "UTF-16 (little-endian)"},
      {"UTF-16BE with a mark", Wide(declared, 2, true, "\xFE\xFF"), "UTF-16 (big-endian)"},
      {"UTF-16LE without", Wide(declared, 2, false, ""), "UTF-16 (little-endian)"},
      {"UTF-32LE with a mark", Wide(declared, 4, false, std::string("\xFF\xFE\0\0", 4)), "UTF-32 (little-endian)"},
  };
  const std::string wide = File("wide.qvopt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogAnswerer answerer;
    std::ofstream(wide, std::ios::binary) << c.bytes;
    ASSERT_EQ(Call(u"load_file", {Text(wide)}), "");
    const std::string said = " is in " + std::string(c.encoding) + ": it is read in UTF-8 only";
    const auto told = [&] {
      for (const std::string& box : answerer.seen)
        if (box.find(wide + said) != std::string::npos) return true;
      return false;
    };
    EXPECT_TRUE(WaitUntil(told)) << ::testing::PrintToString(answerer.seen);
    EXPECT_NE(Call(u"session_text").find("\"option\":\"" + File("mill3axis.qvopt") + "\""), std::string::npos);
  }

  // Written over the file the script page shows, without edits: read
  // again when the user comes back, and refused the same way.
  DialogAnswerer answerer;
  const std::string option = File("mill3axis.qvopt");
  ASSERT_TRUE(Open("script.htm"));
  ASSERT_NE(ScriptEditor(), nullptr);
  std::ofstream(option, std::ios::binary) << cases[0].bytes;
  OtherWindow other;
  ASSERT_TRUE(other.AwayAndBack(shell_->MainWindow()));
  const auto told = [&] {
    for (const std::string& box : answerer.seen)
      if (box.find(option + " is in UTF-16 (little-endian): it is read in UTF-8 only") != std::string::npos)
        return true;
    return false;
  };
  EXPECT_TRUE(WaitUntil(told, 10000)) << ::testing::PrintToString(answerer.seen);
}

// The title marks edits not yet saved as the page's bar does, and Undo and
// Redo are offered only when the page has an edit to take back or to make
// again: greyed before any edit, on the script page and on the outline.
TEST_F(StandinFilesTest, TheTitleAndUndoAndRedoFollowThePagesEdits) {
  DialogAnswerer answerer;
  ASSERT_TRUE(Open("script.htm"));
  ASSERT_NE(ScriptEditor(), nullptr);
  EXPECT_TRUE(Titled("Quorvel - mill3axis.qvopt")) << Title();
  EXPECT_TRUE(Greyed(kUndo));
  EXPECT_TRUE(Greyed(kRedo));
  EXPECT_NE(Menu(u"Edit\nUndo"), qvcom::S_OK);

  ASSERT_TRUE(TypeAtEnd(kEdit, kEdited));
  EXPECT_TRUE(Titled("Quorvel - mill3axis.qvopt (changed)")) << Title();
  EXPECT_TRUE(WaitUntil([&] { return !Greyed(kUndo); }));
  EXPECT_TRUE(Greyed(kRedo));
  // Everything typed taken back: Undo has nothing left, Redo makes it again.
  for (int undone = 0; undone < 100 && !Greyed(kUndo); ++undone) {
    ASSERT_EQ(Menu(u"Edit\nUndo"), qvcom::S_OK);
    Settle();
  }
  EXPECT_TRUE(WaitUntil([&] { return Call(u"option_file_script").find(kEdited) == std::string::npos; }));
  EXPECT_TRUE(WaitUntil([&] { return Greyed(kUndo) && !Greyed(kRedo); }));
  // The page is the file again: nothing to save.
  EXPECT_TRUE(Titled("Quorvel - mill3axis.qvopt")) << Title();
  EXPECT_TRUE(WaitUntil([&] { return Greyed(kSave); }));
  Shot("undo-redo-after-undo");
  ASSERT_EQ(Menu(u"Edit\nRedo"), qvcom::S_OK);
  EXPECT_TRUE(WaitUntil([&] { return !Greyed(kUndo); }));
  ASSERT_EQ(Menu(u"File\nSave Option File"), qvcom::S_OK);
  EXPECT_TRUE(Titled("Quorvel - mill3axis.qvopt")) << Title();

  ASSERT_TRUE(Open("optfile.htm"));
  ASSERT_TRUE(WaitUntil([&] { return Call(u"event_log").find("Loaded ") != std::string::npos; }));
  EXPECT_TRUE(WaitUntil([&] { return Greyed(kUndo); }));
  ASSERT_EQ(Call(u"rename_node_as_user", {Text("Program number"), Text("Job number")}), "1");
  EXPECT_TRUE(WaitUntil([&] { return !Greyed(kUndo); }));
  EXPECT_TRUE(Titled("Quorvel - mill3axis.qvopt (changed)")) << Title();
  ASSERT_EQ(Menu(u"Edit\nUndo"), qvcom::S_OK);
  EXPECT_TRUE(WaitUntil([&] { return Greyed(kUndo) && !Greyed(kRedo); }));
  EXPECT_TRUE(Titled("Quorvel - mill3axis.qvopt")) << Title();
  ASSERT_EQ(Menu(u"Edit\nRedo"), qvcom::S_OK);
  EXPECT_TRUE(WaitUntil([&] { return Call(u"option_file_text").find("name=\"Job number\"") != std::string::npos; }));
  EXPECT_TRUE(WaitUntil([&] { return !Greyed(kUndo) && Greyed(kRedo); }));
  EXPECT_TRUE(Titled("Quorvel - mill3axis.qvopt (changed)")) << Title();
  EXPECT_TRUE(answerer.seen.empty()) << ::testing::PrintToString(answerer.seen);
}

// On the outline an undo does not make the page the file again when the
// file is no longer what the page had: after a save the undone edit is
// unsaved, and after the file went away nothing on disk holds the page.
// Either way the bar, the title and Save say so, and closing asks.
TEST_F(StandinFilesTest, AnUndoOnTheOutlineLeavesThePageUnsavedWhereItDiffersFromTheFile) {
  const std::string option = File("mill3axis.qvopt");
  struct Case {
    const char* name;
    bool saveFirst;  // saved after the edit, before the undo
    bool takeFile;   // the file deleted by another program before the undo
  };
  const Case cases[] = {{"saved", true, false}, {"deleted", false, true}, {"saved then deleted", true, true}};
  GtkWidget* main = shell_->MainWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogAnswerer answerer;
    std::ofstream(option, std::ios::binary) << original_;
    ASSERT_TRUE(Open("optfile.htm"));
    ASSERT_TRUE(WaitUntil([&] { return Call(u"event_log").find("Loaded " + option) != std::string::npos; }));
    const std::string read = Call(u"option_file_text");
    ASSERT_EQ(Call(u"rename_node_as_user", {Text("Program number"), Text("Job number")}), "1");
    ASSERT_TRUE(WaitUntil([&] { return !Greyed(kSave); }));
    if (c.saveFirst) {
      ASSERT_EQ(Menu(u"File\nSave Option File"), qvcom::S_OK);
      ASSERT_TRUE(WaitUntil([&] { return Greyed(kSave); }));
      EXPECT_TRUE(Titled("Quorvel - mill3axis.qvopt")) << Title();
    }
    if (c.takeFile) {
      fs::remove(option);
      OtherWindow other;
      ASSERT_TRUE(other.AwayAndBack(main));
      const std::string told = "Quorvel: The option file has been moved or deleted by another program:\n" + option;
      EXPECT_TRUE(WaitUntil([&] { return answerer.Count(told) == 1; }, 10000))
          << ::testing::PrintToString(answerer.seen);
    }
    ASSERT_EQ(Menu(u"Edit\nUndo"), qvcom::S_OK);
    ASSERT_TRUE(WaitUntil([&] { return Call(u"option_file_text") == read; }));
    EXPECT_TRUE(Titled("Quorvel - mill3axis.qvopt (changed)")) << Title();
    EXPECT_TRUE(WaitUntil([&] { return !Greyed(kSave); }));
    EXPECT_TRUE(WaitUntil([&] { return !Greyed(kRedo); }));

    // Closing asks first; Cancel keeps the window, then a save writes the page.
    answerer.Answer(kQuestion, qvgtk::kButtonCancel);
    ASSERT_TRUE(FocusWindow(main));
    PressKey(GDK_KEY_F4, GDK_MOD1_MASK);
    EXPECT_TRUE(WaitUntil([&] { return answerer.Count(std::string("Quorvel: ") + kQuestion) == 1; }))
        << ::testing::PrintToString(answerer.seen);
    Settle();
    ASSERT_EQ(shell_->MainWindow(), main);
    ASSERT_EQ(Menu(u"File\nSave Option File"), qvcom::S_OK);
    EXPECT_TRUE(WaitUntil([&] { return Read(option) == original_; })) << Read(option).substr(0, 200);
    EXPECT_TRUE(Titled("Quorvel - mill3axis.qvopt")) << Title();
    ASSERT_TRUE(Open("index.htm"));
  }
}

}  // namespace
