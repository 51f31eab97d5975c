// What a user edits on the stand-in pages, as installed: the script in the
// script editor and the outline's user parameters go into the option file
// when saved, a run uses what the page shows, nothing is lost without a
// question, and the files a run makes can be looked at; the NC files made
// with an option file saved since are made again, and the context menus'
// commands the pages do not do are greyed, saying why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

#include "controls/common/testing/TreeViewProbe.h"
#include "shell/app/testing/cntStandinEdits.h"

namespace {

namespace fs = std::filesystem;
using namespace qvtest::gui;
using qvcom::Variant;
using qvtest::DialogAnswerer;

using qvtest::kEdit;
using qvtest::kEdited;
using qvtest::kQuestion;
using qvtest::kSave;
using qvtest::OtherWindow;
using qvtest::StandinEditsTest;

TEST_F(StandinEditsTest, AnEditedScriptIsProcessedAsShownThenSavedAndShownAgain) {
  DialogAnswerer answerer;
  ASSERT_TRUE(Open("script.htm"));
  ASSERT_NE(ScriptEditor(), nullptr);
  EXPECT_TRUE(Greyed(kSave));  // nothing to save yet
  ASSERT_TRUE(TypeAtEnd(kEdit, kEdited));
  EXPECT_TRUE(WaitUntil([&] { return !Greyed(kSave); }));

  // A run takes the script as the page shows it, before it is saved.
  ASSERT_TRUE(RunMakes(u"Tools\nProcess", "part.tap"));
  EXPECT_NE(Read(File("part.tap")).find("N10 O1000 (EDITED)"), std::string::npos) << Read(File("part.tap"));
  EXPECT_EQ(Read(File("mill3axis.qvopt")), original_);

  ASSERT_EQ(Menu(u"File\nSave Option File"), qvcom::S_OK);
  EXPECT_TRUE(WaitUntil([&] { return Read(File("mill3axis.qvopt")).find("return 'EDITED';") != std::string::npos; }));
  EXPECT_TRUE(WaitUntil([&] { return Greyed(kSave); }));
  // The rest of the file is kept as it was, byte for byte: comments, line
  // breaks and the script's bare ">" too.
  std::string expected = original_;
  expected.insert(expected.find("</qvl:script>"), kEdit);
  EXPECT_TRUE(Read(File("mill3axis.qvopt")) == expected) << Read(File("mill3axis.qvopt"));

  // Saved: the pages change without a question, and the script comes back.
  ASSERT_EQ(Call(u"click_link", {Variant(u"back")}), "1");
  ASSERT_TRUE(Reached("index.htm"));
  ASSERT_TRUE(Open("script.htm"));
  EXPECT_NE(ScriptEditor("return 'EDITED';"), nullptr);
  EXPECT_FALSE(answerer.SawStart(std::string("Quorvel: ") + kQuestion)) << ::testing::PrintToString(answerer.seen);
}

TEST_F(StandinEditsTest, AnEditedScriptsErrorStopsTheRunAndIsShown) {
  DialogAnswerer answerer;
  ASSERT_TRUE(Open("script.htm"));
  ASSERT_TRUE(TypeAtEnd("\nthis is not javascript (((\n", "not javascript"));
  fs::remove(File("part.tap"));
  ASSERT_EQ(Menu(u"Tools\nProcess"), qvcom::S_OK);
  // The engine's report, with where the script goes wrong.
  EXPECT_TRUE(WaitUntil([&] { return answerer.SawStart("Quorvel: Script error!\nunterminated statement"); }, 20000))
      << ::testing::PrintToString(answerer.seen);
  EXPECT_TRUE(answerer.seen.back().ends_with("Script source: this is not javascript (((")) << answerer.seen.back();
  EXPECT_FALSE(fs::exists(File("part.tap")));
  EXPECT_EQ(Read(File("mill3axis.qvopt")), original_);
  EXPECT_EQ(Call(u"session_text").find("part.tap"), std::string::npos) << ::testing::PrintToString(answerer.seen);
}

TEST_F(StandinEditsTest, LeavingAPageOrTheProgramWithUnsavedEditsAsksFirst) {
  DialogAnswerer answerer;
  const std::string question = std::string("Quorvel: ") + kQuestion;
  ASSERT_TRUE(Open("script.htm"));
  ASSERT_TRUE(TypeAtEnd(kEdit, kEdited));

  // Cancel stays, with the edits.
  answerer.Answer(kQuestion, qvgtk::kButtonCancel);
  ASSERT_EQ(Call(u"click_link", {Variant(u"back")}), "1");
  ASSERT_TRUE(WaitUntil([&] { return answerer.SawStart(question); }));
  Settle();
  EXPECT_EQ(PageName(), "script.htm");
  EXPECT_NE(Call(u"option_file_script").find("'EDITED'"), std::string::npos);

  // No leaves without saving.
  answerer.seen.clear();
  answerer.Answer(kQuestion, qvgtk::kButtonNo);
  ASSERT_EQ(Menu(u"View\nBack"), qvcom::S_OK);
  EXPECT_TRUE(answerer.SawStart(question));
  ASSERT_TRUE(Reached("index.htm"));
  EXPECT_EQ(Read(File("mill3axis.qvopt")), original_);

  // Yes saves, then the program ends.
  ASSERT_TRUE(Open("script.htm"));
  ASSERT_TRUE(TypeAtEnd(kEdit, kEdited));
  answerer.seen.clear();
  answerer.Answer(kQuestion, qvgtk::kButtonCancel);
  ASSERT_EQ(Menu(u"File\nExit"), qvcom::S_OK);
  EXPECT_TRUE(answerer.SawStart(question));
  Settle();
  ASSERT_NE(shell_->MainWindow(), nullptr);
  answerer.Answer(kQuestion, qvgtk::kButtonYes);
  ASSERT_EQ(Menu(u"File\nExit"), qvcom::S_OK);
  EXPECT_TRUE(WaitUntil([&] { return shell_->MainWindow() == nullptr; }));
  EXPECT_NE(Read(File("mill3axis.qvopt")).find("return 'EDITED';"), std::string::npos);
}

// The part of the screen, null when it cannot be read.
GdkPixbuf* ScreenArea(const GdkRectangle& area) {
  return gdk_pixbuf_get_from_window(gdk_get_default_root_window(), area.x, area.y, area.width, area.height);
}

// How many pixels of two areas of the same size differ.
int DifferingPixels(GdkPixbuf* a, GdkPixbuf* b) {
  int differing = 0;
  const int stride = gdk_pixbuf_get_rowstride(a), channels = gdk_pixbuf_get_n_channels(a);
  for (int y = 0; y < gdk_pixbuf_get_height(a); ++y)
    for (int x = 0; x < gdk_pixbuf_get_width(a); ++x) {
      const guchar* p = gdk_pixbuf_get_pixels(a) + y * stride + x * channels;
      const guchar* q = gdk_pixbuf_get_pixels(b) + y * stride + x * channels;
      if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ++differing;
    }
  return differing;
}

// Whether every pixel of the area has the first one's colour: a part of the
// window not drawn yet.
bool OfOneColour(GdkPixbuf* area) {
  const int stride = gdk_pixbuf_get_rowstride(area), channels = gdk_pixbuf_get_n_channels(area);
  const guchar* first = gdk_pixbuf_get_pixels(area);
  for (int y = 0; y < gdk_pixbuf_get_height(area); ++y)
    for (int x = 0; x < gdk_pixbuf_get_width(area); ++x) {
      const guchar* p = first + y * stride + x * channels;
      if (p[0] != first[0] || p[1] != first[1] || p[2] != first[2]) return false;
    }
  return true;
}

// The question asked from inside the page's call holds the page's process
// until it is answered: what it uncovers meanwhile must still show the page.
TEST_F(StandinEditsTest, ThePageBehindTheQuestionIsDrawnWhileItIsAsked) {
  // The outline page: its log beside the outline is the page's own drawing,
  // where the script editor fills its page.
  ASSERT_TRUE(Open("optfile.htm"));
  ASSERT_TRUE(
      WaitUntil([&] { return Call(u"event_log").find("Loaded " + File("mill3axis.qvopt")) != std::string::npos; }));
  ASSERT_EQ(Call(u"rename_node_as_user", {Text("Program number"), Text("Job number")}), "1");
  ASSERT_TRUE(WaitUntil([&] { return !Greyed(kSave); }));
  GtkWidget* control = shell_->Bridge()->EmbeddedWidget("outline");
  ASSERT_NE(control, nullptr);
  ASSERT_NE(FocusOutlineTree(), nullptr);
  // Each look: the question found and moved off the page, then (some
  // frames later) the screen read where it was, then Cancel.
  struct Probe {
    GtkWidget* control = nullptr;  // the page's native control
    int looks = 0;                 // since the last step
    GtkWindow* question = nullptr;
    bool moved = false;
    GdkRectangle covered{};  // of the page, beside the control, on the screen
    GdkPixbuf* uncovered = nullptr;
    bool answered = false;
  } probe;
  probe.control = control;
  const guint timer = g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Probe*>(data);
        ++p->looks;
        if (!p->question) {
          GList* windows = gtk_window_list_toplevels();
          for (GList* w = windows; w; w = w->next)
            if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
              p->question = GTK_WINDOW(w->data);
          g_list_free(windows);
          p->looks = 0;
          return G_SOURCE_CONTINUE;
        }
        if (!p->moved) {
          if (p->looks < 50) return G_SOURCE_CONTINUE;  // a user reads it first
          int qx = 0, qy = 0, ex = 0, ey = 0;
          gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(p->question)), &qx, &qy);
          gdk_window_get_origin(gtk_widget_get_window(p->control), &ex, &ey);
          GtkAllocation e;
          gtk_widget_get_allocation(p->control, &e);
          const int left = std::max(qx, ex + e.x + e.width);
          p->covered = {left, qy, qx + gtk_widget_get_allocated_width(GTK_WIDGET(p->question)) - left,
                        gtk_widget_get_allocated_height(GTK_WIDGET(p->question))};
          gtk_window_move(p->question, 0, 0);
          p->moved = true;
          p->looks = 0;
          return G_SOURCE_CONTINUE;
        }
        // What it uncovered is read once it is drawn: the same on two looks
        // and not of one colour. A loaded machine may take seconds; the
        // last look is taken as it stands.
        if (p->looks < 8) return G_SOURCE_CONTINUE;
        if (p->covered.width <= 0) {
          p->answered = qvgtk::PressDialogButton(GTK_DIALOG(p->question), qvgtk::kButtonCancel);
          return G_SOURCE_REMOVE;
        }
        GdkPixbuf* look = ScreenArea(p->covered);
        const bool drawn = look && p->uncovered && DifferingPixels(look, p->uncovered) == 0 && !OfOneColour(look);
        if (p->uncovered) g_object_unref(p->uncovered);
        p->uncovered = look;
        if (!drawn && p->looks < 200) return G_SOURCE_CONTINUE;
        p->answered = qvgtk::PressDialogButton(GTK_DIALOG(p->question), qvgtk::kButtonCancel);
        return G_SOURCE_REMOVE;
      },
      &probe);
  // View > Back by its key, from the outline.
  PressKey(GDK_KEY_Left, GDK_MOD1_MASK);
  const bool answered = WaitUntil([&] { return probe.answered; }, 30000);
  if (!answered) g_source_remove(timer);
  ASSERT_TRUE(answered);
  ASSERT_GT(probe.covered.width, 0) << "the question covers no part of the page beside the outline";
  ASSERT_NE(probe.uncovered, nullptr);
  // Cancel stays on the page, which draws itself again as it is.
  Settle();
  EXPECT_EQ(PageName(), "optfile.htm");
  GdkPixbuf* page = ScreenArea(probe.covered);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(DifferingPixels(probe.uncovered, page), 0) << "of " << probe.covered.width << " x " << probe.covered.height
                                                       << " at " << probe.covered.x << "," << probe.covered.y;
  g_object_unref(page);
  g_object_unref(probe.uncovered);
}

