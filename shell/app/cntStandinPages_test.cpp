// The stand-in pages as installed, in the shell's window on the staged
// installation, as a new user meets them: every enabled menu item on every
// page reaches a handler, the session's files survive moving between the
// pages, the tree processes and unloads, and a run that fails says what
// qvlBatch says.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "shell/app/testing/cntStandinPages.h"

namespace {

namespace fs = std::filesystem;
using namespace qvtest::gui;
using qvcom::Variant;
using qvtest::DialogAnswerer;
using qvtest::StandinPagesTest;

constexpr const char* kPages[] = {"index.htm", "optfile.htm", "script.htm", "viewport.htm", "nc.htm"};

// The enabled command items, as menu paths a user would choose.
void EnabledItems(const std::vector<cntMenuItem>& items, const std::u16string& path,
                  std::vector<std::pair<std::u16string, cntActionCode>>& out) {
  for (const cntMenuItem& item : items) {
    if (item.separator || item.grayed) continue;
    std::u16string caption = item.caption.substr(0, item.caption.find(u'\t'));
    std::erase(caption, u'&');
    const std::u16string here = path.empty() ? caption : path + u"\n" + caption;
    if (item.popup) EnabledItems(item.submenu, here, out);
    else
      out.emplace_back(here, static_cast<cntActionCode>(item.id));
  }
}

TEST_F(StandinPagesTest, EveryEnabledMenuItemOnEveryPageReachesAHandler) {
  DialogAnswerer answerer;
  const cntActionCode exit = ActionCode('F', 'E');
  const std::set<cntActionCode> navigating = {ActionCode('G', 'B'), ActionCode('G', 'F'), ActionCode('G', 'S')};
  for (const char* page : kPages) {
    ASSERT_TRUE(Open(page)) << page;
    std::vector<std::pair<std::u16string, cntActionCode>> items;
    EnabledItems(shell_->Menu().Items(), u"", items);
    ASSERT_GE(items.size(), 8u) << page;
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
  // The run goes on beside the window; its NC file joins the session when it ends.
  EXPECT_TRUE(WaitUntil([&] { return Call(u"session_text").find(File("part.tap")) != std::string::npos; }, 20000));
  EXPECT_TRUE(fs::exists(File("part.tap")));
  ASSERT_TRUE(WaitUntil([&] { return Call(u"run_going") == "0"; }, 20000));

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

namespace {

// Whether the window's focus lies inside `widget`.
bool FocusIn(GtkWidget* window, GtkWidget* widget) {
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
  return focus && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

// The widget that takes the keys inside a control of the page.
GtkWidget* KeyWidgetOf(GtkWidget* control) {
  for (GType type : {GTK_TYPE_TREE_VIEW, GTK_TYPE_TEXT_VIEW, GTK_TYPE_DRAWING_AREA})
    if (GtkWidget* found = FindDescendant(control, type)) return found;
  return nullptr;
}

TEST_F(StandinPagesTest, TheKeyboardLeavesEveryControlOfThePages) {
  // Where each key goes from a control: the next control down the page
  // (the page itself after the last), the one before it, or the page.
  enum Goes { kNext, kBefore, kPage, kStays };
  const struct {
    const char* page;
    const char* control;
    const char* next;  // the control after it, or "" for the page
    const char* before;
  } controls[] = {
      {"index.htm", "tree", "mtd", ""}, {"index.htm", "mtd", "", "tree"},    {"optfile.htm", "outline", "", ""},
      {"script.htm", "editor", "", ""}, {"viewport.htm", "preview", "", ""},
  };
  struct Key {
    const char* name;
    unsigned key, modifiers;
  };
  const Key tab{"Tab", GDK_KEY_Tab, 0}, ctrlTab{"Ctrl+Tab", GDK_KEY_Tab, GDK_CONTROL_MASK},
      shiftTab{"Shift+Tab", GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK}, f6{"F6", GDK_KEY_F6, 0},
      escape{"Escape", GDK_KEY_Escape, 0};
  GtkWidget* window = shell_->MainWindow();
  // The script editor is shown with an option file's script.
  ASSERT_EQ(Call(u"load_file", {Text(File("mill3axis.qvopt"))}), "option");
  for (const auto& c : controls) {
    if (PageName() != c.page) {
      ASSERT_TRUE(Open(c.page)) << c.page;
    }
    GtkWidget* control = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
          control = shell_->Bridge()->EmbeddedWidget(c.control);
          return control && gtk_widget_get_mapped(control) && KeyWidgetOf(control);
        },
        30000))
        << c.control;
    ASSERT_TRUE(FocusWindow(window));
    // The script editor keeps Tab, which indents.
    const bool editor = std::string(c.control) == "editor";
    const std::pair<Key, Goes> keys[] = {{tab, editor ? kStays : kNext},
                                         {ctrlTab, kNext},
                                         {shiftTab, editor ? kStays : kBefore},
                                         {f6, kNext},
                                         {escape, kPage}};
    for (const auto& [k, goes] : keys) {
      const std::string what = std::string(c.control) + " " + k.name;
      gtk_widget_grab_focus(KeyWidgetOf(control));
      Settle();
      ASSERT_TRUE(FocusIn(window, control)) << what;
      PressKey(k.key, k.modifiers);
      if (goes == kStays) {
        Settle();
        EXPECT_TRUE(FocusIn(window, control)) << what;
        continue;
      }
      EXPECT_TRUE(WaitUntil([&] { return !FocusIn(window, control); })) << what;
      const char* to = goes == kNext ? c.next : goes == kBefore ? c.before : "";
      GtkWidget* f = gtk_window_get_focus(GTK_WINDOW(window));
      const char* focused = f ? G_OBJECT_TYPE_NAME(f) : "none";
      if (*to) {
        EXPECT_TRUE(FocusIn(window, shell_->Bridge()->EmbeddedWidget(to))) << what << " " << focused;
      } else {
        EXPECT_EQ(f, GTK_WIDGET(shell_->Bridge()->View())) << what << " " << focused;
      }
    }
  }
}

TEST_F(StandinPagesTest, TheKeyboardReachesEveryControlFromThePage) {
  const struct {
    const char* page;
    const char* control;
  } controls[] = {
      {"index.htm", "tree"},    {"index.htm", "mtd"},        {"optfile.htm", "outline"},
      {"script.htm", "editor"}, {"viewport.htm", "preview"},
  };
  GtkWidget* window = shell_->MainWindow();
  GtkWidget* view = GTK_WIDGET(shell_->Bridge()->View());
  ASSERT_EQ(Call(u"load_file", {Text(File("mill3axis.qvopt"))}), "option");
  for (const auto& c : controls) {
    if (PageName() != c.page) {
      ASSERT_TRUE(Open(c.page)) << c.page;
    }
    GtkWidget* control = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
          control = shell_->Bridge()->EmbeddedWidget(c.control);
          return control && gtk_widget_get_mapped(control) && KeyWidgetOf(control);
        },
        30000))
        << c.control;
    ASSERT_TRUE(FocusWindow(window));
    // From the page, as Escape left it: Tab goes through the page's links
    // and controls in the page's order.
    gtk_widget_grab_focus(view);
    Settle();
    bool reached = false;
    for (int tab = 0; tab < 12 && !reached; ++tab) {
      PressKey(GDK_KEY_Tab);
      reached = WaitUntil([&] { return FocusIn(window, control); }, 300);
    }
    EXPECT_TRUE(reached) << c.control;
    if (!reached) continue;
    // Escape gives the keys to the page, which keeps them.
    PressKey(GDK_KEY_Escape);
    EXPECT_TRUE(WaitUntil([&] { return gtk_window_get_focus(GTK_WINDOW(window)) == view; })) << c.control;
    EXPECT_FALSE(WaitUntil([&] { return FocusIn(window, control); }, 500)) << c.control;
  }
}

