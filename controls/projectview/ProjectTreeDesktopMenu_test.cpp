// The desktop's menu of a file item, without a display: GIO's applications
// for the file's content type, read from the test's own data and config
// folders.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gio/gio.h>

#include "compat/testing/gui/test_environment.h"
#include "controls/projectview/testing/ProjectTreeFixture.h"

namespace {

using Lines = std::vector<std::string>;

// Isolated HOME and XDG folders, and two applications of ours declared for
// the content type of the test's files (the first its default), all in place
// before GIO first reads the applications: it keeps what it read.
class IsolatedDesktop : public ::testing::Environment {
 public:
  void SetUp() override {
    environment = std::make_unique<qvtest::IsolatedEnvironment>();
    const auto root = environment->Root();
    // The type is guessed from the same name and the two bytes of content, not written out,
    // because it depends on the MIME database of the machine. GIO allocates the string, and it is
    // freed once the last file is written.
    gchar* type = g_content_type_guess("part1.cut", reinterpret_cast<const guchar*>("x\n"), 2, nullptr);
    std::filesystem::create_directories(root / "data" / "applications");
    for (const char* name : {"first", "second"}) {
      // GIO puts the chosen file in place of %f, so running the second application touches
      // second.marker as well as the file itself. The marker is the proof that it ran.
      std::ofstream(root / "data" / "applications" / (std::string("qv-") + name + ".desktop"))
          << "[Desktop Entry]\nType=Application\nName=" << (name == std::string("first") ? "First" : "Second")
          << " viewer\nExec=/usr/bin/touch " << Marker(name) << " %f\nMimeType=" << type << ";\n";
    }
    // What update-desktop-database writes: GIO finds the applications of a type there.
    std::ofstream(root / "data" / "applications" / "mimeinfo.cache")
        << "[MIME Cache]\n"
        << type << "=qv-first.desktop;qv-second.desktop;\n";
    std::ofstream(root / "config" / "mimeapps.list") << "[Default Applications]\n" << type << "=qv-first.desktop\n";
    g_free(type);
  }
  void TearDown() override { environment.reset(); }
  // The file an application of ours touches when it runs.
  static std::string Marker(const std::string& name) { return (environment->Root() / (name + ".marker")).string(); }
  // Static because Marker is called from the tests as well as from SetUp, which has to fill this
  // before it writes the Exec lines.
  static inline std::unique_ptr<qvtest::IsolatedEnvironment> environment;
};
// Runs while globals are initialised, so the environment is known before the tests start.
// GoogleTest takes ownership of the object and deletes it.
const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new IsolatedDesktop);

// A view that picks the submenu entry of a given text.
struct PickingView final : ProjectTreeView {
  void ItemInserted(ProjectItemHandle) override {}
  void ItemRemoving(ProjectItemHandle) override {}
  void ItemChanged(ProjectItemHandle) override {}
  void ItemStateChanged(ProjectItemHandle) override {}
  void ChildrenReordered(ProjectItemHandle) override {}
  // Answers as a user's choice would: the id of the entry whose text is pick, or 0, nothing
  // chosen, if there is none.
  std::int32_t RunPopup(std::span<const qvctl::MenuItemSpec>, std::int32_t,
                        const std::vector<ExplorerMenuEntry>& submenu, const PopupPlace&) override {
    shown.clear();
    std::int32_t chosen = 0;
    Walk(submenu, "", chosen);
    return chosen;
  }
  // Records each entry with two spaces per level but compares the bare text. "Second viewer" one
  // level down is recorded as "  Second viewer" and still matches. The walk goes on after a match,
  // so the last of several equal texts wins.
  void Walk(const std::vector<ExplorerMenuEntry>& entries, const std::string& indent, std::int32_t& chosen) {
    for (const ExplorerMenuEntry& e : entries) {
      const std::string text = e.item.separator ? "-" : utlBstring(e.item.text).ToUtf8();
      shown.push_back(indent + text);
      if (text == pick) chosen = e.item.id;
      Walk(e.children, indent + "  ", chosen);
    }
  }
  std::string pick;
  Lines shown;
};

class DesktopMenu : public qvtest::ProjectTreeFixture {
 protected:
  // Looks every 20 ms, so 5000 ms means up to 250 looks, and returns as soon as the file is there.
  static bool AppearsWithin(const std::string& path, int ms) {
    for (int i = 0; i < ms / 20; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(20)))
      if (std::filesystem::exists(path)) return true;
    return false;
  }
};

TEST_F(DesktopMenu, AMissingFileFailsPrepare) {
  qvlShellContextMenu menu;
  EXPECT_FALSE(menu.Prepare(Path("missing.cut")));
  // After a failed Prepare the submenu has to come back empty.
  EXPECT_TRUE(menu.FillSubmenu().empty());
}

TEST_F(DesktopMenu, OffersTheDefaultAndTheOtherApplicationsAndRunsTheChosenOne) {
  const utlBstring file = File("part1.cut");
  Link();
  model.AddItem(u"", file, 5, u"");
  PickingView view;
  view.pick = "Second viewer";
  model.SetView(&view);
  events.clear();
  model.ContextMenu(true, {});
  // The view is a local, so the model lets go of it before it is destroyed.
  model.SetView(nullptr);
  // Guards the fixed indexes and the end() - 5 below, which would run outside a shorter list.
  ASSERT_GE(view.shown.size(), 7u) << ::testing::PrintToString(view.shown);
  EXPECT_EQ(view.shown[0], "&Open");
  EXPECT_EQ(view.shown[1], "Open wit&h");
  EXPECT_NE(std::find(view.shown.begin(), view.shown.end(), "  Second viewer"), view.shown.end());
  // The default application is reached through Open, so it is not listed again below "Open with".
  EXPECT_EQ(std::find(view.shown.begin(), view.shown.end(), "  First viewer"), view.shown.end());
  EXPECT_EQ(Lines(view.shown.end() - 5, view.shown.end()),
            (Lines{"-", "Open containing &folder", "&Copy path", "-", "P&roperties"}));
  // The application is a process of its own and may finish after ContextMenu returns, hence the
  // wait.
  EXPECT_TRUE(AppearsWithin(IsolatedDesktop::Marker("second"), 5000));
  EXPECT_FALSE(std::filesystem::exists(IsolatedDesktop::Marker("first")));
  EXPECT_EQ(events, (Lines{"14 "}));
}

TEST_F(DesktopMenu, CopyPathAndPropertiesGoThroughTheDesktopHooks) {
  const utlBstring file = File("part1.cut");
  std::string copied;
  std::vector<std::pair<std::u16string, std::u16string>> rows;
  // The hooks write into copied and rows by reference, so both have to outlive the last
  // ContextMenu call.
  model.Explorer().SetDesktop(
      {[&](const std::string& text) { copied = text; }, [&](const auto& shown) { rows = shown; }, nullptr});
  Link();
  model.AddItem(u"", file, 5, u"");
  PickingView view;
  model.SetView(&view);
  for (const char* pick : {"&Copy path", "P&roperties"}) {
    view.pick = pick;
    model.ContextMenu(true, {});
  }
  model.SetView(nullptr);
  EXPECT_EQ(copied, file.ToUtf8());
  // Stops before rows 0, 3 and 5 are read from a list that is too short.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], std::make_pair(std::u16string(u"Name"), std::u16string(u"part1.cut")));
  EXPECT_EQ(rows[3].first, u"Size");
  EXPECT_EQ(rows[3].second, u"2");
  EXPECT_EQ(rows[5].first, u"Permissions");
}

}  // namespace