TEST_F(StandinEditsTest, ARenamedUserParameterIsSavedAsANewFileThatBecomesTheSessions) {
  DialogAnswerer answerer;
  ASSERT_TRUE(Open("optfile.htm"));
  ASSERT_TRUE(
      WaitUntil([&] { return Call(u"event_log").find("Loaded " + File("mill3axis.qvopt")) != std::string::npos; }));
  EXPECT_TRUE(Greyed(kSave));
  ASSERT_EQ(Call(u"rename_node_as_user", {Text("Program number"), Text("Job number")}), "1");
  ASSERT_TRUE(WaitUntil([&] { return !Greyed(kSave); })) << Call(u"event_log");

  answerer.ChooseFile("Save option file as...", File("renamed.qvopt"));
  ASSERT_EQ(Menu(u"File\nSave Option File As..."), qvcom::S_OK);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(File("renamed.qvopt")); }, 20000))
      << ::testing::PrintToString(answerer.seen);
  EXPECT_NE(Read(File("renamed.qvopt")).find("<qvl:user-param id=\"PNUM\" name=\"Job number\""), std::string::npos);
  EXPECT_EQ(Read(File("mill3axis.qvopt")), original_);
  EXPECT_TRUE(WaitUntil([&] { return Greyed(kSave); }));
  EXPECT_NE(Call(u"session_text").find(File("renamed.qvopt")), std::string::npos);

  // Shown again from the new file.
  ASSERT_TRUE(Open("optfile.htm"));
  EXPECT_TRUE(
      WaitUntil([&] { return Call(u"event_log").find("Loaded " + File("renamed.qvopt")) != std::string::npos; }));
  EXPECT_EQ(Call(u"rename_node_as_user", {Text("Job number"), Text("Job")}), "1");
}