// With an option file loaded and nothing edited yet: what a page does not
// do, and Undo and Redo with nothing to take back, are greyed saying why.
TEST_F(StandinPagesTest, CommandsAPageDoesNotDoAreGreyedSayingWhy) {
  const struct {
    const char* page;
    cntActionCode code;
    bool greyed;
  } cases[] = {
      {"index.htm", ActionCode('E', 'F'), true},   {"index.htm", ActionCode('E', 'U'), true},
      {"index.htm", ActionCode('A', 'I'), true},   {"index.htm", ActionCode('G', 'H'), true},
      {"index.htm", ActionCode('F', 'P'), true},   {"index.htm", ActionCode('G', 'O'), true},
      {"script.htm", ActionCode('E', 'F'), false}, {"script.htm", ActionCode('E', 'U'), true},
      {"script.htm", ActionCode('E', 'R'), true},  {"optfile.htm", ActionCode('E', 'U'), true},  // the outline's undo
  };
  ASSERT_EQ(Call(u"load_file", {Text(File("mill3axis.qvopt"))}), "option");
  for (const auto& c : cases) {
    if (PageName() != c.page) {
      ASSERT_TRUE(Open(c.page)) << c.page;
    }
    const cntMenuItem* item = FindItem(shell_->Menu().Items(), c.code);
    ASSERT_NE(item, nullptr);
    const std::string what = std::string(c.page) + " " + qvtext::Utf16ToUtf8(item->caption);
    EXPECT_EQ(item->grayed, c.greyed) << what;
    EXPECT_EQ(item->whyGrayed.empty(), !c.greyed) << what;
  }
}

}  // namespace

