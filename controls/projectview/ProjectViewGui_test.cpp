// Both trees' views in a plain window of the harness: what the user sees
// and what clicks and keys do, read back from the widgets.
#include <fstream>

#include <gtest/gtest.h>

#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/gtk/dialog_buttons.h"
#include "compat/object/connection.h"
#include "compat/testing/component_library.h"
#include "compat/testing/gui/gui_harness.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "controls/common/menu_builder.h"
#include "controls/common/testing/EventRecorder.h"
#include "controls/common/testing/TreeViewProbe.h"
#include "controls/projectview/qvlProjectViewClasses.h"
#include "controls/projectview/testing/ProjectTreeFixture.h"

namespace {

using qvcom::HRESULT;
using qvcom::Variant;
using qvtest::gui::ControlWindow;
using Lines = std::vector<std::string>;

using qvtest::gui::Click;
using qvtest::gui::PopupProbe;
using qvtest::gui::ProbeNextPopup;

// A popup probe's action: the item of that text in a submenu (the
// Explorer's) chosen as a click would, then the menu closed.
std::function<void(GtkMenu*)> ChooseInSubmenu(const char16_t* text) {
  // The lambda keeps only the pointer, so the text must outlive the popup; the string literals
  // passed here do.
  return [text](GtkMenu* menu) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    // Items without a submenu return null here and are passed over.
    for (GList* c = children; c; c = c->next)
      if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(c->data))) {
        std::int32_t id = 0;
        qvctl::ActivateMenuItemByVisibleText(GTK_MENU_SHELL(sub), text, &id);
      }
    // GTK hands out a new list, which the caller frees; the menu items in it still belong to the
    // menu.
    g_list_free(children);
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
  };
}

// The control's widget is a scrolled container whose single child is the tree view.
GtkTreeView* TreeIn(GtkWidget* scrolled) { return GTK_TREE_VIEW(gtk_bin_get_child(GTK_BIN(scrolled))); }

// The project tree's store: label, picture, weight and colour; the
// kinematics tree's: its label alone.
Lines Rows(GtkTreeView* tree) {
  // The column count tells the two stores apart; -1 stands for a column that the kinematics tree's
  // store does not have.
  const bool rich = gtk_tree_model_get_n_columns(gtk_tree_view_get_model(tree)) > 1;
  return qvtest::gui::Rows(tree, rich ? qvtest::gui::TreeColumns{1, 2, 3, 4} : qvtest::gui::TreeColumns{0, -1, -1, -1});
}

// Runs the real control as a host would: created by class name, called through IDispatch, its
// events caught by a connected recorder. The tests act on the GTK widgets and then compare the
// rows shown and the events recorded.
class ProjectViewGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qvtest::LoadComponent(QV_PROJECTVIEW_LIBRARY));
    ASSERT_EQ(qvcom::CreateInstance(u"qvlProjectView.qvlProjectTree", qvcom::IDispatch::iid, tree_.PutVoid()),
              qvcom::S_OK);
    std::uint32_t cookie = 0;
    ASSERT_EQ(qvcom::ConnectSink(tree_.Get(), kProjectTreeEventsIid, recorder_.Get(), &cookie), qvcom::S_OK);
    host_ =
        std::make_unique<ControlWindow>(tree_.As<qvcom::IWindowedControl>().Get(), qvcom::ControlRect{0, 0, 320, 300});
    ASSERT_TRUE(host_->Active());
    view_ = TreeIn(host_->Widget());
    // This opens the session, and it has to come before the files, because AddItem adds nothing
    // without one.
    Call(u"LinkLocale", {Variant(static_cast<qvcom::IDispatch*>(recorder_.Get())), Variant(std::int32_t{0})});
    // With the three fixed rows these four files make seven. Tests rely on the positions: 1 is the
    // option slot, 2 "CLDATA files", 3 part1.cut, 4 part1.tap, 5 part1b.tap and 6 part2.cut.
    Add("", "part1.cut", 5, "");
    Add("part1.cut", "part1.tap", 6, "m.qvopt");
    Add("part1.cut", "part1b.tap", 7, "m.qvopt");
    Add("", "part2.cut", 5, "");
    qvtest::gui::Settle();
    // Cleared only after GTK has settled, so that events from filling the tree do not show up in a
    // test's list.
    recorder_->seen.clear();
  }
  // The window goes while the control and the recorder still exist.
  void TearDown() override { host_.reset(); }
  std::string Path(const std::string& name) {
    // A file is written on first use, so the paths given to the control name real files; later
    // calls for the same name leave it untouched.
    const auto path = folder_.Path() / name;
    if (!std::filesystem::exists(path)) std::ofstream(path) << "x\n";
    return path.string();
  }
  Variant Text(const std::string& utf8) { return Variant(qvcom::Bstr(utlBstring::FromUtf8(utf8))); }
  HRESULT Call(std::u16string_view name, std::vector<Variant> args) {
    return qvcom::CallMethod(tree_.Get(), name, std::move(args));
  }
  void Add(const std::string& parent, const std::string& name, int kind, const std::string& opt) {
    // Empty names are passed on as empty, since Path("") would give the folder itself. A failing
    // ASSERT leaves only this helper, and the test goes on.
    ASSERT_EQ(Call(u"AddItem", {Text(parent.empty() ? "" : Path(parent)), Text(Path(name)), Variant(std::int32_t(kind)),
                                Text(opt.empty() ? "" : Path(opt))}),
              qvcom::S_OK);
  }

  qvtest::TempFolder folder_;
  qvcom::ComPtr<qvcom::IDispatch> tree_;
  qvcom::ComPtr<qvtest::EventRecorder> recorder_ = qvcom::MakeObject<qvtest::EventRecorder>();
  std::unique_ptr<ControlWindow> host_;
  GtkTreeView* view_ = nullptr;
};

