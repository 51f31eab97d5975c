// The stand-in pages as installed, in the shell's window on the staged
// installation, as a new user meets them: every enabled menu item on every
// page reaches a handler, the session's files survive moving between the
// pages, the tree processes and unloads, and a run that fails says what
// qvlBatch says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "compat/classes/component_library.h"
#include "compat/gtk/dialog_buttons.h"
#include "compat/testing/component_library.h"
#include "compat/testing/gui/gui_harness.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "shell/app/testing/cntShellPage.h"
#include "shell/core/cntActionCode.h"

namespace {

namespace fs = std::filesystem;
using namespace qvtest::gui;
using qvcom::Variant;

constexpr const char* kPages[] = {"index.htm", "optfile.htm", "script.htm", "viewport.htm"};

// Answers every dialog that comes up, with Cancel, and keeps its title and
// a message box's text.
class DialogAnswerer {
 public:
  DialogAnswerer() { timer_ = g_timeout_add(50, &Tick, this); }
  ~DialogAnswerer() { g_source_remove(timer_); }
  std::vector<std::string> seen;

 private:
  static gboolean Tick(gpointer data) {
    auto* self = static_cast<DialogAnswerer*>(data);
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
      if (!GTK_IS_DIALOG(w->data) || !gtk_widget_get_mapped(GTK_WIDGET(w->data))) continue;
      std::string shown = gtk_window_get_title(GTK_WINDOW(w->data)) ? gtk_window_get_title(GTK_WINDOW(w->data)) : "";
      if (GTK_IS_MESSAGE_DIALOG(w->data)) {
        gchar* text = nullptr;
        g_object_get(w->data, "text", &text, nullptr);
        shown += std::string(": ") + (text ? text : "");
        g_free(text);
      }
      self->seen.push_back(shown);
      gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
    }
    g_list_free(windows);
    return G_SOURCE_CONTINUE;
  }
  guint timer_ = 0;
};

class StandinPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* library : {QV_LANGHUB, QV_POPUPS_LIBRARY, QV_PROJECTVIEW_LIBRARY, QV_SETTINGSOUTLINE_LIBRARY,
                                QV_MACROPAD_LIBRARY, QV_VIEWPORT_LIBRARY, QV_KINEMATICS_LIBRARY, QV_ENGINE_LIBRARY,
                                QV_PATHINPUT_LIBRARY})
      ASSERT_TRUE(qvtest::LoadComponent(library)) << library;
    const fs::path root(QV_STAGE_DIR);
    ASSERT_NO_FATAL_FAILURE(
        qvtest::StartShell(shell_, cntStartInfo{u"", false, (root / "sys/exec/quorvel").string(), root}));
    ASSERT_TRUE(PageUp());
    // The user's files in a folder of the test's own: runs write beside them.
    for (const char* name : {"mill3axis.qvopt", "part.cut"})
      fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples" / name, folder_.Path() / name);
    std::ofstream(folder_.Path() / "notes.txt") << "Not a toolpath\n";
  }
  void TearDown() override { qvtest::StopShell(shell_); }

  std::string Call(const char16_t* name, std::vector<Variant> args = {}) {
    return qvtest::CallPage(*shell_, name, std::move(args));
  }
  std::string File(const char* name) const { return (folder_.Path() / name).string(); }
  Variant Text(const std::string& utf8) { return Variant(qvtext::Utf8ToUtf16(utf8)); }
  // The page has its handlers and shows its files.
  bool PageUp() {
    return WaitUntil([&] { return shell_->Bridge()->Connected() && Call(u"standin_ready") == "1"; }, 30000);
  }
  std::string PageName() {
    const char* uri = webkit_web_view_get_uri(shell_->Bridge()->View());
    std::string name = uri ? fs::path(std::string(uri).substr(0, std::string(uri).find('?'))).filename().string() : "";
    return name;
  }
  bool Open(const std::string& page) {
    gchar* uri = g_filename_to_uri((fs::path(QV_STAGE_DIR) / "file/browser" / page).c_str(), nullptr, nullptr);
    webkit_web_view_load_uri(shell_->Bridge()->View(), uri);
    g_free(uri);
    return WaitUntil([&] { return PageName() == page && !webkit_web_view_is_loading(shell_->Bridge()->View()); },
                     30000) &&
           PageUp();
  }
  qvcom::HRESULT Menu(const std::u16string& path) {
    return qvcom::CallMethod(static_cast<qvcom::IDispatch*>(shell_.Get()), u"DbgCallMenuCommand", {Variant(path)});
  }
  // -1 while no page answers (one is loading).
  int Handled(cntActionCode code) {
    const char16_t text[] = {static_cast<char16_t>(code & 0xFF), static_cast<char16_t>(code >> 8), 0};
    const std::string count = Call(u"handled_count", {Variant(text)});
    return count == "failed" ? -1 : std::stoi(count);
  }
  // The enabled command items, as menu paths a user would choose.
  void EnabledItems(const std::vector<cntMenuItem>& items, const std::u16string& path,
                    std::vector<std::pair<std::u16string, cntActionCode>>& out) {
    for (const cntMenuItem& item : items) {
      if (item.separator || item.grayed) continue;
      std::u16string caption = item.caption.substr(0, item.caption.find(u'\t'));
      std::erase(caption, u'&');
      const std::u16string here = path.empty() ? caption : path + u"\n" + caption;
      if (item.popup) EnabledItems(item.submenu, here, out);
      else out.emplace_back(here, static_cast<cntActionCode>(item.id));
    }
  }

  qvtest::TempUserSettings settings_;
  qvtest::TempFolder folder_;
  qvcom::ComPtr<cntContIFace> shell_;
};

