// The outline's view in a plain window of the harness, filled from an
// option file by the page's stand-in script in the script layer: what the
// user sees, and what the hooks, clicks, keys and a drag do, read back
// from the widget.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/object/connection.h"
#include "compat/script/script_engine.h"
#include "compat/testing/component_library.h"
#include "compat/testing/gui/gui_harness.h"
#include "compat/testing/temp_folder.h"
#include "compat/xml/document.h"
#include "compat/xml/document_object.h"
#include "controls/common/testing/EventRecorder.h"
#include "controls/common/testing/TreeViewProbe.h"
#include "controls/settingsoutline/qvlSettingsOutlineClasses.h"

namespace {

using qvcom::HRESULT;
using qvcom::Variant;
using qvtest::gui::ControlWindow;
using Lines = std::vector<std::string>;
namespace gui = qvtest::gui;

// Gathers the script engine's error descriptions as UTF-8. Fill expects the list to be empty, so a
// failure prints the script's own messages.
class Site final : public qvscript::ScriptSite {
 public:
  void OnScriptError(const qvscript::ScriptError& error) override {
    errors.push_back(utlBstring(error.description).ToUtf8());
  }
  Lines errors;
};

// A file that cannot be opened gives an empty string, not an error. Fill checks for that before it
// runs the script, so a wrong stage folder shows up there.
std::u16string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return utlBstring::FromUtf8(text.str());
}

// The outline's store: label, picture and colour.
const gui::TreeColumns kColumns{1, 2, -1, 3};

// The test framework makes a new fixture for each test, so the tests share no outline, window or
// recorded events.
class OutlineGui : public ::testing::Test {
 protected:
  // The order matters. The event sink is connected before the control gets its window, and
  // LinkLocale comes last because it builds the skeleton rows and records the English menu texts.
  // Without it DbgCallMenuCommand would match no command. An ASSERT that fails here keeps the test
  // body from running.
  void SetUp() override {
    ASSERT_TRUE(qvtest::LoadComponent(QV_SETTINGSOUTLINE_LIBRARY));
    ASSERT_EQ(qvcom::CreateInstance(u"QvlSettingsOutline.optTreeControl", qvcom::IDispatch::iid, outline_.PutVoid()),
              qvcom::S_OK);
    std::uint32_t cookie = 0;
    ASSERT_EQ(qvcom::ConnectSink(outline_.Get(), kOptTreeControlEventsIid, events_.Get(), &cookie), qvcom::S_OK);
    host_ = std::make_unique<ControlWindow>(outline_.As<qvcom::IWindowedControl>().Get(),
                                            qvcom::ControlRect{0, 0, 320, 560}, 340, 580);
    ASSERT_TRUE(host_->Active());
    tree_ = GTK_TREE_VIEW(gui::FindDescendant(host_->Widget(), GTK_TYPE_TREE_VIEW));
    ASSERT_NE(tree_, nullptr);
    ASSERT_EQ(Call(u"LinkLocale", {Variant(), Variant(std::int32_t{0})}), qvcom::S_OK);
  }