TEST_F(ProjectViewGui, ShowsTheSessionWithPicturesMarksAndTheCaret) {
  ASSERT_EQ(qvcom::PutProperty(tree_.Get(), u"OptionPath", Text(Path("m.qvopt"))), qvcom::S_OK);
  ASSERT_EQ(qvcom::PutProperty(tree_.Get(), u"OptModified", Variant(std::int32_t{1})), qvcom::S_OK);
  // The 0x10 bit goes on top of kind 6 and turns the label red. Adding the file also selects it,
  // hence the [sel] mark below.
  Add("part2.cut", "part2.tap", 6 | 0x10, "m.qvopt");
  qvtest::gui::Settle();
  EXPECT_EQ(Rows(view_), (Lines{"New Session [pic]", "  m.qvopt* [bold] [pic]", "  CLDATA files [pic]",
                                "    part1.cut [pic]", "      part1.tap [pic]", "      part1b.tap [pic]",
                                "    part2.cut [pic]", "      part2.tap [sel] [#ff0000] [pic]"}));
  Variant window;
  ASSERT_EQ(qvcom::GetProperty(tree_.Get(), u"Window", &window), qvcom::S_OK);
  EXPECT_NE(window.IntegerValue(), 0);
}

TEST_F(ProjectViewGui, ClicksAndKeysSelectThroughTheModel) {
  Click(view_, "part1.tap", 1);
  // One click fires two events in this order: 5 with the path, the option path and 0 for the left
  // button, then 15 with the kind, path and label.
  EXPECT_EQ(recorder_->seen, (Lines{"5 " + Path("part1.tap") + "|" + Path("m.qvopt") + "|0",
                                    "15 6|" + Path("part1.tap") + "|part1.tap|1"}));
  ASSERT_TRUE(host_->Focus());
  qvtest::gui::PressKey(GDK_KEY_Down, GDK_SHIFT_MASK);
  // The key press takes effect through GTK's event handling, so the test waits for the row to
  // change. The next check shows that Shift extended the selection and did not move it.
  ASSERT_TRUE(qvtest::gui::WaitUntil([&] { return Rows(view_)[5] == "      part1b.tap [sel] [pic]"; }));
  EXPECT_EQ(Rows(view_)[4], "      part1.tap [sel] [pic]");
  recorder_->seen.clear();
  Click(view_, "part1b.tap", 1, GDK_2BUTTON_PRESS);
  // The double click reports only event 1, without the events 5 and 15 of a single click.
  EXPECT_EQ(recorder_->seen, (Lines{"1 " + Path("part1b.tap")}));
  // The hook sets the view's cursor, and the selection follows.
  ASSERT_EQ(Call(u"DbgSelectItem", {Text("part2.cut")}), qvcom::S_OK);
  EXPECT_EQ(Rows(view_)[6], "    part2.cut [sel] [pic]");
  EXPECT_EQ(Rows(view_)[5], "      part1b.tap [pic]");
  // The menu hook activates the item of an unshown menu.
  ASSERT_EQ(Call(u"DbgSelectItem", {Text("part1.tap")}), qvcom::S_OK);
  recorder_->seen.clear();
  EXPECT_EQ(Call(u"DbgCallMenuCommand", {Text("Delete")}), qvcom::S_OK);
  // "Explorer" only opens a submenu, so it fails with the same code as a text that is not in the
  // menu. Neither call fires an event, which leaves the one from "Delete" in the list.
  EXPECT_EQ(Call(u"DbgCallMenuCommand", {Text("Explorer")}), static_cast<HRESULT>(0x800400C7));
  EXPECT_EQ(Call(u"DbgCallMenuCommand", {Text("Nothing")}), static_cast<HRESULT>(0x800400C7));
  EXPECT_EQ(recorder_->seen, (Lines{"2 " + Path("part1.tap")}));
}

