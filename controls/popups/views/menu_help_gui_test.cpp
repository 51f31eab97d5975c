// The popup menu and help under the harness: the menu shown at its point,
// an item chosen (OnClick before PopUp returns) or Esc (nothing), the hook
// activating the built menu's item; help reaching the desktop's handler.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "compat/text/unicode.h"
#include "controls/common/menu_builder.h"
#include "controls/popups/views/testing/PopupsGuiSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace qvtest::gui;
using qvcom::Bstr;

// Fixture with a menu of three entries: 101 "Open", a separator made by the text "-", and 102
// "Delete". The event log is attached before a test runs, so events_ sees what the menu fires from
// the first PopUp on.
class MenuGuiTest : public PopupsGuiTest {
 protected:
  void SetUp() override {
    PopupsGuiTest::SetUp();
    menu_ = Create<IqvlPopupMenu>(u"qvlPopups.qvlPopupMenu");
    events_ = Listen(menu_.Get(), IqvlPopupMenuEvents::iid);
    menu_->InsertItem(0, 101, Bstr(u"&Open\tCtrl+O"));
    menu_->InsertItem(1, 0, Bstr(u"-"));
    menu_->InsertItem(2, 102, Bstr(u"&Delete"));
  }
  // The popup menu shown now, if any.
  static GtkWidget* ShownMenu() {
    // The search covers the program's top-level windows, because GTK puts a popped-up menu in a
    // window of its own. Unmapped ones are passed over, so a menu that was built but not shown
    // does not count.
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w && !found; w = w->next) {
      if (!gtk_widget_get_mapped(GTK_WIDGET(w->data))) continue;
      if (GtkWidget* menu = FindWidget(GTK_WIDGET(w->data), GTK_TYPE_MENU)) found = menu;
    }
    // Frees the list alone; the windows in it belong to GTK.
    g_list_free(windows);
    return found;
  }
  qvcom::ComPtr<IqvlPopupMenu> menu_;
  qvcom::ComPtr<EventLog> events_;
};

TEST_F(MenuGuiTest, PopUpShowsTheMenuAtItsPointAndFiresTheChoiceBeforeReturning) {
  GdkPoint shownAt{};
  std::vector<std::string> labels;
  // Has to be set up before PopUp, which returns only after the menu has closed. The key press
  // that closes it must therefore come from a callback run meanwhile.
  When([] { return ShownMenu() != nullptr; },
       [&] {
         GtkWidget* menu = ShownMenu();
         shownAt = TopLevelOrigin(menu);
         GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
         for (GList* i = items; i; i = i->next)
           labels.push_back(GTK_IS_SEPARATOR_MENU_ITEM(i->data)
                                ? "-"
                                : qvtext::Utf16ToUtf8(*qvctl::MenuItemText(GTK_WIDGET(i->data))));
         g_list_free(items);
         PressKey(GDK_KEY_d);  // the access key of "&Delete"
       });
  // The log stamps each event with this flag. The expected {kOnClick, 102, true} thus shows that
  // the click arrived while PopUp was still running.
  events_->inCall = true;
  ASSERT_EQ(menu_->PopUp(320, 240), qvcom::S_OK);
  events_->inCall = false;
  EXPECT_EQ(shownAt.x, 320);
  EXPECT_EQ(shownAt.y, 240);
  EXPECT_EQ(labels, (std::vector<std::string>{"&Open\tCtrl+O", "-", "&Delete"}));
  EXPECT_EQ(events_->events, (std::vector<EventLog::Event>{{IqvlPopupMenuEvents::kOnClick, 102, true}}));
  EXPECT_EQ(ShownMenu(), nullptr);
}

TEST_F(MenuGuiTest, EscapeClosesTheMenuAndFiresNothing) {
  When([] { return ShownMenu() != nullptr; }, [] { PressKey(GDK_KEY_Escape); });
  ASSERT_EQ(menu_->PopUp(10, 10), qvcom::S_OK);
  EXPECT_TRUE(events_->events.empty());
}