TEST_F(StandinEditsTest, AnotherOptionFileOpenedOnAnEditingPageIsShownThere) {
  DialogAnswerer answerer;
  // Another option file, its script told apart by a function's name.
  std::string other = original_;
  other.replace(other.find("function WayOntoCycle()"), 23, "function OtherWayOnto()");
  std::ofstream(File("other.qvopt")) << other;
  answerer.ChooseFile("Select option file", File("other.qvopt"));

  ASSERT_TRUE(Open("script.htm"));
  ASSERT_NE(ScriptEditor(), nullptr);
  ASSERT_EQ(Menu(u"File\nOpen\nOption File..."), qvcom::S_OK);
  EXPECT_NE(ScriptEditor("function OtherWayOnto()"), nullptr) << Call(u"option_file_script");
  EXPECT_NE(Call(u"session_text").find(File("other.qvopt")), std::string::npos);

  ASSERT_EQ(Call(u"load_file", {Text(File("mill3axis.qvopt"))}), "option");
  ASSERT_TRUE(Open("optfile.htm"));
  ASSERT_EQ(Menu(u"File\nOpen\nOption File..."), qvcom::S_OK);
  EXPECT_TRUE(WaitUntil([&] { return Call(u"event_log").find("Loaded " + File("other.qvopt")) != std::string::npos; }))
      << Call(u"event_log");
}

TEST_F(StandinEditsTest, TheTreeOpensTheNcFileAndProcessesAsDebug) {
  DialogAnswerer answerer;
  ASSERT_EQ(Call(u"tree_command", {Text("part.cut"), Text("Process")}), "1");
  ASSERT_TRUE(WaitUntil(
      [&] { return Call(u"tree_files").find(File("part.tap")) != std::string::npos || fs::exists(File("part.tap")); },
      20000));
  ASSERT_TRUE(WaitUntil([&] { return Call(u"session_text").find(File("part.tap")) != std::string::npos; }));
  ASSERT_EQ(Call(u"tree_command", {Text("part.tap"), Text("View")}), "1");
  ASSERT_TRUE(Reached("nc.htm"));
  EXPECT_NE(Call(u"nc_text").find("N10 O1000 (VMC 650)"), std::string::npos) << Call(u"nc_text");

  ASSERT_TRUE(Open("index.htm"));
  ASSERT_EQ(Call(u"tree_command", {Text("part.cut"), Text("Process as debug")}), "1");
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(File("part.htm")); }, 20000))
      << ::testing::PrintToString(answerer.seen);
  EXPECT_TRUE(WaitUntil([&] { return Read(File("part.htm")).ends_with("</body></html>"); }));
  EXPECT_TRUE(Read(File("part.htm")).starts_with("<html>")) << Read(File("part.htm")).substr(0, 200);
}

TEST_F(StandinEditsTest, AParametersEditAndTheTreesSaveAsCxmDoWhatTheySay) {
  DialogAnswerer answerer;
  answerer.EnterText("Parameter PNUM", "2000");
  ASSERT_TRUE(Open("optfile.htm"));
  ASSERT_TRUE(
      WaitUntil([&] { return Call(u"event_log").find("Loaded " + File("mill3axis.qvopt")) != std::string::npos; }));
  ASSERT_EQ(Call(u"node_command", {Text("Program number"), Text("Edit")}), "1");
  ASSERT_TRUE(WaitUntil([&] { return !Greyed(kSave); }, 10000)) << ::testing::PrintToString(answerer.seen);
  ASSERT_EQ(Menu(u"File\nSave Option File"), qvcom::S_OK);
  EXPECT_NE(Read(File("mill3axis.qvopt")).find("<qvl:init-value>2000</qvl:init-value>"), std::string::npos);
  ASSERT_TRUE(RunMakes(u"Tools\nProcess", "part.tap"));
  EXPECT_NE(Read(File("part.tap")).find("N10 O2000 (VMC 650)"), std::string::npos) << Read(File("part.tap"));

  answerer.ChooseFile("Save as CXM", File("part.cxm"));
  ASSERT_TRUE(Open("index.htm"));
  ASSERT_EQ(Call(u"tree_command", {Text("part.cut"), Text("Save as CXM")}), "1");
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(File("part.cxm")) && fs::file_size(File("part.cxm")) > 0; }, 20000))
      << ::testing::PrintToString(answerer.seen);
  const std::string cxm = Read(File("part.cxm"));
  EXPECT_TRUE(cxm.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROGRAM")) << cxm.substr(0, 200);
  // The user's XML-CLDATA file processes as its CLDATA file does.
  fs::rename(File("part.tap"), File("from-cut.tap"));
  ASSERT_EQ(Call(u"tree_command", {Text("part.cut"), Text("Unload")}), "1");
  ASSERT_EQ(Call(u"load_file", {Text(File("part.cxm"))}), "cldata");
  ASSERT_TRUE(RunMakes(u"Tools\nProcess", "part.tap"));
  EXPECT_EQ(Read(File("part.tap")), Read(File("from-cut.tap")));
}

// The menu a right click on the row of `label` opens in the page's control
// `id`, read and closed: its items, and "item: tooltip" for each with one.
struct ShownMenu {
  std::vector<std::string> items, tips;
};