TEST_F(ProjectViewGui, ReopeningTheCldataFilesShowsTheirNcFilesAgain) {
  // The rows without the selection, which GTK moves to a row it closes.
  const auto shown = [this] {
    Lines rows = Rows(view_);
    for (std::string& row : rows)
      if (const std::size_t sel = row.find(" [sel]"); sel != std::string::npos) row.erase(sel, 6);
    return rows;
  };
  const Lines all = shown();
  ASSERT_EQ(all.size(), 7u) << ::testing::PrintToString(all);
  // What the expander does: "CLDATA files" (the session's second row) closed, then opened.
  GtkTreePath* cldata = gtk_tree_path_new_from_string("0:1");
  ASSERT_TRUE(gtk_tree_view_collapse_row(view_, cldata));
  qvtest::gui::Settle();
  // Only the session, the option slot and "CLDATA files" itself are left.
  EXPECT_EQ(shown().size(), 3u);
  // FALSE opens this one level, and GTK forgets which rows below were open when it closes a
  // parent. By itself this would show five rows, ending at the two CLDATA files; the view has to
  // reopen those to get back to seven.
  ASSERT_TRUE(gtk_tree_view_expand_row(view_, cldata, FALSE));
  gtk_tree_path_free(cldata);
  qvtest::gui::Settle();
  EXPECT_EQ(shown(), all);
}

TEST_F(ProjectViewGui, RightClickShowsTheTapPopupAndTheMenuKeyTheCutPopup) {
  PopupProbe probe;
  probe.tree = view_;
  probe.act = [](GtkMenu* menu) { gtk_menu_shell_cancel(GTK_MENU_SHELL(menu)); };
  // The probe must be in place before the click, because the click opens the popup.
  ProbeNextPopup(probe);
  Click(view_, "part1.tap", 3);
  EXPECT_EQ(probe.items,
            (Lines{"&View", "&Delete", "-", "(Compare)", "(Re-Process)", "(Re-Process All)", "-", "&Explorer"}));
  // The last field is 1 for the right button, where a left click gives 0.
  EXPECT_EQ(recorder_->seen.back(), "5 " + Path("part1.tap") + "|" + Path("m.qvopt") + "|1");

  ASSERT_EQ(Call(u"DbgSelectItem", {Text("part2.cut")}), qvcom::S_OK);
  PopupProbe menuKey;
  menuKey.tree = view_;
  // Choosing "&Unload" from the menu fires its event once the menu closed.
  menuKey.act = [](GtkMenu* menu) {
    std::int32_t id = 0;
    qvctl::ActivateMenuItemByVisibleText(GTK_MENU_SHELL(menu), u"Unload", &id);
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
  };
  ProbeNextPopup(menuKey);
  ASSERT_TRUE(host_->Focus());
  // Drops the events of the selection made above, so that the wait below cannot end on one of
  // them.
  recorder_->seen.clear();
  qvtest::gui::PressKey(GDK_KEY_Menu);
  // The items are read while the menu is open, but the event comes after it has closed, so waiting
  // for the items alone would end too early.
  ASSERT_TRUE(qvtest::gui::WaitUntil([&] { return !menuKey.items.empty() && !recorder_->seen.empty(); }));
  EXPECT_EQ(menuKey.items,
            (Lines{"(&Process)", "(Process as debug)", "Save as CXM", "-", "&Unload", "-", "&Explorer"}));
  EXPECT_EQ(recorder_->seen, (Lines{"4 " + Path("part2.cut")}));
}