  // Goes through the dispatch interface by name, as a script does, so the tests cover the
  // control's published methods and not the model's C++ ones.
  HRESULT Call(std::u16string_view name, std::vector<Variant> args = {}) {
    return qvcom::CallMethod(outline_.Get(), name, std::move(args));
  }
  static Variant Text(const std::string& utf8) { return Variant(qvcom::Bstr(utlBstring::FromUtf8(utf8))); }
  // The page's script fills the outline from the option file.
  void Fill(const std::string& optionFile) {
    qvxml::Document document;
    ASSERT_TRUE(document.LoadFile(utlBstring::FromUtf8(optionFile)));
    // Declared before the engine, so it is destroyed after it and the engine's pointer to it stays
    // valid throughout.
    Site site;
    auto engine = qvscript::ScriptEngine::Create(u"JScript", &site);
    ASSERT_TRUE(engine);
    auto object = qvcom::QueryAs<qvcom::IDispatch>(qvxml::MakeDocumentObject(document).Get());
    ASSERT_EQ(engine->AddNamedItem(u"optfile", qvscript::kItemIsVisible, object.Get()), qvcom::S_OK);
    ASSERT_EQ(engine->AddNamedItem(u"outline", qvscript::kItemIsVisible, outline_.Get()), qvcom::S_OK);
    const std::u16string script = ReadText(QV_STAGE_DIR "/file/browser/scripts/optfileOutline.js");
    ASSERT_FALSE(script.empty());
    // The call is appended to the script text, so one parse both defines the functions and fills
    // the outline. The two names it passes are the items added above.
    EXPECT_EQ(engine->ParseScriptText(script + u"\nfill_outline(optfile, outline);"), qvcom::S_OK);
    EXPECT_EQ(site.errors, Lines{});
    engine->Close();
    // Comes before any rows are read, so that the widget has caught up with the model.
    gui::Settle();
  }
  // The labels under a row (found by its label and, for a label twice in
  // the tree, its parent's), with their marks.
  Lines Under(const std::string& label, const std::string& parent = "") {
    // Rows come in display order with two spaces of indent per level: the root at 0, "Commands" at
    // 2, "Moves" at 4 and "BR" at 6.
    const Lines rows = gui::Rows(tree_, kColumns, true);
    Lines out;
    // npos means the wanted row has not been met yet. Afterwards it holds that row's indent.
    std::size_t depth = std::string::npos;
    std::string lastParent;
    for (const std::string& row : rows) {
      const std::size_t indent = row.find_first_not_of(' ');
      const std::string text = row.substr(indent);
      if (depth != std::string::npos) {
        // The first row that is no deeper ends the subtree. For "Commands" at indent 2, rows at 4
        // are taken, rows at 6 are passed over, and the next row at 2 stops the loop. An unknown
        // label gives an empty list, just like a row without children.
        if (indent <= depth) break;
        if (indent == depth + 2) out.push_back(text);
        continue;
      }
      // The marks are cut off for the comparison but stay in the result: "RM [#969696] [pic]" is
      // compared as "RM" and returned whole.
      const std::string name = text.substr(0, text.find(" ["));
      if (name == label && (parent.empty() || parent == lastParent)) depth = indent;
      // Only rows at indent 2 are remembered, so `parent` has to name a row directly below the
      // root. For "General" under "Parameters", the first "General" is met while this still holds
      // "Commands" and is passed over; the second one matches.
      if (indent == 2 || parent.empty()) lastParent = indent == 2 ? name : lastParent;
    }
    return out;
  }
  // The picture a row shows (the first row with the label).
  GdkPixbuf* Picture(const std::string& label) {
    GtkTreePath* path = gui::PathOfLabel(tree_, label);
    GtkTreeIter iter;
    GdkPixbuf* picture = nullptr;
    if (path && gtk_tree_model_get_iter(gtk_tree_view_get_model(tree_), &iter, path))
      gtk_tree_model_get(gtk_tree_view_get_model(tree_), &iter, kColumns.picture, &picture, -1);
    if (path) gtk_tree_path_free(path);
    // gtk_tree_model_get hands out a reference of its own for an object column, which has to be
    // given back here.
    if (picture) g_object_unref(picture);  // the view keeps it
    return picture;
  }
  // GTK edits a text cell in an entry that takes the window's focus, so a focused entry means that
  // a label edit is open. The result is its text, or an empty string when no edit is open.
  std::string Editing() {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(host_->Window()));
    return focus && GTK_IS_ENTRY(focus) ? gtk_entry_get_text(GTK_ENTRY(focus)) : "";
  }

  qvcom::ComPtr<qvcom::IDispatch> outline_;
  qvcom::ComPtr<qvtest::EventRecorder> events_ = qvcom::MakeObject<qvtest::EventRecorder>();
  // Declared after outline_ and events_, so it is destroyed first: the window goes while the
  // control and its sink still exist.
  std::unique_ptr<ControlWindow> host_;
  // Borrowed from the widget tree under host_; the fixture does not release it.
  GtkTreeView* tree_ = nullptr;
};