class StandinContextMenusTest : public StandinEditsTest {
 protected:
  GtkTreeView* ControlTree(const char* id) {
    GtkWidget* widget = nullptr;
    WaitUntil([&] { return (widget = shell_->Bridge()->EmbeddedWidget(id)) && gtk_widget_get_mapped(widget); }, 30000);
    return widget ? GTK_TREE_VIEW(FindDescendant(widget, GTK_TYPE_TREE_VIEW)) : nullptr;
  }
  ShownMenu RightClick(const char* id, const std::string& label) {
    GtkTreeView* tree = ControlTree(id);
    if (!tree) return {};
    PopupProbe probe;
    probe.tree = tree;
    probe.act = [](GtkMenu* menu) { gtk_menu_shell_cancel(GTK_MENU_SHELL(menu)); };
    ProbeNextPopup(probe);
    GtkTreePath* path = PathOfLabel(tree, label);
    if (!path) return {};
    gtk_tree_view_expand_to_path(tree, path);
    gtk_tree_path_free(path);
    Settle();
    Click(tree, label, 3);
    WaitUntil([&] { return !probe.items.empty(); });
    ShownMenu shown;
    shown.items = probe.items;
    for (std::size_t i = 0; i < probe.items.size() && i < probe.tips.size(); ++i)
      if (!probe.tips[i].empty()) shown.tips.push_back(probe.items[i] + ": " + probe.tips[i]);
    return shown;
  }
};

constexpr const char* kNoSessionFiles =
    "The stand-in pages keep no session files: the session lasts while the program runs.";
constexpr const char* kAddNothing = "The stand-in pages add nothing to an option file.";

TEST_F(StandinContextMenusTest, AnNcFileMadeWithAnOptionFileSavedSinceIsMadeAgain) {
  DialogAnswerer answerer;
  ASSERT_EQ(Call(u"tree_command", {Text("part.cut"), Text("Process")}), "1");
  ASSERT_TRUE(WaitUntil([&] { return Call(u"session_text").find(File("part.tap")) != std::string::npos; }, 20000));
  ASSERT_NE(Read(File("part.tap")).find("N10 O1000 (VMC 650)"), std::string::npos);
  // Up to date: Re-Process is greyed, saying why; Re-Process All makes every NC file again.
  const ShownMenu upToDate = RightClick("tree", "part.tap");
  EXPECT_EQ(upToDate.items, (std::vector<std::string>{"&View", "&Delete", "-", "(Compare)", "(Re-Process)",
                                                      "Re-Process All", "-", "&Explorer"}));
  EXPECT_EQ(upToDate.tips,
            (std::vector<std::string>{
                "(Compare): The stand-in pages compare no NC files: View shows one.",
                "(Re-Process): The NC file is up to date: it was made with the option file as it is saved."}));
  std::ofstream(File("part.tap")) << "Not made again\n";
  ASSERT_EQ(Call(u"tree_command", {Text("part.tap"), Text("Re-Process All")}), "1");
  ASSERT_TRUE(WaitUntil([&] { return Read(File("part.tap")).find("N10 O1000 (VMC 650)") != std::string::npos; }, 20000))
      << ::testing::PrintToString(answerer.seen);

  // The option file's program number changed and saved on the outline page.
  answerer.EnterText("Parameter PNUM", "2000");
  ASSERT_TRUE(Open("optfile.htm"));
  ASSERT_TRUE(
      WaitUntil([&] { return Call(u"event_log").find("Loaded " + File("mill3axis.qvopt")) != std::string::npos; }));
  ASSERT_EQ(Call(u"node_command", {Text("Program number"), Text("Edit")}), "1");
  ASSERT_TRUE(WaitUntil([&] { return !Greyed(kSave); }, 10000)) << ::testing::PrintToString(answerer.seen);
  ASSERT_EQ(Menu(u"File\nSave Option File"), qvcom::S_OK);

  // Back in the tree the NC file is out of date; Re-Process makes it with the saved option file.
  ASSERT_TRUE(Open("index.htm"));
  EXPECT_NE(Call(u"session_text").find("\"stale\":{\"" + File("part.tap") + "\":1}"), std::string::npos)
      << Call(u"session_text");
  const ShownMenu outOfDate = RightClick("tree", "part.tap");
  ASSERT_GE(outOfDate.items.size(), 5u);
  EXPECT_EQ(outOfDate.items[4], "Re-Process");
  ASSERT_EQ(Call(u"tree_command", {Text("part.tap"), Text("Re-Process")}), "1");
  EXPECT_TRUE(WaitUntil([&] { return Read(File("part.tap")).find("N10 O2000 (VMC 650)") != std::string::npos; }, 20000))
      << Read(File("part.tap")).substr(0, 200);
  EXPECT_TRUE(WaitUntil([&] { return Call(u"session_text").find("\"stale\":{}") != std::string::npos; }))
      << Call(u"session_text");

  // A debug listing out of date is made again as a debug listing.
  ASSERT_EQ(Call(u"tree_command", {Text("part.cut"), Text("Process as debug")}), "1");
  ASSERT_TRUE(WaitUntil([&] { return Call(u"session_text").find(File("part.htm")) != std::string::npos; }, 20000));
  answerer.EnterText("Parameter PNUM", "3000");
  ASSERT_TRUE(Open("optfile.htm"));
  ASSERT_TRUE(
      WaitUntil([&] { return Call(u"event_log").find("Loaded " + File("mill3axis.qvopt")) != std::string::npos; }));
  ASSERT_EQ(Call(u"node_command", {Text("Program number"), Text("Edit")}), "1");
  ASSERT_TRUE(WaitUntil([&] { return !Greyed(kSave); }, 10000));
  ASSERT_EQ(Menu(u"File\nSave Option File"), qvcom::S_OK);
  ASSERT_TRUE(Open("index.htm"));
  fs::remove(File("part.tap"));
  ASSERT_EQ(Read(File("part.htm")).find("O3000"), std::string::npos);
  ASSERT_EQ(Call(u"tree_command", {Text("part.htm"), Text("Re-Process")}), "1");
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::string listing = Read(File("part.htm"));
        return listing.find("O3000") != std::string::npos && listing.ends_with("</body></html>");
      },
      20000));
  EXPECT_FALSE(fs::exists(File("part.tap")));
}