TEST_F(MenuGuiTest, TheHookActivatesTheBuiltMenusItemWithoutShowingIt) {
  // The name matches without its access-key mark and without the shortcut after the tab: "Open"
  // finds "&Open\tCtrl+O". The event carries false because inCall was never set here.
  EXPECT_EQ(menu_->DbgCallMenuCommand(Bstr(u"Open")), qvcom::S_OK);
  EXPECT_EQ(events_->events, (std::vector<EventLog::Event>{{IqvlPopupMenuEvents::kOnClick, 101, false}}));
  // The mark is not stripped from the name asked for, so "&Open" finds nothing. That gives the
  // error result and one notice, and the log stays at the one event from before.
  EXPECT_EQ(menu_->DbgCallMenuCommand(Bstr(u"&Open")), qvcom::MakeResult(0x800400C7u));
  EXPECT_EQ(events_->events.size(), 1u);
  // Lets pending events run first, so that a menu still waiting to appear would be seen by the
  // next check.
  PumpEvents();
  EXPECT_EQ(ShownMenu(), nullptr);
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].second, u"Error!\nMenu item '%1' not found.");
}

// A desktop of the test's own: a handler for HTML pages in the harness's
// temporary XDG folders that writes down what it was asked to open.
class HelpGuiTest : public PopupsGuiTest {
 protected:
  void SetUp() override {
    PopupsGuiTest::SetUp();
    // Both variables must be set by now, since a path cannot be built from a null pointer.
    const fs::path data = std::getenv("XDG_DATA_HOME"), config = std::getenv("XDG_CONFIG_HOME");
    fs::create_directories(data / "applications");
    const fs::path script = folder_.Path() / "browser.sh";
    // The script writes to a ".part" file and then renames it. The test waits only for opened_ to
    // exist, and the rename makes sure that the whole line is in it by then.
    std::ofstream(script) << "#!/bin/sh\necho \"$1\" > " << opened_.string() << ".part && mv " << opened_.string()
                          << ".part " << opened_.string() << "\n";
    fs::permissions(script, fs::perms::owner_all);
    std::ofstream(data / "applications" / "qvtest-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" << script.string()
        << " %u\nMimeType=text/html;\n";
    // Makes the test's desktop entry the default for text/html, so opening a page runs the script
    // above.
    std::ofstream(config / "mimeapps.list") << "[Default Applications]\ntext/html=qvtest-browser.desktop\n";
    fs::create_directories(folder_.Path() / "help" / "tools");
    std::ofstream(folder_.Path() / "help" / "index.htm") << "<html></html>";
    std::ofstream(folder_.Path() / "help" / "tools" / "drill.htm") << "<html></html>";
  }
  // Initialised when the fixture is constructed, before SetUp; folder_ belongs to the base class
  // and already exists then.
  fs::path opened_ = folder_.Path() / "opened.txt";
};

TEST_F(HelpGuiTest, HelpReachesTheDesktopsHandlerWithTheTopicsPage) {
  auto utils = Create<IqvlUtils>(u"qvlPopups.qvlUtils2");
  // The part after "::" is a topic, looked up from the folder of the file before it:
  // help/index.htm with /tools/drill.htm leads to help/tools/drill.htm.
  const std::string file = (folder_.Path() / "help" / "index.htm").string() + "::/tools/drill.htm";
  ASSERT_EQ(utils->Help(0, Bstr(qvtext::Utf8ToUtf16(file)), 15), qvcom::S_OK);
  // The handler is a process of its own and may finish after Help has returned, hence the wait of
  // up to ten seconds.
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(opened_); }, 10000));
  std::ifstream in(opened_);
  std::string opened;
  std::getline(in, opened);
  // GIO hands a local file to the handler as its path.
  EXPECT_EQ(opened, (folder_.Path() / "help" / "tools" / "drill.htm").string());
}

}  // namespace