TEST_F(OutlineGui, TheExampleOptionFileFillsTheOutline) {
  Fill(QV_SOURCE_DIR "/examples/mill3axis.qvopt");
  const Lines rows = gui::Rows(tree_, kColumns);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], "NEW option file [sel] [pic]");  // open: Collapse was cleared
  EXPECT_EQ(rows[1], "  Settings [pic]");
  // The lists are compared in order and hold direct children only, so a changed sort order fails
  // as much as a missing row does.
  EXPECT_EQ(Under("Commands"), (Lines{"PS [pic]", "Moves [pic]", "Tool Control [pic]", "Circle Processing [pic]",
                                      "Drilling Cycles [pic]", "Multi-Axis Modes [pic]", "Probing Cycles [pic]",
                                      "General [pic]", "PE [pic]", "User Commands [pic]"}));
  EXPECT_EQ(Under("Moves"), (Lines{"BR [pic]", "RM [pic]", "LM [pic]"}));
  EXPECT_EQ(Under("Tool Control"), (Lines{"LT [pic]", "LF [pic]", "ON [pic]", "OF [pic]", "CO [pic]", "CR [pic]"}));
  EXPECT_EQ(Under("Circle Processing"), (Lines{"KC [pic]", "JC [pic]", "IC [pic]"}));
  EXPECT_EQ(
      Under("Drilling Cycles"),
      (Lines{"CS [pic]", "CD [pic]", "CE [pic]", "CB [pic]", "CT [pic]", "CA [pic]", "BA [pic]", "BB [pic]", "BC [pic]",
             "BD [pic]", "BE [pic]", "SG [pic]", "CH [pic]", "CG [pic]", "SA [pic]", "SC [pic]", "SD [pic]", "SF [pic]",
             "SH [pic]", "SI [pic]", "SJ [pic]", "SK [pic]", "SL [pic]", "CY [pic]", "EY [pic]"}));
  // "General" stands under both "Commands" and "Parameters", hence the second argument here and
  // below.
  EXPECT_EQ(Under("General", "Commands"),
            (Lines{"PP [pic]", "TP [pic]", "CC [pic]", "FC [pic]", "QB [pic]", "QP [pic]", "QF [pic]", "QS [pic]",
                   "QC [pic]", "FR [pic]", "QR [pic]", "QD [pic]", "QL [pic]", "QZ [pic]", "QT [pic]"}));
  EXPECT_EQ(
      Under("General", "Parameters"),
      (Lines{"CF [pic]", "CO [pic]", "CP [pic]", "CU [pic]", "DT [pic]", "DW [pic]", "F [pic]",  "FC [pic]", "I [pic]",
             "J [pic]",  "K [pic]",  "MM [pic]", "MN [pic]", "N [pic]",  "PD [pic]", "PL [pic]", "PP [pic]", "S [pic]",
             "SE [pic]", "TN [pic]", "TP [pic]", "TS [pic]", "UE [pic]", "X [pic]",  "Y [pic]",  "Z [pic]"}));
  EXPECT_EQ(Under("User Parameters"),
            (Lines{"Approach distance [pic]", "Clearance height [pic]", "Cutter compensation register [pic]",
                   "Height before a higher hole [pic]", "Program number [pic]", "Tapping cycle [pic]",
                   "Tool length offset register [pic]"}));
  EXPECT_EQ(Under("Formats"), (Lines{"Default format [pic]", "Format 1 [pic]", "Format 2 [pic]", "Format 3 [pic]",
                                     "Format 4 [pic]", "Format 5 [pic]", "Format 6 [pic]", "Format 7 [pic]"}));
  EXPECT_EQ(Under("Structures"), (Lines{"arc [pic]", "arc-xz [pic]", "arc-yz [pic]", "cycle-heights [pic]",
                                        "first-move [pic]", "rapid [pic]", "tool-change [pic]", "xyz [pic]"}));
  EXPECT_EQ(Under("Tables"), (Lines{"Tool list [pic]"}));
  EXPECT_EQ(Under("Script Functions"), (Lines{"AsciiText [pic]",
                                              "CommentLines [pic]",
                                              "CommentText [pic]",
                                              "CoolantGiven [pic]",
                                              "CutterCompensation [pic]",
                                              "CycleBA [pic]",
                                              "CycleBB [pic]",
                                              "CycleBC [pic]",
                                              "CycleBD [pic]",
                                              "CycleBE [pic]",
                                              "CycleCA [pic]",
                                              "CycleCS [pic]",
                                              "CycleCT [pic]",
                                              "CycleEnd [pic]",
                                              "CycleHole [pic]",
                                              "CycleSG [pic]",
                                              "CycleStart [pic]",
                                              "FirstMove [pic]",
                                              "ForgetCycleSettings [pic]",
                                              "FromPosition [pic]",
                                              "HoleTop [pic]",
                                              "OperatorText [pic]",
                                              "PeckCycleCB [pic]",
                                              "PeckCycleCD [pic]",
                                              "PeckCycleCE [pic]",
                                              "PeckCycleStart [pic]",
                                              "ProgramStart [pic]",
                                              "RestateAfterToolChange [pic]",
                                              "SetHoleHeights [pic]",
                                              "SpindleGiven [pic]",
                                              "ToolChange [pic]",
                                              "ToolpathStart [pic]",
                                              "WayOntoCycle [pic]"}));
  // Text parameters show the text picture, numeric ones the number picture.
  EXPECT_EQ(Picture("TS"), Picture("MN"));
  EXPECT_NE(Picture("TS"), Picture("X"));
  EXPECT_EQ(Picture("X"), Picture("Y"));
}