TEST_F(StandinContextMenusTest, TheTreesCommandsThePagesDoNotDoAreGreyedSayingWhy) {
  const ShownMenu session = RightClick("tree", "New Session");
  EXPECT_EQ(session.items, (std::vector<std::string>{"New", "(Open...)", "-", "(Save)", "(Save As...)", "-",
                                                     "&Clear tree", "-", "(Properties)"}));
  EXPECT_EQ(session.tips,
            (std::vector<std::string>{
                std::string("(Open...): ") + kNoSessionFiles, std::string("(Save): ") + kNoSessionFiles,
                std::string("(Save As...): ") + kNoSessionFiles,
                "(Properties): The stand-in pages keep no session files, so a session has no properties."}));
  const ShownMenu option = RightClick("tree", "mill3axis.qvopt");
  EXPECT_EQ(option.items,
            (std::vector<std::string>{"(New)", "Open...", "-", "(&Save)", "Save As...", "-", "Go to Editor"}));
  EXPECT_EQ(option.tips,
            (std::vector<std::string>{
                "(New): The stand-in pages make no new option files: open one with File > Open > Option File.",
                "(&Save): The option file has no unsaved changes: it is edited and saved on the outline and script "
                "pages."}));
  // Before an option file is loaded nothing processes, and the menu says why.
  ASSERT_EQ(Call(u"tree_command", {Text("New Session"), Text("Clear tree")}), "1");
  ASSERT_EQ(Call(u"load_file", {Text(File("part.cut"))}), "cldata");
  const ShownMenu cldata = RightClick("tree", "part.cut");
  ASSERT_GE(cldata.items.size(), 2u);
  EXPECT_EQ(cldata.items[0], "(&Process)");
  EXPECT_EQ(cldata.tips[0], "(&Process): No option file is loaded: open one with File > Open > Option File.");
  // The test hook meets the greyed commands as a user does.
  EXPECT_EQ(Call(u"tree_command", {Text("part.cut"), Text("Process")}), "failed");
}

TEST_F(StandinContextMenusTest, TheOutlinesCommandsThePageDoesNotDoAreGreyedSayingWhy) {
  ASSERT_TRUE(Open("optfile.htm"));
  ASSERT_TRUE(
      WaitUntil([&] { return Call(u"event_log").find("Loaded " + File("mill3axis.qvopt")) != std::string::npos; }));
  const ShownMenu tables = RightClick("outline", "Tables");
  EXPECT_EQ(tables.items, (std::vector<std::string>{"(Add Table...)"}));
  EXPECT_EQ(tables.tips, (std::vector<std::string>{std::string("(Add Table...): ") + kAddNothing}));
  const ShownMenu block = RightClick("outline", "BR");
  ASSERT_FALSE(block.items.empty());
  EXPECT_EQ(block.items.back(), "(Help)");
  EXPECT_EQ(block.tips.back(), "(Help): No help is installed with the stand-in pages.");
  const ShownMenu structure = RightClick("outline", "xyz");
  EXPECT_EQ(structure.items, (std::vector<std::string>{"(UnStructure)", "(Rename)", "(Delete)", "-", "(Notes)"}));
  EXPECT_EQ(structure.tips,
            (std::vector<std::string>{"(UnStructure): The stand-in pages change no structures.",
                                      "(Rename): On this page only parameters of your own are renamed.",
                                      "(Delete): On this page only commands and parameters of your own are deleted.",
                                      "(Notes): The stand-in pages keep no notes in an option file."}));
  // What the page does stays offered: a parameter of the user's is edited, renamed and deleted.
  const ShownMenu parameter = RightClick("outline", "Program number");
  EXPECT_EQ(parameter.items, (std::vector<std::string>{"Edit", "Rename", "Delete"}));
  EXPECT_TRUE(parameter.tips.empty());
  EXPECT_EQ(Call(u"node_command", {Text("Tables"), Text("Add Table...")}), "failed");
}

}  // namespace