TEST_F(StandinPagesTest, EveryEnabledMenuItemOnEveryPageReachesAHandler) {
  DialogAnswerer answerer;
  const cntActionCode exit = ActionCode('F', 'E');
  const std::set<cntActionCode> navigating = {ActionCode('G', 'B'), ActionCode('G', 'F'), ActionCode('G', 'S')};
  for (const char* page : kPages) {
    ASSERT_TRUE(Open(page)) << page;
    std::vector<std::pair<std::u16string, cntActionCode>> items;
    EnabledItems(shell_->Menu().Items(), u"", items);
    ASSERT_GT(items.size(), 20u) << page;
    for (const auto& [path, code] : items) {
      if (code == exit) continue;  // last, below
      const int before = Handled(code);
      ASSERT_GE(before, 0) << page;
      EXPECT_EQ(Menu(path), qvcom::S_OK) << page << ": " << qvtext::Utf16ToUtf8(path);
      // A command may move to another page (Back, Script): the count is the session's.
      EXPECT_TRUE(WaitUntil([&] { return Handled(code) == before + 1; }))
          << page << ": " << qvtext::Utf16ToUtf8(path) << " " << Handled(code);
      if (navigating.count(code)) {
        // Back to the page under test once the move has begun.
        WaitUntil([&] { return webkit_web_view_is_loading(shell_->Bridge()->View()) || PageName() != page; }, 2000);
        ASSERT_TRUE(Open(page));
      }
    }
  }
  // The items ending in "..." that open files showed the popup library's dialogs.
  const std::set<std::string> seen(answerer.seen.begin(), answerer.seen.end());
  EXPECT_TRUE(seen.count("Select option file")) << ::testing::PrintToString(answerer.seen);
  EXPECT_TRUE(seen.count("Select CLDATA file")) << ::testing::PrintToString(answerer.seen);
  EXPECT_TRUE(seen.count("Quorvel: No option file is loaded.")) << ::testing::PrintToString(answerer.seen);
  // Exit on a page other than the start page ends the program.
  ASSERT_EQ(Menu(u"File\nExit"), qvcom::S_OK);
  EXPECT_TRUE(WaitUntil([&] { return shell_->MainWindow() == nullptr; }));
}

TEST_F(StandinPagesTest, TheStartPagesLinksOpenTheirPages) {
  ASSERT_EQ(Call(u"load_file", {Text(File("mill3axis.qvopt"))}), "option");
  const std::pair<const char16_t*, const char*> links[] = {
      {u"machine", "viewport.htm"}, {u"outline", "optfile.htm"}, {u"script", "script.htm"}};
  for (const auto& [link, page] : links) {
    ASSERT_TRUE(Open("index.htm"));
    ASSERT_EQ(Call(u"click_link", {Variant(link)}), "1") << page;
    EXPECT_TRUE(WaitUntil([&] { return PageName() == page; }, 10000)) << page << " " << PageName();
  }
}

TEST_F(StandinPagesTest, TheSessionsFilesSurviveThePagesAndTheTreeProcessesAndUnloads) {
  DialogAnswerer answerer;
  ASSERT_EQ(Call(u"load_file", {Text(File("mill3axis.qvopt"))}), "option");
  ASSERT_EQ(Call(u"load_file", {Text(File("part.cut"))}), "cldata");
  ASSERT_EQ(Call(u"load_file", {Text(File("part.cut"))}), "cldata");  // listed once
  EXPECT_EQ(Call(u"tree_files"), File("part.cut"));
  for (const char* page : {"viewport.htm", "script.htm", "optfile.htm", "index.htm"}) ASSERT_TRUE(Open(page)) << page;
  EXPECT_EQ(Call(u"tree_files"), File("part.cut"));
  EXPECT_NE(Call(u"session_text").find(File("mill3axis.qvopt")), std::string::npos);

  // Process from the tree's context menu.
  ASSERT_EQ(Call(u"tree_command", {Text("part.cut"), Text("Process")}), "1");
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(File("part.tap")); }));
  EXPECT_NE(Call(u"session_text").find(File("part.tap")), std::string::npos);

  // A file that is no CLDATA: processing it fails with qvlBatch's text.
  ASSERT_EQ(Call(u"load_file", {Text(File("notes.txt"))}), "cldata");
  ASSERT_EQ(Menu(u"Tools\nProcess"), qvcom::S_OK);
  EXPECT_TRUE(WaitUntil([&] {
    for (const std::string& s : answerer.seen)
      if (s == "Quorvel: CLDATA reading error!\nUnknown file format") return true;
    return false;
  })) << ::testing::PrintToString(answerer.seen);

  // Unloaded from the tree: gone from the tree and the session.
  ASSERT_EQ(Call(u"tree_command", {Text("part.cut"), Text("Unload")}), "1");
  EXPECT_TRUE(WaitUntil([&] { return Call(u"tree_files") == File("notes.txt"); })) << Call(u"tree_files");
  EXPECT_EQ(Call(u"session_text").find(File("part.cut")), std::string::npos);
}

}  // namespace