TEST_F(OutlineGui, AnOptionFileOfOurOwnShowsStatesUserNodesAxesAndFunctions) {
  Fill(QV_TEST_DATA_DIR "/small.qvopt");
  // The colour mark is the row's foreground: these blocks are grey, while those without the mark
  // have the normal text colour.
  EXPECT_EQ(Under("Moves"), (Lines{"RM [#969696] [pic]"}));
  EXPECT_EQ(Under("Circle Processing"), (Lines{"CI [#969696] [pic]"}));
  EXPECT_EQ(Under("General", "Commands"), (Lines{"XX [pic]"}));
  EXPECT_EQ(Under("User Commands"), (Lines{"WASH [pic]"}));
  EXPECT_EQ(Under("Machine Axis"), (Lines{"A [pic]"}));
  EXPECT_EQ(Under("General", "Parameters"), (Lines{"LABEL [pic]", "X [pic]"}));
  EXPECT_EQ(Under("User Parameters"), (Lines{"Clamps [pic]"}));
  EXPECT_EQ(Under("Script Functions"), (Lines{"End [pic]", "Start [pic]"}));
  EXPECT_EQ(Under("Formats"), (Lines{"Default format [pic]"}));
  // Filled again: the variable part is replaced, the Default format back.
  Fill(QV_TEST_DATA_DIR "/small.qvopt");
  EXPECT_EQ(Under("Formats"), (Lines{"Default format [pic]"}));
  EXPECT_EQ(Under("User Commands"), (Lines{"WASH [pic]"}));
  // XX was listed above without a colour. Setting its state to 0 has to turn the existing row grey
  // without another fill.
  ASSERT_EQ(Call(u"SetNodeState", {Text("XX"), Variant(std::int32_t{0}), Variant(std::int32_t{0})}), qvcom::S_OK);
  EXPECT_EQ(Under("General", "Commands"), (Lines{"XX [#969696] [pic]"}));
}

TEST_F(OutlineGui, TheHooksSelectRenameAndSortOnTheWidget) {
  Fill(QV_SOURCE_DIR "/examples/mill3axis.qvopt");
  // Filling the outline may fire events of its own; they are dropped so that the exact lists below
  // start from nothing.
  events_->seen.clear();
  ASSERT_EQ(Call(u"DbgSelectItem", {Text("arc")}), qvcom::S_OK);
  // A recorded event is its id, a space and its arguments joined by "|". This is OnNodeSelected
  // with the code "arc" and the kind 2. "arc-xz" is no match, because the hook compares whole
  // labels.
  EXPECT_EQ(events_->seen, (Lines{"1 arc|2"}));
  EXPECT_EQ(Under("Structures")[0], "arc [sel] [pic]");
  // The page answers the name check by renaming the node; the label is
  // still the old one when it is asked.
  bool unchangedWhenAsked = false;
  // Runs inside the control's call, while OnNeedCheckNodeName is being fired, so the rename
  // happens before DbgTypeText returns.
  events_->onEvent = [&](qvcom::DISPID id) {
    if (id != 20) return;
    unchangedWhenAsked = Under("Structures")[0] == "arc [sel] [pic]";
    Call(u"RenameNode", {Text("arc"), Text("zeta"), Variant(std::int32_t{2})});
  };
  ASSERT_EQ(Call(u"DbgCallMenuCommand", {Text("Rename")}), qvcom::S_OK);
  // Rename does not change the label by itself; it opens the editor holding the old one.
  EXPECT_EQ(Editing(), "arc");
  ASSERT_EQ(Call(u"DbgTypeText", {Text("zeta")}), qvcom::S_OK);
  // The name check carries the code, the kind, the old label and the typed one. RenameNode adds no
  // event here.
  EXPECT_EQ(events_->seen, (Lines{"1 arc|2", "22 32792|Rename", "20 arc|2|arc|zeta"}));
  EXPECT_TRUE(unchangedWhenAsked);
  EXPECT_EQ(Editing(), "");
  // The sort is started after the name check and runs later, so the new place has to be waited
  // for. "zeta" moves from the first row to the last, behind "xyz", and stays selected.
  EXPECT_TRUE(gui::WaitUntil([&] { return Under("Structures").back() == "zeta [sel] [pic]"; }, 3000))
      << Under("Structures").back();
}