namespace {

// Another program's change to a file: `from` replaced by `to`.
void ChangeOnDisk(const std::string& path, const std::string& from, const std::string& to) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST_F(StandinEditsTest, AFileChangedOnDiskIsAskedAboutBeforeARunAndASave) {
  DialogAnswerer answerer;
  constexpr const char* kChanged = "The option file has been changed by another program";
  const std::string option = File("mill3axis.qvopt");
  const auto runs = [&] {
    fs::remove(File("part.tap"));
    return Menu(u"Tools\nProcess") == qvcom::S_OK && WaitUntil([&] { return Call(u"run_going") == "0"; }, 20000);
  };
  ASSERT_TRUE(Open("script.htm"));
  ASSERT_TRUE(TypeAtEnd(kEdit, kEdited));
  ChangeOnDisk(option, "<qvl:init-value>1000<", "<qvl:init-value>5555<");
  const std::string theirs = Read(option);

  // Cancel: no run, nothing written.
  answerer.Answer(kChanged, qvgtk::kButtonCancel);
  ASSERT_TRUE(runs());
  EXPECT_TRUE(answerer.SawStart(std::string("Quorvel: ") + kChanged)) << ::testing::PrintToString(answerer.seen);
  EXPECT_FALSE(fs::exists(File("part.tap")));
  EXPECT_EQ(Read(option), theirs);

  // No keeps the page's version: it runs, and a save writes it without
  // asking again.
  answerer.seen.clear();
  answerer.Answer(kChanged, qvgtk::kButtonNo);
  ASSERT_TRUE(runs());
  EXPECT_NE(Read(File("part.tap")).find("N10 O1000 (EDITED)"), std::string::npos) << Read(File("part.tap"));
  answerer.seen.clear();
  ASSERT_EQ(Menu(u"File\nSave Option File"), qvcom::S_OK);
  EXPECT_TRUE(WaitUntil([&] { return Read(option).find(kEdited) != std::string::npos; }));
  EXPECT_NE(Read(option).find("<qvl:init-value>1000<"), std::string::npos);
  EXPECT_TRUE(answerer.seen.empty()) << ::testing::PrintToString(answerer.seen);

  // Yes reads the file again: the page's new edit goes, the save writes
  // nothing, and a run takes the other program's version.
  ASSERT_TRUE(TypeAtEnd("\n// more\n", "// more"));
  ChangeOnDisk(option, "<qvl:init-value>1000<", "<qvl:init-value>6666<");
  const std::string again = Read(option);
  answerer.Answer(kChanged, qvgtk::kButtonYes);
  ASSERT_EQ(Menu(u"File\nSave Option File"), qvcom::S_OK);
  EXPECT_TRUE(answerer.SawStart(std::string("Quorvel: ") + kChanged)) << ::testing::PrintToString(answerer.seen);
  EXPECT_TRUE(WaitUntil([&] { return Call(u"option_file_script").find("// more") == std::string::npos; }));
  EXPECT_EQ(Read(option), again);
  ASSERT_TRUE(runs());
  EXPECT_NE(Read(File("part.tap")).find("N10 O6666 (EDITED)"), std::string::npos) << Read(File("part.tap"));

  // Without edits on the page a change is simply read again.
  answerer.seen.clear();
  ChangeOnDisk(option, "<qvl:init-value>6666<", "<qvl:init-value>7777<");
  ASSERT_TRUE(runs());
  EXPECT_NE(Read(File("part.tap")).find("N10 O7777"), std::string::npos) << Read(File("part.tap"));
  EXPECT_TRUE(answerer.seen.empty()) << ::testing::PrintToString(answerer.seen);
}

// The question about a file changed on disk comes when the user comes back
// to the window, with the focus on the page or in the script editor.
// Cancel, the button or Escape, leaves page and file as they are, and the
// question does not come again when the window gets the focus back, only
// when the file changes again or the user runs.
TEST_F(StandinEditsTest, CancelInTheChangedOnDiskQuestionHoldsUntilTheFileChangesAgainOrARun) {
  constexpr const char* kChanged = "The option file has been changed by another program";
  const std::string kAsked = std::string("Quorvel: ") + kChanged;
  const std::string option = File("mill3axis.qvopt");
  struct Case {
    const char* name;
    bool inEditor;  // else the page has the focus
    bool escape;    // else the Cancel button
  };
  const Case cases[] = {{"page-cancel", false, false}, {"editor-escape", true, true}};
  int value = 2000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogAnswerer answerer;
    answerer.shotName = std::string("changed-on-disk-") + c.name;
    OtherWindow other;
    GtkWidget* main = shell_->MainWindow();
    ASSERT_TRUE(Open("script.htm"));
    ASSERT_TRUE(TypeAtEnd(kEdit, kEdited));
    if (!c.inEditor) {
      gtk_widget_grab_focus(GTK_WIDGET(shell_->Bridge()->View()));
      Settle();
    }
    const auto changeOnDisk = [&] {
      std::string text = Read(option);
      const std::size_t at = text.find("<qvl:init-value>", text.find("id=\"PNUM\""));
      ASSERT_NE(at, std::string::npos);
      const std::size_t end = text.find('<', at + 16);
      text.replace(at + 16, end - at - 16, std::to_string(++value));
      std::ofstream(option, std::ios::binary) << text;
    };
    ASSERT_NO_FATAL_FAILURE(changeOnDisk());
    const std::string theirs = Read(option);
    if (c.escape) answerer.Escape(kChanged);
    else
      answerer.Answer(kChanged, qvgtk::kButtonCancel);

    // Back in the window: asked once.
    ASSERT_TRUE(other.AwayAndBack(main));
    EXPECT_TRUE(WaitUntil([&] { return answerer.Count(kAsked) == 1; }, 10000))
        << ::testing::PrintToString(answerer.seen);
    // The window takes the focus back after the question, and the user
    // comes and goes: no new question, page and file as they were.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(other.AwayAndBack(main));
    WaitUntil([] { return false; }, 1500);
    EXPECT_EQ(answerer.Count(kAsked), 1) << ::testing::PrintToString(answerer.seen);
    EXPECT_NE(Call(u"option_file_script").find(kEdited), std::string::npos);
    EXPECT_EQ(Read(option), theirs);
    Shot(std::string("changed-on-disk-") + c.name + "-after-cancel");

    // A run asks again; Cancel runs nothing.
    fs::remove(File("part.tap"));
    ASSERT_EQ(Menu(u"Tools\nProcess"), qvcom::S_OK);
    EXPECT_EQ(answerer.Count(kAsked), 2) << ::testing::PrintToString(answerer.seen);
    EXPECT_TRUE(WaitUntil([&] { return Call(u"run_going") == "0"; }, 20000));
    EXPECT_FALSE(fs::exists(File("part.tap")));

    // The file changes again: asked again when the user comes back; No
    // keeps the page's version, and nothing asks after that.
    ASSERT_NO_FATAL_FAILURE(changeOnDisk());
    answerer.Answer(kChanged, qvgtk::kButtonNo);
    ASSERT_TRUE(other.AwayAndBack(main));
    EXPECT_TRUE(WaitUntil([&] { return answerer.Count(kAsked) == 3; }, 10000))
        << ::testing::PrintToString(answerer.seen);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(other.AwayAndBack(main));
    WaitUntil([] { return false; }, 1000);
    EXPECT_EQ(answerer.Count(kAsked), 3) << ::testing::PrintToString(answerer.seen);
    EXPECT_NE(Call(u"option_file_script").find(kEdited), std::string::npos);
  }
}