// Back to the start page, by the toolbar or Alt+Left, takes the control of
// the page left away: nothing of it stays drawn over the start page.
TEST_F(StandinPagesTest, BackTakesThePagesControlAway) {
  struct Case {
    const char* page;
    const char* control;
    bool toolbar;
  };
  ASSERT_EQ(Call(u"load_file", {Text(File("mill3axis.qvopt"))}), "option");
  for (const Case& c : {Case{"optfile.htm", "outline", true}, Case{"viewport.htm", "preview", false},
                        Case{"optfile.htm", "outline", false}, Case{"viewport.htm", "preview", true}}) {
    ASSERT_TRUE(Open("index.htm"));
    ASSERT_TRUE(Open(c.page)) << c.page;
    ASSERT_TRUE(WaitUntil([&] { return shell_->Bridge()->EmbeddedWidget(c.control) != nullptr; }, 20000));
    if (c.toolbar) {
      ASSERT_EQ(qvcom::CallMethod(static_cast<qvcom::IDispatch*>(shell_.Get()), u"DbgClickToolbar",
                                  {qvcom::Variant(u"Back")}),
                qvcom::S_OK);
    } else {
      ASSERT_TRUE(FocusWindow(shell_->MainWindow()));
      PressKey(GDK_KEY_Left, GDK_MOD1_MASK);
    }
    ASSERT_TRUE(Reached("index.htm")) << c.page;
    EXPECT_TRUE(WaitUntil(
        [&] {
          GtkWidget* tree = shell_->Bridge()->EmbeddedWidget("tree");
          return !shell_->Bridge()->EmbeddedWidget(c.control) && tree && gtk_widget_get_mapped(tree);
        },
        20000))
        << c.page << (c.toolbar ? " toolbar" : " Alt+Left");
  }
}

// What the window says follows the session: the title names the option
// file, Process All and Script are offered once they can work, a broken
// option file names its line as qvlBatch does, and the arrow keys on the
// start page are no commands.
TEST_F(StandinPagesTest, TheWindowSaysWhatTheSessionOffers) {
  DialogAnswerer answerer;
  const auto title = [&] { return std::string(gtk_window_get_title(GTK_WINDOW(shell_->MainWindow()))); };
  const cntActionCode processAll = ActionCode('P', 'A'), script = ActionCode('G', 'S');
  EXPECT_TRUE(Greyed(processAll));
  EXPECT_TRUE(Greyed(script));
  ASSERT_EQ(Call(u"load_file", {Text(File("mill3axis.qvopt"))}), "option");
  EXPECT_FALSE(Greyed(script));
  ASSERT_EQ(Call(u"load_file", {Text(File("part.cut"))}), "cldata");
  EXPECT_FALSE(Greyed(processAll));
  EXPECT_EQ(title(), "Quorvel - mill3axis.qvopt");

  std::ofstream(File("broken.qvopt")) << "<?xml version=\"1.0\"?>\n<qvl:option-file xmlns:qvl=\"urn:Kerrow\">\n  <qvl:";
  EXPECT_EQ(Call(u"load_file", {Text(File("broken.qvopt"))}), "");
  EXPECT_TRUE(WaitUntil([&] {
    for (const std::string& s : answerer.seen)
      if (s.find("Option file parse error in line 3: ") != std::string::npos) return true;
    return false;
  })) << ::testing::PrintToString(answerer.seen);
  EXPECT_EQ(title(), "Quorvel - mill3axis.qvopt");

  ASSERT_TRUE(FocusWindow(shell_->MainWindow()));
  PressKey(GDK_KEY_Down);
  PressKey(GDK_KEY_Up);
  Settle();
  EXPECT_EQ(Call(u"log_text").find("Action MD"), std::string::npos) << Call(u"log_text");
}

// Tab from the start page's last control goes on to the links after it.
TEST_F(StandinPagesTest, TabFromTheLastControlReachesTheLinksAfterIt) {
  ASSERT_EQ(Call(u"load_file", {Text(File("mill3axis.qvopt"))}), "option");
  GtkWidget* mtd = nullptr;
  ASSERT_TRUE(
      WaitUntil([&] { return (mtd = shell_->Bridge()->EmbeddedWidget("mtd")) && gtk_widget_get_mapped(mtd); }, 30000));
  GtkWidget* tree = FindDescendant(mtd, GTK_TYPE_TREE_VIEW);
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(FocusWindow(shell_->MainWindow()));
  gtk_widget_grab_focus(tree);
  Settle();
  for (const char* link : {"machine", "outline", "script"}) {
    PressKey(GDK_KEY_Tab);
    EXPECT_TRUE(WaitUntil([&] { return Call(u"focused_id") == link; }, 2000)) << link << " " << Call(u"focused_id");
  }
}