TEST_F(OutlineGui, ARightClickOnTablesOffersAddTable) {
  Fill(QV_SOURCE_DIR "/examples/mill3axis.qvopt");
  gui::PopupProbe probe;
  probe.tree = tree_;
  // Runs while the menu is open. The item is activated first and the menu closed afterwards, which
  // lets the control's popup call return with the choice.
  probe.act = [](GtkMenu* menu) {
    std::int32_t id = 0;
    qvctl::ActivateMenuItemByVisibleText(GTK_MENU_SHELL(menu), u"Add Table...", &id);
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
  };
  // Has to be set before the click, since the popup is run from within the handling of that click.
  gui::ProbeNextPopup(probe);
  events_->seen.clear();
  gui::Click(tree_, "Tables", 3);
  EXPECT_EQ(probe.items, (Lines{"Add Table..."}));
  // The right click first selects Tables (code 7, kind 3). The choice then fires OnMenuCommand
  // with the id and the shown text, followed by OnAddTable, which has no arguments.
  EXPECT_EQ(events_->seen, (Lines{"1 7|3", "22 257|Add Table...", "24"}));
}

TEST_F(OutlineGui, F2OnAUserNodeOpensTheEditorAndEscapeEndsIt) {
  Fill(QV_TEST_DATA_DIR "/small.qvopt");
  ASSERT_EQ(Call(u"DbgSelectItem", {Text("RM")}), qvcom::S_OK);
  // Simulated keys go to the focused widget, so the control needs the focus before F2 is pressed.
  ASSERT_TRUE(host_->Focus());
  gui::PressKey(GDK_KEY_F2);
  // No editor is expected, so there is nothing to wait for; pending work is run off before the
  // check. For WASH below, the editor's appearance is waited for instead.
  gui::Settle();
  EXPECT_EQ(Editing(), "");  // a standard node keeps its label
  ASSERT_EQ(Call(u"DbgSelectItem", {Text("WASH")}), qvcom::S_OK);
  gui::PressKey(GDK_KEY_F2);
  ASSERT_TRUE(gui::WaitUntil([&] { return Editing() == "WASH"; }));
  events_->seen.clear();
  gui::PressKey(GDK_KEY_Escape);
  ASSERT_TRUE(gui::WaitUntil([&] { return Editing().empty(); }));
  // An edit that ends without a text fires no name check, so the page hears nothing of an Escape.
  EXPECT_EQ(events_->seen, Lines{});
}

TEST_F(OutlineGui, ADraggedBlockReportsItsMovesAndItsDrop) {
  Fill(QV_SOURCE_DIR "/examples/mill3axis.qvopt");
  // BeginDrag refuses to start while this property is off.
  ASSERT_EQ(qvcom::PutProperty(outline_.Get(), u"enable_dragging", Variant(std::int32_t{1})), qvcom::S_OK);
  GtkTreePath* path = gui::PathOfLabel(tree_, "BR");
  ASSERT_NE(path, nullptr);
  // BR lies two levels below the first-level rows' parent, and its row needs to be open to view
  // before it has a place to press on.
  gtk_tree_view_expand_to_path(tree_, path);
  gui::Settle();
  const GdkPoint at = gui::PointOnRow(tree_, path);
  gtk_tree_path_free(path);
  events_->seen.clear();
  gui::SendPointerEvent(tree_, GDK_BUTTON_PRESS, at.x, at.y, 1, 0);
  // The first move is far enough from the press to start the drag. It yields "15 1" but no
  // position; the second move is the one reported as "16".
  gui::SendPointerEvent(tree_, GDK_MOTION_NOTIFY, at.x + 20, at.y + 30, 0, GDK_BUTTON1_MASK);
  gui::SendPointerEvent(tree_, GDK_MOTION_NOTIFY, at.x + 25, at.y + 40, 0, GDK_BUTTON1_MASK);
  gui::SendPointerEvent(tree_, GDK_BUTTON_RELEASE, at.x + 25, at.y + 40, 1, GDK_BUTTON1_MASK);
  gint x = 0, y = 0;
  // The pointer events are given in the tree's bin window coordinates, while OnDragging reports
  // widget coordinates, so the expected values are converted.
  gtk_tree_view_convert_bin_window_to_widget_coords(tree_, at.x + 25, at.y + 40, &x, &y);
  // Stops the test on a different count, since the checks below index five entries.
  ASSERT_EQ(events_->seen.size(), 5u) << ::testing::PrintToString(events_->seen);
  EXPECT_EQ(events_->seen[0], "1 BR|0");
  EXPECT_EQ(events_->seen[1], "15 1");
  EXPECT_EQ(events_->seen[2], "16 " + std::to_string(x) + "|" + std::to_string(y));
  // The drop names the dragged node by code and kind, not the row under the pointer. "15 0" then
  // tells the page that dragging is over.
  EXPECT_EQ(events_->seen[3], "17 BR|0");
  EXPECT_EQ(events_->seen[4], "15 0");
}

}  // namespace