// Two windows of the program on one option file, each with its script on
// the page: what one saves is asked about when the user comes back to the
// other, once; Cancel there holds until the first saves again, and Yes
// then shows the saved script.
TEST_F(StandinEditsTest, TwoWindowsOnOneFileEachNoticeWhatTheOtherSaved) {
  constexpr const char* kChanged = "The option file has been changed by another program";
  const std::string kAsked = std::string("Quorvel: ") + kChanged;
  const std::string option = File("mill3axis.qvopt");
  DialogAnswerer answerer;
  answerer.shotName = "two-windows";
  ASSERT_TRUE(Open("script.htm"));
  ASSERT_TRUE(TypeAtEnd(kEdit, kEdited));
  qvcom::ComPtr<cntContIFace> first = shell_, second;
  const std::filesystem::path root(QV_STAGE_DIR);
  ASSERT_NO_FATAL_FAILURE(
      qvtest::StartShell(second, cntStartInfo{u"", false, (root / "sys/exec/quorvel").string(), root}));
  gtk_window_move(GTK_WINDOW(second->MainWindow()), 120, 80);
  // The fixture's steps act on the window held in shell_.
  const auto in = [&](const qvcom::ComPtr<cntContIFace>& window, const std::function<void()>& steps) {
    shell_ = window;
    steps();
    shell_ = first;
  };
  const auto secondSaves = [&](const std::string& text, const std::string& held) {
    in(second, [&] {
      ASSERT_TRUE(TypeAtEnd(text, held));
      ASSERT_EQ(Menu(u"File\nSave Option File"), qvcom::S_OK);
      ASSERT_TRUE(WaitUntil([&] { return Read(option).find(held) != std::string::npos; }));
    });
  };
  in(second, [&] {
    ASSERT_TRUE(PageUp());
    ASSERT_EQ(Call(u"load_file", {Text(option)}), "option");
    ASSERT_TRUE(Open("script.htm"));
  });
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NO_FATAL_FAILURE(secondSaves("\n// theirs\n", "// theirs"));
  EXPECT_EQ(answerer.Count(kAsked), 0) << ::testing::PrintToString(answerer.seen);

  // Back in the first window: asked once; Cancel holds while the user goes
  // between the windows.
  answerer.Answer(kChanged, qvgtk::kButtonCancel);
  ASSERT_TRUE(FocusWindow(first->MainWindow()));
  EXPECT_TRUE(WaitUntil([&] { return answerer.Count(kAsked) == 1; }, 10000)) << ::testing::PrintToString(answerer.seen);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(FocusWindow(second->MainWindow()));
    ASSERT_TRUE(FocusWindow(first->MainWindow()));
  }
  WaitUntil([] { return false; }, 1000);
  EXPECT_EQ(answerer.Count(kAsked), 1) << ::testing::PrintToString(answerer.seen);
  EXPECT_NE(Call(u"option_file_script").find(kEdited), std::string::npos);
  EXPECT_EQ(Call(u"option_file_script").find("// theirs"), std::string::npos);
  Shot("two-windows-after-cancel");

  // The second saves again: the first asks when the user comes back, and
  // Yes shows the second's script in place of the first's edit.
  ASSERT_NO_FATAL_FAILURE(secondSaves("\n// again\n", "// again"));
  answerer.Answer(kChanged, qvgtk::kButtonYes);
  ASSERT_TRUE(FocusWindow(first->MainWindow()));
  EXPECT_TRUE(WaitUntil([&] { return answerer.Count(kAsked) == 2; }, 10000)) << ::testing::PrintToString(answerer.seen);
  EXPECT_TRUE(WaitUntil([&] { return Call(u"option_file_script").find("// again") != std::string::npos; }));
  EXPECT_EQ(Call(u"option_file_script").find(kEdited), std::string::npos);
  Shot("two-windows-after-yes");
  // The second window asked nothing: the file on disk is its own.
  EXPECT_EQ(answerer.Count(kAsked), 2) << ::testing::PrintToString(answerer.seen);
  qvtest::StopShell(second);
}

// "Save Option File As..." on the start page, which edits nothing, writes
// the option file as it is: in its own encoding under its own declaration,
// byte for byte, and the copy reopened shows the script's text.
TEST_F(StandinEditsTest, SaveAsOnTheStartPageKeepsTheFilesEncoding) {
  DialogAnswerer answerer;
  struct Case {
    const char* encoding;
    const char* euro;    // the euro sign's bytes, where the encoding has one
    const char* ae;      // a umlaut
    const char* degree;  // the degree sign
  };
  const Case cases[] = {{"ISO-8859-1", "", "\xE4", "\xB0"},
                        {"Windows-1252", "\x80", "\xE4", "\xB0"},
                        {"UTF-8", "\xE2\x82\xAC", "\xC3\xA4", "\xC2\xB0"}};
  ASSERT_TRUE(Open("index.htm"));
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    std::string text = original_;
    text.replace(text.find("encoding=\"UTF-8\""), 16, std::string("encoding=\"") + c.encoding + "\"");
    const std::string comment = std::string("\n// Fr") + c.ae + "se 90" + c.degree + " Kopf " + c.euro + "\n";
    text.insert(text.find('>', text.find("<qvl:script")) + 1, comment);
    const std::string source = File((std::string("enc") + std::to_string(++n) + ".qvopt").c_str());
    const std::string copy = File((std::string("copy") + std::to_string(n) + ".qvopt").c_str());
    std::ofstream(source, std::ios::binary) << text;
    ASSERT_EQ(Call(u"load_file", {Text(source)}), "option");

    answerer.ChooseFile("Save option file as...", copy);
    ASSERT_EQ(Menu(u"File\nSave Option File As..."), qvcom::S_OK);
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(copy); }, 20000)) << ::testing::PrintToString(answerer.seen);
    EXPECT_EQ(Read(copy), text);
    EXPECT_EQ(Read(source), text);
    EXPECT_NE(Call(u"session_text").find(copy), std::string::npos);

    // Reopened, the script reads as written.
    ASSERT_TRUE(Open("script.htm"));
    const std::string shown = std::string("// Fr\xC3\xA4se 90\xC2\xB0 Kopf ") + (*c.euro ? "\xE2\x82\xAC" : "");
    EXPECT_TRUE(WaitUntil([&] { return Call(u"option_file_script").find(shown) != std::string::npos; }))
        << Call(u"option_file_script").substr(0, 200);
    Shot(std::string("save-as-") + c.encoding + "-reopened");
    ASSERT_TRUE(Open("index.htm"));
  }
  for (const std::string& seen : answerer.seen) EXPECT_EQ(seen, "Save option file as...");
}

// A status text of two lines stands below the script editor, its
// horizontal scroll bar free.
TEST_F(StandinEditsTest, ATwoLineStatusTextStaysBelowTheEditor) {
  DialogAnswerer answerer;
  ASSERT_TRUE(Open("script.htm"));
  GtkTextView* editor = ScriptEditor();
  ASSERT_NE(editor, nullptr);
  std::string line = "Processing part.cut stopped: The run was stopped.";
  while (line.size() < 400) line += " The NC file written so far is " + File("part.err") + ".";
  ASSERT_EQ(Call(u"show_status", {Text(line)}), "1");
  Settle();
  std::istringstream place(Call(u"status_place"));
  int top = 0, height = 0;
  ASSERT_TRUE(place >> top >> height);
  EXPECT_GE(height, 30);  // two lines at least
  GtkWidget* control = shell_->Bridge()->EmbeddedWidget("editor");
  GtkAllocation box;
  gtk_widget_get_allocation(control, &box);
  EXPECT_GE(top, box.y + box.height) << "status text from " << top << ", editor to " << box.y + box.height;
  Shot("script-page-two-line-status");
}

