// The outline's menus, label editing, keys, the drag protocol, Collapse and
// the test hooks on the model alone.
#include "controls/settingsoutline/OutlineEvents.h"
#include "controls/settingsoutline/testing/OutlineFixture.h"
#include "engine/foundation/util/utlReportedError.h"

namespace {

using Lines = std::vector<std::string>;

// Every test starts from the same small tree: standard and user blocks and parameters, a
// structure, a format and a table. The node added last, Tool list, is left selected, and
// ShowSelectedItemAndTheSelectedNodeMembers relies on that.
class OutlineInteractionTest : public qvtest::OutlineFixture {
 protected:
  void SetUp() override {
    Link();
    // Rows are split by line breaks and fields by bars, code first and label second. The last
    // field is the block's state: 1 puts the mark on Activate for Rapid, 2 on Disallow for
    // Stopped.
    model.LinkBlockList(u"BR|Rapid|0|0|1\nDS|Stopped|6|0|2");
    // The third field is the parameter group, so 11 files Program number under
    // kUserParameterGroup. The fifth comes back as the second argument of the Edit event, "12
    // TP|4".
    model.LinkParamList(u"TP|Tool number|0|0|4|1\nUP|Program number|11|1|4|0");
    model.AddNode(u"MyBlock", u"MB", 0);
    model.AddNode(u"arc", u"arc", 2);
    model.AddNode(u"Format 1", u"1", 7);
    model.AddNode(u"Tool list", u"tools", 12);
    // Drops whatever filling the tree fired, so that a test can compare the whole log with its own
    // events.
    events.clear();
  }
  // The prepared popup of a row as "text" items, "(text)" greyed, "*" checked.
  std::string Menu(std::u16string_view label) {
    // PrepareMenu works on the selected node, so the row has to be selected first.
    model.DbgSelectItem(utlBstring(label));
    const int popup = model.PrepareMenu();
    if (popup == kNoPopup) return "none";
    std::string out;
    for (const qvctl::MenuItemSpec& item : model.PopupItems(popup)) {
      std::string text = item.separator ? "-" : utlBstring(item.text).ToUtf8();
      // The mark goes on before the brackets, so an item both checked and greyed would read
      // "(*text)".
      if (item.checked) text = "*" + text;
      if (!item.sensitive) text = "(" + text + ")";
      out += (out.empty() ? "" : ",") + text;
    }
    return out;
  }
};

TEST_F(OutlineInteractionTest, EachNodeGetsItsPopupWithItsEnablingAndMarks) {
  struct Case {
    const char16_t* label;
    const char* menu;
  };
  const Case cases[] = {
      {u"Rapid", "*Activate,Deactivate,Disallow,-,(Disallowance Message),-,(Rename),(Delete),-,(Notes),Help"},
      {u"Stopped", "Activate,Deactivate,*Disallow,-,Disallowance Message,-,(Rename),(Delete),-,(Notes),Help"},
      {u"MyBlock", "Activate,*Deactivate,Disallow,-,(Disallowance Message),-,Rename,Delete,-,Notes,(Help)"},
      {u"User Commands", "Add Command"},
      {u"arc", "UnStructure,Rename,Delete,-,Notes"},
      {u"Tool number", "Edit,(Rename),(Delete)"},
      {u"Program number", "Edit,Rename,Delete"},
      {u"User Parameters", "Add Standard Parameter,Add Group Parameter"},
      {u"Structures", "Add Structure"},
      {u"Tables", "Add Table..."},
      {u"Script Functions", "Add Function"},
      {u"Formats", "Add Format,Add As ..."},
      {u"Tool list", "Rename,Delete,-,Notes"},
      {u"Format 1", "Add As ...,Rename,Delete,-,Notes"},
      {u"Default format", "none"},
      {u"Moves", "none"},
      {u"Drilling", "none"},
      {u"Settings", "none"},
  };
  // Rapid, Stopped and MyBlock follow each other on the same block popup, so a mark or greying
  // left over from the row before would show up as a mismatch.
  for (const Case& c : cases) EXPECT_EQ(Menu(c.label), c.menu) << utlBstring(c.label).ToUtf8();
}

TEST_F(OutlineInteractionTest, MenuCommandsFireOnMenuCommandThenTheirEvent) {
  struct Case {
    const char16_t* label;
    const char16_t* command;
    Lines events;
  };
  // Each line is an event number, a space and the arguments joined with bars. Event 22 comes first
  // with the command id and text; 32769 is kCmdDeactivate. The two "Add As ..." items share their
  // text but not their id, 226 on a format and 227 on Formats, where the code is empty and "19 "
  // keeps its trailing space.
  const Case cases[] = {
      {u"Rapid", u"Deactivate", {"22 32769|Deactivate", "2 BR|0|0"}},
      {u"Stopped", u"Disallowance Message", {"22 239|Disallowance Message", "21 DS|0"}},
      {u"Rapid", u"Help", {"22 32771|Help", "5 BR|0"}},
      {u"MyBlock", u"Delete", {"22 32786|Delete", "8 MB|0"}},
      {u"MyBlock", u"Notes", {"22 32789|Notes", "18 MB|0"}},
      {u"User Commands", u"Add Command", {"22 32770|Add Command", "3"}},
      {u"arc", u"UnStructure", {"22 32777|UnStructure", "9 arc"}},
      {u"Structures", u"Add Structure", {"22 32775|Add Structure", "7"}},
      {u"Tool number", u"Edit", {"22 32779|Edit", "12 TP|4"}},
      {u"User Parameters", u"Add Group Parameter", {"22 32782|Add Group Parameter", "11"}},
      {u"Format 1", u"Add As ...", {"22 226|Add As ...", "19 1"}},
      {u"Formats", u"Add As ...", {"22 227|Add As ...", "19 "}},
      {u"Formats", u"Add Format", {"22 32785|Add Format", "13"}},
      {u"Script Functions", u"Add Function", {"22 240|Add Function", "23"}},
      {u"Tables", u"Add Table...", {"22 257|Add Table...", "24"}},
      {u"Tool list", u"Delete", {"22 32798|Delete", "8 tools|12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utlBstring(c.command).ToUtf8());
    model.DbgSelectItem(utlBstring(c.label));
    // Selecting the row fires an event of its own, which must not count among the command's.
    events.clear();
    EXPECT_EQ(Run([&] { model.DbgCallMenuCommand(c.command); }), "ok");
    EXPECT_EQ(events, c.events);
  }
}

TEST_F(OutlineInteractionTest, TheMenuHookReportsMissingAndDisabledItems) {
  model.DbgSelectItem(u"Rapid");
  // The expected message keeps its raw %1, so these checks tell "disabled" from "not found" but
  // not which item was named.
  EXPECT_EQ(Run([&] { model.DbgCallMenuCommand(u"Delete"); }), "Error!\nMenu item '%1' disabled.");
  EXPECT_EQ(Run([&] { model.DbgCallMenuCommand(u"Nothing"); }), "Error!\nMenu item '%1' not found.");
  // A node without a menu offers none, not the one prepared before.
  model.DbgSelectItem(u"Default format");
  EXPECT_EQ(Run([&] { model.DbgCallMenuCommand(u"Help"); }), "Error!\nMenu item '%1' not found.");
  EXPECT_EQ(Run([&] { model.DbgSelectItem(u"Nowhere"); }), "Error!\nTree item '%1' not found.");
}

TEST_F(OutlineInteractionTest, BeforeLinkLocaleNoCommandHasItsText) {
  qvctl::SilentOutput fresh;
  OutlineModel empty(fresh, {}, [this](OutlineTimerSource::Due due) {
    return std::make_unique<qvtest::ManualTimers>(std::move(due), &armed);
  });
  output.Clear();
  // The hook reports first and then raises; the exception is swallowed here so that the reported
  // text can be read afterwards.
  try {
    empty.DbgCallMenuCommand(u"Delete");
  } catch (const utlReportedError&) {
  }
  EXPECT_EQ(fresh.LastMsgText().ToUtf8(), "Error!\nMenu item '%1' not found.");
}

TEST_F(OutlineInteractionTest, TheHooksSecondSearchStartsAtTheTop) {
  model.DbgSelectItem(u"Tool list");
  events.clear();
  // Going down from Tool list does not meet Rapid, so only the second pass, from the top, can find
  // it.
  model.DbgSelectItem(u"Rapid");
  EXPECT_EQ(events, (Lines{"1 BR|0"}));
  model.DbgSelectItem(u"Rapid");  // already selected: nothing
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(OutlineInteractionTest, ALabelEditAsksThePageAndSortsAfterItsRenaming) {
  model.DbgSelectItem(u"arc");
  model.AddNode(u"beta", u"beta", 2);
  // Adding beta moved the selection to it, and the Rename command acts on the selected node.
  model.DbgSelectItem(u"arc");
  events.clear();
  // Set to 1 beforehand so that the 0 read after the edit shows the model cleared it.
  model.SetRename(1);
  model.DbgCallMenuCommand(u"Rename");
  EXPECT_EQ(model.Editing(), Item(u"arc"));
  model.DbgTypeText(u"zeta");
  EXPECT_EQ(events, (Lines{"22 32792|Rename", "20 arc|2|arc|zeta"}));
  EXPECT_EQ(model.Rename(), 0);
  EXPECT_EQ(Children(u"Structures"), (Lines{"arc", "beta"}));  // unchanged until the page renames
  // The sort is only pending here, which leaves the page time to answer event 20 with RenameNode.
  // Sorting on the old label would keep arc before beta and end as zeta, beta; firing the timers
  // after the renaming gives beta, zeta.
  EXPECT_EQ(armed, (std::set<int>{4, 5, 6}));
  model.RenameNode(u"arc", u"zeta", 2);
  FireTimers();
  EXPECT_EQ(Children(u"Structures"), (Lines{"beta", "zeta"}));
}

TEST_F(OutlineInteractionTest, EscapeAndStandardNodesEditNothing) {
  // Forgets timers armed while the tree was filled, so the later check for an empty set speaks for
  // the cancelled edit alone.
  armed.clear();
  model.DbgSelectItem(u"MyBlock");
  model.F2Key();
  ASSERT_EQ(model.Editing(), Item(u"MyBlock"));
  // Set while the edit is already running, so it is the ending, even by Escape, that puts it back
  // to 0.
  model.SetRename(1);
  model.EndLabelEdit(std::nullopt);  // Escape
  model.DbgTypeText(u"late");        // no edit running: nothing
  EXPECT_EQ(model.Rename(), 0);
  // A selection event may remain from choosing the row, but the last event must not be a rename
  // request.
  EXPECT_TRUE(events.empty() || events.back().starts_with("1 "));
  EXPECT_TRUE(armed.empty());
  model.DbgSelectItem(u"Rapid");
  model.F2Key();
  EXPECT_EQ(model.Editing(), 0u);
  EXPECT_FALSE(model.DoubleClick());  // the tree view's own: open or close
  model.DbgSelectItem(u"MyBlock");
  EXPECT_TRUE(model.DoubleClick());
  EXPECT_EQ(model.Editing(), Item(u"MyBlock"));
  model.EndLabelEdit(u"");
  model.DbgSelectItem(u"Tool number");
  events.clear();
  // On a parameter a double click runs Edit instead of a label edit, even for a standard one whose
  // Rename is greyed.
  EXPECT_TRUE(model.DoubleClick());
  EXPECT_EQ(events, (Lines{"12 TP|4"}));
}

TEST_F(OutlineInteractionTest, DragsFireTheirProtocolAndEveryReleaseEnds) {
  // A release fires "15 0" even when no drag was running.
  model.LeftButtonUp();
  EXPECT_EQ(events, (Lines{"15 0"}));
  EXPECT_FALSE(model.BeginDrag(Item(u"Rapid")));  // dragging not enabled
  model.SetEnableDragging(1);
  // Sections, command groups and formats refuse a drag even with dragging enabled.
  for (const char16_t* label : {u"Commands", u"Moves", u"Format 1", u"Default format"})
    EXPECT_FALSE(model.BeginDrag(Item(label))) << utlBstring(label).ToUtf8();
  events.clear();
  ASSERT_TRUE(model.BeginDrag(Item(u"MyBlock")));
  model.DragMove(12, -3);
  // The page deletes the node while it is dragged: the drop names it as it was.
  model.DeleteNode(u"MB", 0);
  model.LeftButtonUp();
  EXPECT_EQ(events, (Lines{"15 1", "16 12|-3", "17 MB|0", "15 0"}));
  // The release ended the drag, so a further move adds nothing to the four events.
  model.DragMove(1, 1);
  EXPECT_EQ(events.size(), 4u);
}

TEST_F(OutlineInteractionTest, CollapseHoldsTheRootClosedUntilCleared) {
  qvctl::SilentOutput fresh;
  OutlineModel other(fresh, {}, [this](OutlineTimerSource::Due due) {
    return std::make_unique<qvtest::ManualTimers>(std::move(due), &armed);
  });
  other.SetCollapse(0);  // before the root exists: nothing, not even the flag
  EXPECT_EQ(other.CollapseFlag(), 1);
  const OutlineItem root = model.Root();
  // Collapse is 1 by default, so a request to open the root is refused. Clearing the flag opens
  // the root by itself, and setting it again closes it.
  model.SetExpanded(root, true);
  EXPECT_FALSE(model.Row(root)->expanded);
  model.SetCollapse(0);
  EXPECT_TRUE(model.Row(root)->expanded);
  model.SetCollapse(1);
  EXPECT_FALSE(model.Row(root)->expanded);
}

TEST_F(OutlineInteractionTest, ShowSelectedItemAndTheSelectedNodeMembers) {
  model.ShowSelectedItem();
  EXPECT_EQ(events, (Lines{"1 tools|12"}));
  model.DbgSelectItem(u"User Commands");
  // A group row has its group number as its code; 7 is kUserCommandGroup.
  EXPECT_EQ(model.SelectedNodeId(), utlBstring(u"7"));
  EXPECT_EQ(model.SelectedNodeType(), 1);
  qvctl::SilentOutput fresh;
  OutlineModel empty(fresh, {}, {});
  // With nothing selected both members give no value at all, which a caller must tell apart from
  // type 0 or an empty code.
  EXPECT_FALSE(empty.SelectedNodeType().has_value());
  EXPECT_FALSE(empty.SelectedNodeId().has_value());
  empty.ShowSelectedItem();  // nothing selected: nothing fires
}

TEST_F(OutlineInteractionTest, ASecondLinkLocaleBuildsASecondSkeleton) {
  model.LinkLocale(nullptr, 0);
  EXPECT_EQ(model.ChildrenOf(0).size(), 2u);
  model.AddNode(u"second", u"second", 2);
  // Two steps up from the new node, past its Structures section, is the second root: nodes added
  // later go into the newest skeleton.
  EXPECT_EQ(model.Row(model.Row(Item(u"second"))->parent)->parent, model.ChildrenOf(0)[1]);
  model.ResetNodesStates();
  // ResetNodesStates removes added nodes as well, so the label is no longer found.
  EXPECT_EQ(model.FindByLabel(u"second"), 0u);
}

}  // namespace
