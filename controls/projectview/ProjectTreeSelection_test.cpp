// The project tree's selection, keys, mouse, popups, commands and hooks, on
// the model: what the user does and which events the page receives.
#include "controls/projectview/testing/ProjectTreeFixture.h"
#include "engine/foundation/util/utlReportedError.h"

namespace {

using Lines = std::vector<std::string>;
using qvtest::ProjectTreeFixture;

// Expected events are written as the event id, a space and the arguments joined by "|". "5 ..." is
// an NC file being selected and "15 ..." reports the new current item with its kind, name, label
// and 1.
class ProjectTreeSelection : public ProjectTreeFixture {
 protected:
  // A hook's error as the reporting base files it: without a locale
  // manager the format stands as it is, placeholder included.
  static std::u16string Error(std::u16string_view text) { return u"Error!\n" + std::u16string(text); }
  std::string Name(const std::string& file) { return Path(file); }
  // The popup's items as "text" or "(text)" when grayed; separators "-".
  Lines Popup(int popup) const {
    Lines lines;
    for (const auto& item : model.PopupItems(popup))
      lines.push_back(item.separator   ? "-"
                      : item.sensitive ? utlBstring(item.text).ToUtf8()
                                       : "(" + utlBstring(item.text).ToUtf8() + ")");
    return lines;
  }
  // Records the popups the model asks a view to show.
  struct RecordingView final : ProjectTreeView {
    // The change notifications are ignored here; the tests read the tree's state from the model
    // itself through Dump().
    void ItemInserted(ProjectItemHandle) override {}
    void ItemRemoving(ProjectItemHandle) override {}
    void ItemChanged(ProjectItemHandle) override {}
    void ItemStateChanged(ProjectItemHandle) override {}
    void ChildrenReordered(ProjectItemHandle) override {}
    std::int32_t RunPopup(std::span<const qvctl::MenuItemSpec> items, std::int32_t submenuItem,
                          const std::vector<ExplorerMenuEntry>& submenu, const PopupPlace&) override {
      // Only sizes are kept, because the spans need not outlive the call. The answer stays 0 in
      // these tests, and the right-click test expects no command event to follow it.
      shown.push_back(items.size());
      submenuAt = submenuItem;
      submenuSize = submenu.size();
      return answer;
    }
    std::vector<std::size_t> shown;
    std::int32_t submenuAt = 0;
    std::size_t submenuSize = 0;
    std::int32_t answer = 0;
  };
};

// The third click hits the caret item, where SelectItem returns at once. The CLDATA file has no
// option file to report, so it gives event 15 alone, while each NC file gives 5 and then 15.
TEST_F(ProjectTreeSelection, PlainClickOnAnNcFileFiresSelectTapThenOnSelectNode) {
  Session();
  model.LeftButtonDown(Item(u"part1b.tap"), {});
  model.LeftButtonDown(Item(u"part1.tap"), {});
  model.LeftButtonDown(Item(u"part1.tap"), {});  // already current: nothing
  model.LeftButtonDown(Item(u"part1.cut"), {});
  const std::string opt = Name("m.qvopt");
  EXPECT_EQ(events, (Lines{"5 " + Name("part1b.tap") + "|" + opt + "|0", "15 7|" + Name("part1b.tap") + "|part1b.tap|1",
                           "5 " + Name("part1.tap") + "|" + opt + "|0", "15 6|" + Name("part1.tap") + "|part1.tap|1",
                           "15 5|" + Name("part1.cut") + "|part1.cut|1"}));
}

TEST_F(ProjectTreeSelection, RightClickOnTheCurrentNcFileFiresOnlySelectTapAndOpensTheTapPopup) {
  Session();
  RecordingView view;
  // Session() leaves part2.tap current, since AddItem selects what it adds. The right click
  // therefore changes no selection, and the one event comes from RightButtonDown itself, with 1 as
  // its last argument.
  model.SetView(&view);
  model.RightButtonDown(Item(u"part2.tap"), {}, {true});
  EXPECT_EQ(events, (Lines{"5 " + Name("part2.tap") + "|" + Name("m.qvopt") + "|1"}));
  // One popup of eight entries, separators counted; the popup test further down spells out the
  // same eight.
  EXPECT_EQ(view.shown, (std::vector<std::size_t>{8}));
  EXPECT_EQ(view.submenuAt, kCmdTapExplorer);
  EXPECT_GE(view.submenuSize, 4u);  // folder, copy path, a separator and properties at least
  EXPECT_EQ(model.LastPreparedPopup(), kTapFilePopup);
  // The view is a local that dies before the fixture's model, so the model must let go of it
  // first.
  model.SetView(nullptr);
}

// part1.cut is open, so Down leads to its first child, part1.tap. The two kinds differ, and that
// blocks both Delete and the popup until a plain move resets the selection.
TEST_F(ProjectTreeSelection, ShiftDownHighlightsBothAndPlainDownClearsEverything) {
  Session();
  model.SelectItem(Item(u"part1.cut"));
  model.KeyDown(kDownKey, {.shift = true});
  EXPECT_TRUE(model.MultiSelection());
  EXPECT_EQ(Dump()[3], "    part1.cut 224 sel hi open");  // highlighted rows show selected
  EXPECT_EQ(Dump()[4], "      part1.tap 219 sel caret hi");
  EXPECT_FALSE(model.Homogeneous());  // a CLDATA file with an NC file
  events.clear();
  model.KeyDown(kDeleteKey);  // mixed kinds: nothing
  model.ContextMenu(false, {});
  EXPECT_TRUE(events.empty());
  // The plain Down starts from part1.tap, the caret left by the Shift move, and so lands on
  // part1b.tap in row 5.
  model.KeyDown(kDownKey);
  EXPECT_FALSE(model.MultiSelection());
  for (const std::string& line : Dump()) EXPECT_EQ(line.find(" hi"), std::string::npos) << line;
  EXPECT_EQ(Dump()[5], "      part1b.tap 221 sel caret");
}

TEST_F(ProjectTreeSelection, NcFilesOfBothFormsStayHomogeneousInEitherOrder) {
  Session();
  // The new file sorts behind part1b.tap and gives the third item of the 6, 7, 6 sequence.
  model.AddItem(File("part1.cut"), File("part1c.tap"), 6, File("m.qvopt"));
  // Visible order 6, 7, 6: each pair meets both orders of the kinds.
  for (auto [from, to] : {std::pair{u"part1.tap", u"part1b.tap"}, {u"part1b.tap", u"part1c.tap"}}) {
    // The first round ends with the caret on part1b.tap, which is where the second one starts.
    // Without this detour, selecting it would do nothing and the old highlights would remain.
    model.SelectItem(Item(u"part2.cut"));
    model.SelectItem(Item(from));
    model.SelectItem(Item(to), {.shift = true});
    EXPECT_TRUE(model.MultiSelection());
    EXPECT_TRUE(model.Homogeneous());
  }
}

// Moving by Ctrl and Down marks the item being left and opens the one reached, which is why
// part1b.tap shows "open" although it has no children.
TEST_F(ProjectTreeSelection, CtrlKeyMovesTheCaretWithoutMarkingAndSpaceMarks) {
  Session();
  model.SelectItem(Item(u"part1.tap"));
  model.KeyDown(kDownKey, {.ctrl = true});
  // The old item is highlighted; the new one is current but not shown selected.
  EXPECT_EQ(Dump()[4], "      part1.tap 219 sel hi");
  EXPECT_EQ(Dump()[5], "      part1b.tap 221 caret open");
  // Space toggles the highlight of the caret item; the highlight alone is enough to make it show
  // as selected.
  model.KeyDown(kSpaceKey);
  EXPECT_EQ(Dump()[5], "      part1b.tap 221 sel caret hi open");
  EXPECT_EQ(model.JoinedSelection(), File("part1.tap") + u"<!!!>" + File("part1b.tap"));
  // Ctrl with the mouse marks both at once.
  model.LeftButtonDown(Item(u"part2.tap"), {.ctrl = true});
  // part1b.tap was already marked, so the click adds part2.tap to the two. The names follow the
  // shown order.
  EXPECT_EQ(model.JoinedSelection(), File("part1.tap") + u"<!!!>" + File("part1b.tap") + u"<!!!>" + File("part2.tap"));
}

TEST_F(ProjectTreeSelection, ReProcessOfTwoNcFilesJoinsInputsOptionsAndOutputs) {
  Session();
  // Even the value 0 records an option file as loaded, which the command test for processing
  // relies on as well.
  model.SetOptModified(0);
  model.UpdateItem(File("part1.tap"), 1);
  model.SelectItem(Item(u"part1.tap"));
  model.SelectItem(Item(u"part2.tap"), {.shift = true});
  events.clear();
  model.RunCommand(kCmdReprocess);
  const std::string j = "<!!!>";
  // The three arguments are parallel lists: entry n of the inputs, the option files and the
  // outputs belong together. The shared option file is therefore repeated instead of being named
  // once.
  EXPECT_EQ(events, (Lines{"7 " + Name("part1.cut") + j + Name("part2.cut") + "|" + Name("m.qvopt") + j +
                           Name("m.qvopt") + "|" + Name("part1.tap") + j + Name("part2.tap")}));
  // Single selection: the current file and its CLDATA file.
  model.SelectItem(Item(u"part1b.tap"));
  events.clear();
  model.RunCommand(kCmdReprocess);
  EXPECT_EQ(events, (Lines{"7 " + Name("part1.cut") + "|" + Name("m.qvopt") + "|" + Name("part1b.tap")}));
}

TEST_F(ProjectTreeSelection, TheCutPopupGraysSaveAsCxmOnlyForALowerCaseEnding) {
  Link();
  // The ending is compared with its case: "job.cxm" grays the entry, while "JOB.CXM" leaves it
  // usable just like "job.cut".
  for (auto [file, grayed] : {std::pair{"job.cxm", true}, {"JOB.CXM", false}, {"job.cut", false}}) {
    model.AddItem(u"", File(file), 5, u"");
    // AddItem has made the new file current, so the popup is prepared for it. No view is set, yet
    // the entries can be read from the model.
    model.ContextMenu(false, {});
    const Lines popup = Popup(kCutFilePopup);
    EXPECT_EQ(popup[2], grayed ? "(Save as CXM)" : "Save as CXM") << file;
    EXPECT_EQ(popup[6], "(&Explorer)");
  }
}

// The rows change one condition after another. Re-Process follows the outdated mark and Re-Process
// All its own switch. Compare needs its switch and also the kind of part1b.tap: with -1 it stays
// gray for part1.tap in the second row and is usable in the third.
TEST_F(ProjectTreeSelection, TheTapPopupsEnablingFollowsMarksFlagsAndKind) {
  Session();
  struct Case {
    const char* file;
    bool outdated;
    std::int32_t reprocessAll, compare;
    Lines popup;
  };
  const Case cases[] = {
      {"part1.tap",
       false,
       0,
       0,
       {"&View", "&Delete", "-", "(Compare)", "(Re-Process)", "(Re-Process All)", "-", "(&Explorer)"}},
      {"part1.tap",
       true,
       1,
       -1,
       {"&View", "&Delete", "-", "(Compare)", "Re-Process", "Re-Process All", "-", "(&Explorer)"}},
      {"part1b.tap",
       false,
       0,
       -1,
       {"&View", "&Delete", "-", "Compare", "(Re-Process)", "(Re-Process All)", "-", "(&Explorer)"}},
  };
  for (const Case& c : cases) {
    model.UpdateItem(File(c.file, false), c.outdated);
    model.SetReProcessAllEnabled(c.reprocessAll);
    model.SetCompareEnabled(c.compare);
    // In the second row the caret is on part1.tap already, so this call does nothing there. The
    // changed graying has to come from ContextMenu preparing the entries afresh.
    model.SelectItem(Item(utlBstring::FromUtf8(c.file)));
    model.ContextMenu(false, {});
    EXPECT_EQ(Popup(kTapFilePopup), c.popup) << c.file;
  }
  // In a multi-selection "&View" is grayed; without an option file the
  // processing entries are too.
  model.SelectItem(Item(u"part1.tap"));
  model.SelectItem(Item(u"part2.tap"), {.shift = true});
  model.ContextMenu(false, {});
  EXPECT_EQ(Popup(kTapFilePopup),
            (Lines{"(&View)", "&Delete", "-", "(Compare)", "(Re-Process)", "(Re-Process All)", "-", "(&Explorer)"}));
}

TEST_F(ProjectTreeSelection, TheOptPopupGraysItsFileEntriesForAnEmptySlot) {
  Session();
  RecordingView view;
  model.SetView(&view);
  // The slot is found by its label "None"; its record name is empty at this point.
  model.SelectItem(Item(u"None"));
  model.ContextMenu(true, {});
  EXPECT_EQ(Popup(kOptFilePopup), (Lines{"New", "Open...", "-", "(&Save)", "(Save As...)", "-", "(Go to Editor)"}));
  // Setting the path turns the three file entries on without a new selection, because the slot
  // stays the caret and the popup is prepared again.
  model.SetOptionPath(File("m.qvopt"));
  model.ContextMenu(true, {});
  EXPECT_EQ(Popup(kOptFilePopup), (Lines{"New", "Open...", "-", "&Save", "Save As...", "-", "Go to Editor"}));
  model.SetView(nullptr);
}

// Delete and Insert only report events here, so part1.cut and part2.tap are still in the tree for
// the rows that follow.
TEST_F(ProjectTreeSelection, KeyTableRowByRow) {
  Session();
  model.SetOptionPath(File("m.qvopt"));
  struct Case {
    const char* item;
    int key;
    Lines events;
  };
  const Case cases[] = {
      {"part1.tap", kEnterKey, {"1 " + Name("part1.tap")}},
      {"part1b.tap", kEnterKey, {"1 " + Name("part1b.tap")}},
      {"New Session", kEnterKey, {"16"}},
      {"m.qvopt", kEnterKey, {"17"}},
      {"part1.cut", kEnterKey, {}},
      {"CLDATA files", kEnterKey, {}},
      {"CLDATA files", kInsertKey, {"11"}},
      {"part1.cut", kInsertKey, {}},
      {"part1.cut", kDeleteKey, {"4 " + Name("part1.cut")}},
      {"part2.tap", kDeleteKey, {"2 " + Name("part2.tap")}},
      {"New Session", kDeleteKey, {}},
      {"m.qvopt", kDeleteKey, {}},
  };
  for (const Case& c : cases) {
    model.SelectItem(Item(utlBstring::FromUtf8(c.item)));
    // Moving the caret can fire selection events of its own; they are dropped so that only the
    // key's events are compared.
    events.clear();
    model.KeyDown(c.key);
    EXPECT_EQ(events, c.events) << c.item << " " << c.key;
  }
  // Left on an expanded item closes it; on a closed one it goes to the parent.
  model.SelectItem(Item(u"part1.cut"));
  model.KeyDown(kLeftKey);
  EXPECT_EQ(Dump()[3], "    part1.cut 224 sel caret");
  model.KeyDown(kLeftKey);
  EXPECT_EQ(model.Caret(), Item(u"CLDATA files"));
  model.KeyDown(kHomeKey);
  EXPECT_EQ(model.Caret(), Item(u"New Session"));
  model.KeyDown(kUpKey);  // nothing above: stays
  EXPECT_EQ(model.Caret(), Item(u"New Session"));
  // part2.cut is still open, so its child is the last visible item. With it closed, End would stop
  // at part2.cut.
  model.KeyDown(kEndKey);
  EXPECT_EQ(model.Caret(), Item(u"part2.tap"));
  // The first Left above closed part1.cut, so Right has something to open.
  model.SelectItem(Item(u"part1.cut"));
  model.KeyDown(kRightKey);
  EXPECT_EQ(Dump()[3], "    part1.cut 224 sel caret open");
  // Delete on two highlighted NC files names both.
  model.SelectItem(Item(u"part1.tap"));
  model.KeyDown(kDownKey, {.shift = true});
  events.clear();
  model.KeyDown(kDeleteKey);
  EXPECT_EQ(events, (Lines{"2 " + Name("part1.tap") + "<!!!>" + Name("part1b.tap")}));
}

TEST_F(ProjectTreeSelection, CommandTableFiresEachEventWithItsArguments) {
  Session();
  model.SelectItem(Item(u"part1.cut"));
  const std::string cut = Name("part1.cut");
  struct Case {
    std::int32_t id;
    std::string event;
  };
  const Case cases[] = {
      {kCmdSessionProperties, "16"},
      {kCmdClearTree, "6"},
      {kCmdAddCut, "11"},
      {kCmdUnloadAll, "13"},
      {kCmdOpenOpt, "10"},
      {kCmdSaveOpt, "12 " + cut},
      {kCmdProcessDebug, "3 " + cut + "|debug"},
      {kCmdProcess, "3 " + cut + "|normal"},
      {kCmdCompare, "9 " + cut},
      {kCmdReprocessAll, "8"},
      {kCmdUnloadCut, "4 " + cut},
      {kCmdSaveAsCxm, "24"},
      {kCmdGoToEditor, "17"},
      {kCmdSaveAsOpt, "19"},
      {kCmdNewSession, "20"},
      {kCmdOpenSession, "21"},
      {kCmdSaveSession, "22"},
      {kCmdSaveAsSession, "23"},
      {kCmdNewOpt, "18"},
      {10000, "14 "},
      {20000, "14 "},
      {kCmdViewTap, ""},
      {kCmdDeleteTap, ""},
      {kCmdReprocess, ""},
      {20001, ""},
  };
  for (const Case& c : cases) {
    events.clear();
    model.RunCommand(c.id);
    EXPECT_EQ(events, c.event.empty() ? Lines{} : Lines{c.event}) << c.id;
  }
  // The two commands that were silent above now have an NC file to name.
  model.SelectItem(Item(u"part1.tap"));
  for (auto [id, event] : {std::pair{kCmdViewTap, "1 "}, {kCmdDeleteTap, "2 "}}) {
    events.clear();
    model.RunCommand(id);
    EXPECT_EQ(events, (Lines{event + Name("part1.tap")}));
  }
}

TEST_F(ProjectTreeSelection, HooksFindItemsByLabelEndAndMenuItemsByEnglishText) {
  Session();
  // Before LinkLocale recorded the English texts nothing is found; here
  // it did, so Process is found, and disabled without an option file.
  model.DbgSelectItem(u"part1.cut");
  EXPECT_THROW(model.DbgCallMenuCommand(u"Process"), utlReportedError);
  EXPECT_EQ(output.LastMsgText(), Error(u"Menu item '%1' disabled."));
  EXPECT_EQ(output.GetResultCode(), static_cast<qvcom::HRESULT>(0x800400C7));
  // 0 means loaded but unmodified, and that is enough to enable Process.
  model.SetOptModified(0);
  events.clear();
  model.DbgCallMenuCommand(u"Process");
  EXPECT_EQ(events, (Lines{"3 " + Name("part1.cut") + "|normal"}));
  // Hooks match the English text without its ampersand: "Explorer" reaches the entry shown as
  // "&Explorer" and finds it disabled, while "&Process" is not found at all.
  for (const char16_t* text : {u"Explorer", u"&Process", u"Nothing"}) {
    // The output is cleared before each call, so the message compared belongs to this round.
    output.Clear();
    EXPECT_THROW(model.DbgCallMenuCommand(text), utlReportedError);
    EXPECT_EQ(output.LastMsgText(),
              Error(text == std::u16string(u"Explorer") ? u"Menu item '%1' disabled." : u"Menu item '%1' not found."))
        << utlBstring(text).ToUtf8();
  }
  output.Clear();
  EXPECT_THROW(model.DbgSelectItem(u"nothing.tap"), utlReportedError);
  EXPECT_EQ(output.LastMsgText(), Error(u"Tree item '%1' not found."));
  events.clear();
  model.DbgSelectItem(u"1.tap");  // part1.tap: first in creation order
  EXPECT_EQ(model.Caret(), Item(u"part1.tap"));
}

// The case depends on gone.cut not existing. Selecting it prepares no popup, so a command is
// looked up in whichever popup was prepared last, and in none at first.
TEST_F(ProjectTreeSelection, AMissingCldataFileKeepsThePopupPreparedBefore) {
  Link();
  model.AddItem(u"", File("gone.cut", false), 5, u"");
  model.DbgSelectItem(u"gone.cut");
  EXPECT_THROW(model.DbgCallMenuCommand(u"Unload"), utlReportedError);  // nothing prepared yet
  EXPECT_EQ(output.LastMsgText(), Error(u"Menu item '%1' not found."));
  model.DbgSelectItem(u"New Session");
  output.Clear();
  events.clear();
  model.DbgCallMenuCommand(u"Clear tree");
  EXPECT_EQ(events, (Lines{"6"}));
  // The session popup is searched again for the missing file.
  model.DbgSelectItem(u"gone.cut");
  events.clear();
  model.DbgCallMenuCommand(u"Clear tree");
  EXPECT_EQ(events, (Lines{"6"}));
}

// Adding a.tap selects it, and event 5 makes the handler delete it while SelectionChanged is still
// running. DeleteItem moves the caret to the parent a.cut, which fires event 15 from inside. Back
// in the outer call a.tap is no longer found, so no event 15 follows for it.
TEST_F(ProjectTreeSelection, AHandlerThatDeletesTheNewItemIsNeverReadAfterwards) {
  ProjectTreeModel* tree = &model;
  bool killed = false;
  ProjectTreeModel callingBack(output, [&](qvcom::DISPID id, std::vector<qvcom::Variant> args) {
    events.push_back(qvtest::EventLine(id, args));
    // The flag limits the deletion to the first event 5.
    if (id == 5 && !killed) {
      killed = true;
      tree->KillItem(utlBstring(args[0].ToBstr()));
    }
  });
  // The sink reaches the model through a pointer, because the model does not exist yet while its
  // sink is being written. The pointer must be turned to it before the first event 5 can fire.
  tree = &callingBack;
  callingBack.LinkLocale(nullptr, 0);
  callingBack.AddItem(u"", File("a.cut"), 5, u"");
  callingBack.AddItem(File("a.cut"), File("a.tap"), 6, u"o");
  EXPECT_EQ(callingBack.FindItemByLabelEnd(u"a.tap"), 0u);
  EXPECT_EQ(events.back(), "15 5|" + Name("a.cut") + "|a.cut|1");  // the caret went back to the CLDATA file
}

}  // namespace