// An option file in ISO-8859-1 with CR LF line ends, a ">" in its script
// written bare: a save of one edit changes only what was typed, byte for byte.
TEST_F(StandinEditsTest, ASaveKeepsTheFilesEncodingLineEndsAndEscapes) {
  DialogAnswerer answerer;
  std::string text = original_;
  text.replace(text.find("encoding=\"UTF-8\""), 16, "encoding=\"ISO-8859-1\"");
  text.insert(text.find("<!--"),
              "<!-- Gr\xC3\xB6\xC3\x9F"
              "e: 90\xC2\xB0 -->\n");
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  // In ISO-8859-1: each of the three characters above is one byte.
  std::string latin1;
  for (std::size_t i = 0; i < crlf.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(crlf[i]);
    if (c == 0xC3 || c == 0xC2) latin1 += static_cast<char>(((c & 0x1F) << 6) | (crlf[++i] & 0x3F));
    else
      latin1 += crlf[i];
  }
  ASSERT_NE(latin1.find(" > 0))"), std::string::npos);  // the script's bare ">"
  const std::string path = File("latin.qvopt");
  std::ofstream(path, std::ios::binary) << latin1;

  ASSERT_EQ(Call(u"load_file", {Text(path)}), "option");
  ASSERT_TRUE(Open("optfile.htm"));
  ASSERT_TRUE(Open("script.htm"));
  ASSERT_TRUE(TypeAtEnd(kEdit, kEdited));
  ASSERT_EQ(Menu(u"File\nSave Option File"), qvcom::S_OK);
  std::string expected = latin1;
  expected.insert(expected.find("</qvl:script>"), "\r\nfunction CommentText(t) { return 'EDITED'; }\r\n");
  EXPECT_TRUE(WaitUntil([&] { return Read(path) == expected; })) << Read(path);
  EXPECT_TRUE(answerer.seen.empty()) << ::testing::PrintToString(answerer.seen);
}

// The editor's keys: Delete marks the script changed, Ctrl+Y redoes, and
// the program's shortcuts that the editor has no use for reach the program.
TEST_F(StandinEditsTest, TheEditorsKeysChangeTheScriptOrReachTheProgram) {
  DialogAnswerer answerer;
  ASSERT_TRUE(Open("script.htm"));
  GtkTextView* editor = ScriptEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(FocusWindow(shell_->MainWindow()));
  gtk_widget_grab_focus(GTK_WIDGET(editor));
  Settle();
  const std::string before = Call(u"option_file_script");
  PressKey(GDK_KEY_Home, GDK_CONTROL_MASK);
  PressKey(GDK_KEY_Delete);
  EXPECT_TRUE(WaitUntil([&] { return !Greyed(kSave); })) << "Delete";
  EXPECT_EQ(Call(u"option_file_script"), before.substr(1));
  PressKey(GDK_KEY_z, GDK_CONTROL_MASK);
  EXPECT_TRUE(WaitUntil([&] { return Call(u"option_file_script") == before; })) << "Ctrl+Z";
  PressKey(GDK_KEY_y, GDK_CONTROL_MASK);
  EXPECT_TRUE(WaitUntil([&] { return Call(u"option_file_script") == before.substr(1); })) << "Ctrl+Y";

  // Ctrl+Shift+C loads a CLDATA file: its dialog comes up, and nothing is typed into the script.
  const int loads = Handled(ActionCode('C', 'L'));
  PressKey(GDK_KEY_c, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  EXPECT_TRUE(WaitUntil([&] { return Handled(ActionCode('C', 'L')) == loads + 1; })) << "Ctrl+Shift+C";
  EXPECT_EQ(Call(u"option_file_script"), before.substr(1));
}

// The outline's edits: Edit > Undo (or Ctrl+Z on the outline) takes each
// back, and a save writes only what was edited; Shift+F10 opens a node's
// menu as the Menu key does.
TEST_F(StandinEditsTest, TheOutlinesEditsAreUndoneAndASaveChangesOnlyThem) {
  DialogAnswerer answerer;
  ASSERT_TRUE(Open("optfile.htm"));
  ASSERT_TRUE(
      WaitUntil([&] { return Call(u"event_log").find("Loaded " + File("mill3axis.qvopt")) != std::string::npos; }));
  const std::string text = Call(u"option_file_text");
  ASSERT_EQ(Call(u"rename_node_as_user", {Text("Program number"), Text("Job number")}), "1");
  answerer.EnterText("Parameter PNUM", "2000");
  ASSERT_EQ(Call(u"node_command", {Text("Job number"), Text("Edit")}), "1");
  ASSERT_TRUE(WaitUntil([&] { return Call(u"option_file_text").find(">2000<") != std::string::npos; }));
  ASSERT_EQ(Menu(u"Edit\nUndo"), qvcom::S_OK);
  EXPECT_TRUE(WaitUntil([&] { return Call(u"option_file_text").find(">1000<") != std::string::npos; }));
  GtkWidget* tree = FocusOutlineTree();
  ASSERT_NE(tree, nullptr);
  PressKey(GDK_KEY_z, GDK_CONTROL_MASK);
  EXPECT_TRUE(WaitUntil([&] { return Call(u"option_file_text") == text; }));
  EXPECT_TRUE(WaitUntil([&] { return Greyed(kSave); }));

  // Shift+F10: the selected node's menu.
  ASSERT_EQ(Call(u"select_node", {Text("Program number")}), "1");
  PopupProbe probe;
  probe.tree = GTK_TREE_VIEW(tree);
  probe.act = [](GtkMenu* menu) { gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu)); };
  ProbeNextPopup(probe);
  gtk_widget_grab_focus(tree);
  Settle();
  PressKey(GDK_KEY_F10, GDK_SHIFT_MASK);
  EXPECT_TRUE(WaitUntil([&] { return !probe.items.empty(); })) << "Shift+F10";

  // Saved: the file changes in the one attribute edited.
  ASSERT_EQ(Call(u"rename_node_as_user", {Text("Program number"), Text("Job number")}), "1");
  ASSERT_TRUE(WaitUntil([&] { return !Greyed(kSave); }));
  ASSERT_EQ(Menu(u"File\nSave Option File"), qvcom::S_OK);
  std::string expected = original_;
  const std::string name = "name=\"Program number\"";
  expected.replace(expected.find(name), name.size(), "name=\"Job number\"");
  EXPECT_TRUE(WaitUntil([&] { return Read(File("mill3axis.qvopt")) == expected; })) << Read(File("mill3axis.qvopt"));
}