TEST_F(ProjectViewGui, CopyPathPutsTheFilesPathOnTheClipboard) {
  PopupProbe probe;
  probe.tree = view_;
  probe.act = ChooseInSubmenu(u"Copy path");
  ProbeNextPopup(probe);
  Click(view_, "part1.cut", 3);
  // GTK runs the main loop until the text arrives. It returns null if there is none, otherwise a
  // copy that the caller frees.
  gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), Path("part1.cut"));
  g_free(text);
  EXPECT_EQ(recorder_->seen.back(), "14 ");
}

TEST_F(ProjectViewGui, PropertiesShowsTheFilesRowsWithACloseButton) {
  PopupProbe probe;
  probe.tree = view_;
  probe.act = ChooseInSubmenu(u"Properties");
  ProbeNextPopup(probe);
  // The dialog runs in a loop of its own: read and closed from there.
  struct Seen {
    std::string title, button;
  } seen;
  // The timer is started before the click, since the dialog's own loop holds up the code after it.
  // It tries again every 50 ms until the dialog is on screen, then runs once and removes itself.
  g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        GtkDialog* dialog = qvgtk::FindDialogByTitle("Properties");
        if (!dialog || !gtk_widget_get_mapped(GTK_WIDGET(dialog))) return G_SOURCE_CONTINUE;
        auto* seen = static_cast<Seen*>(data);
        seen->title = gtk_window_get_title(GTK_WINDOW(dialog));
        // Without a button for this response GTK returns null; the label then stays empty and the
        // check at the end fails.
        if (GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_CLOSE))
          seen->button = gtk_button_get_label(GTK_BUTTON(button));
        // The title and label are copied before this, as the response ends the dialog's loop and
        // the dialog may then be gone.
        gtk_dialog_response(dialog, GTK_RESPONSE_CLOSE);
        return G_SOURCE_REMOVE;
      },
      &seen);
  Click(view_, "part1.cut", 3);
  // A title that is no longer empty shows that the callback has found and read the dialog.
  ASSERT_TRUE(qvtest::gui::WaitUntil([&] { return !seen.title.empty(); }, 5000));
  EXPECT_EQ(seen.title, "Properties");
  EXPECT_EQ(seen.button, "Close");
}

TEST(MTDTreeGui, ShowsTheRootAloneAndThenTheLinkedMachinesChains) {
  ASSERT_TRUE(qvtest::LoadComponent(QV_PROJECTVIEW_LIBRARY));
  // The second library supplies the transformer whose machine the tree displays.
  ASSERT_TRUE(qvtest::LoadComponent(QV_KINEMATICS_LIBRARY));
  qvcom::ComPtr<qvcom::IDispatch> tree, transformer;
  ASSERT_EQ(qvcom::CreateInstance(u"qvlProjectView.qvlMTDTree", qvcom::IDispatch::iid, tree.PutVoid()), qvcom::S_OK);
  ControlWindow host(tree.As<qvcom::IWindowedControl>().Get(), {0, 0, 200, 240});
  ASSERT_TRUE(host.Active());
  GtkTreeView* view = TreeIn(host.Widget());
  // Without this a selected root would be listed with a [sel] mark and not match the bare label.
  gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(view));
  EXPECT_EQ(Rows(view), (Lines{"MTD Root"}));
  ASSERT_EQ(qvcom::CreateInstance(u"qvlMultiaxis.mxsTrsLink2", qvcom::IDispatch::iid, transformer.PutVoid()),
            qvcom::S_OK);
  ASSERT_EQ(
      qvcom::CallMethod(
          transformer.Get(), u"LoadMTDFile",
          {Variant(qvcom::Bstr(utlBstring::FromUtf8(QV_SOURCE_DIR "/kinematics/testdata/mtd/table_table_ac.mtd")))}),
      qvcom::S_OK);
  // The machine file is loaded before the link, so the tree has its chains to show.
  ASSERT_EQ(qvcom::CallMethod(tree.Get(), u"LinkMultiaxisTransformer", {Variant(transformer.Get())}), qvcom::S_OK);
  qvtest::gui::Settle();
  // Each part hangs below the one that carries it, one level deeper: A, C, TABLE on one branch and
  // X, Y, Z, PIVOT, GAUGE_FACE on the other. STATIC_BITS stands directly under the root with
  // nothing below it.
  EXPECT_EQ(Rows(view), (Lines{"MTD Root", "  STATIC_BITS", "  A", "    C", "      TABLE", "  X", "    Y", "      Z",
                               "        PIVOT", "          GAUGE_FACE"}));
}

}  // namespace
