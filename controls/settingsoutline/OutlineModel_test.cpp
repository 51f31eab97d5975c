// The outline's node model: skeleton, node lists, sorted insertion, the
// lookups by kind and code and the delayed sorts, without a display.
#include "controls/settingsoutline/OutlineEvents.h"
#include "controls/settingsoutline/testing/OutlineFixture.h"

namespace {

using Lines = std::vector<std::string>;

// Checks the rows, selection, events and reported errors that the model is left with after each
// call. A typical test calls Link to get the skeleton, feeds in lists or single nodes, and
// compares rows as text: label, kind, code text, image number, then marks such as open, user, grey
// or a block's state. Run turns the outcome of a call into "ok" or the reported text, so failing
// calls can be compared like the others. The events list keeps growing, so a test that counts them
// from some step clears it first.
class OutlineModelTest : public qvtest::OutlineFixture {};

// The single event carries the root's code text and kind, 0 and 3: sections are named by their
// index, so the root's stored code ROOT does not show here.
TEST_F(OutlineModelTest, TheSkeletonHasItsSectionsGroupsAndPagesAndSelectsTheRoot) {
  Link();
  EXPECT_EQ(events, (Lines{"1 0|3"}));
  EXPECT_EQ(Children(u"NEW option file"), (Lines{"Settings", "Initialisation", "Commands", "Parameters", "Formats",
                                                 "Structures", "Tables", "Script Functions"}));
  EXPECT_EQ(Children(u"Commands"), (Lines{"Moves", "Tool Control", "Circle Processing", "Drilling Cycles",
                                          "Multi-Axis Modes", "Probing Cycles", "General", "User Commands"}));
  EXPECT_EQ(Children(u"Parameters").size(), 12u);
  EXPECT_EQ(Children(u"Settings"),
            (Lines{"Global Constants", "Coordinates Control", "Feed Rate Configuration", "Arcs and Splines", "Drilling",
                   "Machine Kinematics", "Multi-Axis Configuration"}));
  EXPECT_EQ(Children(u"Formats"), (Lines{"Default format"}));
  EXPECT_EQ(Describe(u"Default format"), "Default format 7 0 221");
  EXPECT_EQ(Describe(u"Commands"), "Commands 3 3 209 open");
  EXPECT_EQ(Describe(u"Machine Kinematics"), "Machine Kinematics 10 6 252");
  EXPECT_EQ(Describe(u"User Parameters"), "User Parameters 5 11 222");
  // The root stays closed while Collapse is set.
  EXPECT_EQ(Selected(), "NEW option file 3 0 205");
  // In TimerDue, 5 and 6 are the sorts of the Machine Axis and Workplane Attributes groups.
  // StartSort has no kind that arms them.
  EXPECT_EQ(armed, (std::set<int>{5, 6}));
}

// The first name arrives while there is no root row yet, so it has to wait in the root's record
// until BuildSkeleton uses it. An empty name brings the default title back.
TEST_F(OutlineModelTest, CurrentNameTitlesTheRootBeforeAndAfterTheSkeleton) {
  model.SetCurrentName(u"mill.qvopt");
  Link();
  EXPECT_EQ(Describe(model.Root()), "mill.qvopt 3 0 205");
  model.SetCurrentName(u"");
  EXPECT_EQ(Describe(model.Root()), "NEW option file 3 0 205");
}

TEST_F(OutlineModelTest, BlockLinesArePlacedByCodeAndGroup) {
  Link();
  struct Case {
    const char16_t* line;
    const char16_t* label;
    const char* parent;
    const char* row;
  };
  // The fields are code, label, group, user flag and state. The group 3 of PS is ignored because
  // that code goes first under Commands. LT has only four fields, so its state reads empty and
  // becomes 0. In XX the doubled bar counts as one separator, and the carriage return after the 2
  // of DS ends the number without spoiling it.
  const Case cases[] = {
      {u"PS|Program start|3|0|1", u"Program start", "Commands", "Program start 0 PS 211 state1"},
      {u"PE|Program end|0|0|0", u"Program end", "Commands", "Program end 0 PE 216 state0 grey"},
      {u"LT|Load tool|1|1", u"Load tool", "Tool Control", "Load tool 0 LT 216 user state0 grey"},
      {u"XX||Odd name|1|1", u"Odd name", "Tool Control", "Odd name 0 XX 216 user state0 grey"},
      {u"DS|Disallowed|6|0|2\r", u"Disallowed", "General", "Disallowed 0 DS 237 state2 grey"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utlBstring(c.line).ToUtf8());
    EXPECT_EQ(Run([&] { model.LinkBlockList(c.line); }), "ok");
    EXPECT_EQ(Describe(c.label), c.row);
    EXPECT_EQ(model.Row(model.Row(Item(c.label))->parent)->node.name.ToUtf8(), c.parent);
  }
  // PS stands before the groups and PE directly after General, although both were linked after the
  // eight groups were already in place.
  EXPECT_EQ(Children(u"Commands"),
            (Lines{"Program start", "Moves", "Tool Control", "Circle Processing", "Drilling Cycles", "Multi-Axis Modes",
                   "Probing Cycles", "General", "Program end", "User Commands"}));
  // A group that does not exist adds nothing; a code already there neither.
  EXPECT_EQ(Run([&] { model.LinkBlockList(u"NO|Nowhere|9|0|1\nLT|Again|2|0|1\n"); }), "ok");
  EXPECT_EQ(model.FindByLabel(u"Nowhere"), 0u);
  EXPECT_EQ(model.FindByLabel(u"Again"), 0u);
}

// One missing field is allowed, two are not. The RM line has three fields, so its fourth reads
// empty and its fifth read throws. BR was inserted before that and stays, the blank line is
// skipped, and LM is never reached.
TEST_F(OutlineModelTest, AShortBlockLineFailsAndKeepsTheLinesBeforeIt) {
  // Linking before the skeleton is an error in itself, since there are no groups to hold the rows.
  EXPECT_EQ(Run([&] { model.LinkBlockList(u"BR|Rapid|0|0|1"); }), "Assertion!\nUnexpected error");
  Link();
  EXPECT_EQ(Run([&] { model.LinkBlockList(u"BR|Rapid|0|0|1\n\nRM|Rapid move|0\nLM|Linear|0|0|1"); }),
            "Assertion!\nUnexpected error");
  EXPECT_EQ(Children(u"Moves"), (Lines{"Rapid"}));
}

// The last field tells numeric from text and only matters for kind 4: TP with 1 gets 231, TS with
// 0 gets 232, and their user counterparts UN and UP get 233 and 234. Unlike AddNode, the list
// keeps kinds 8 and 9 on the row.
TEST_F(OutlineModelTest, ParameterLinesGetTheirImagesAndEachGroupIsSorted) {
  Link();
  EXPECT_EQ(Run([&] {
              model.LinkParamList(
                  u"TS|TS|0|0|4|0\nTP|TP|0|0|4|1\nXA|X axis|10|0|8|1\nGR|Group|0|0|6|0\n"
                  u"UP|Program number|11|1|4|0\nUN|User number|11|1|4|1\nUG|User group|11|1|6|1\n"
                  u"ZZ|Strange|0|0|5|1\nWP|Workplane|3|0|9|1");
            }),
            "ok");
  EXPECT_EQ(Siblings(u"TP"), (Lines{"Group", "TP", "TS"}));
  EXPECT_EQ(Describe(u"X axis"), "X axis 8 XA 231");
  EXPECT_EQ(Describe(u"TS"), "TS 4 TS 232");
  EXPECT_EQ(Describe(u"TP"), "TP 4 TP 231");
  EXPECT_EQ(Describe(u"Group"), "Group 6 GR 215");
  EXPECT_EQ(Describe(u"Program number"), "Program number 4 UP 234 user");
  EXPECT_EQ(Describe(u"User number"), "User number 4 UN 233 user");
  EXPECT_EQ(Describe(u"User group"), "User group 6 UG 224 user");
  EXPECT_EQ(Describe(u"Workplane"), "Workplane 9 WP 231");
  EXPECT_EQ(model.FindByLabel(u"Strange"), 0u);  // not a parameter's kind
}

// The sort runs once after the last line. The third line throws on its fifth field, so the sort is
// not reached and b stays ahead of a, in the order of arrival.
TEST_F(OutlineModelTest, AFailingParameterLineLeavesTheGroupsUnsorted) {
  Link();
  EXPECT_EQ(Run([&] { model.LinkParamList(u"B|b|0|0|4|1\nA|a|0|0|4|1\nC|c|0"); }), "Assertion!\nUnexpected error");
  EXPECT_EQ(Siblings(u"a"), (Lines{"b", "a"}));
}

TEST_F(OutlineModelTest, AddNodePlacesEachKindAsItsTableSays) {
  Link();
  struct Case {
    const char16_t* name;
    const char16_t* code;
    std::int32_t kind;
    const char16_t* label;
    const char* row;
    const char* parent;
  };
  // For kinds 4 and 6 the name carries a type after the bar, which is cut from the label. Only s
  // gives the text picture of a kind 4 node; r and a missing type both give 233. Kinds 8 and 9 end
  // up as kind 4 rows without the user mark.
  const Case cases[] = {
      {u"MyBlock", u"MB", 0, u"MyBlock", "MyBlock 0 MB 216 user state0 grey", "User Commands"},
      {u"arc", u"arc", 2, u"arc", "arc 2 arc 217 user", "Structures"},
      {u"Feed|r", u"FD", 4, u"Feed", "Feed 4 FD 233 user", "User Parameters"},
      {u"Text|s", u"TX", 4, u"Text", "Text 4 TX 234 user", "User Parameters"},
      {u"Plain", u"PL", 4, u"Plain", "Plain 4 PL 233 user", "User Parameters"},
      {u"Groupy|x", u"GY", 6, u"Groupy", "Groupy 6 GY 224 user", "User Parameters"},
      {u"Format 1", u"1", 7, u"Format 1", "Format 1 7 1 221 user", "Formats"},
      {u"A-axis", u"A", 8, u"A-axis", "A-axis 4 A 231", "Machine Axis"},
      {u"WPX", u"WX", 9, u"WPX", "WPX 4 WX 231", "Workplane Attributes"},
      {u"main", u"main", 11, u"main", "main 11 main 218 user", "Script Functions"},
      {u"Tool list", u"tools", 12, u"Tool list", "Tool list 12 tools 259 user", "Tables"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utlBstring(c.label).ToUtf8());
    events.clear();
    EXPECT_EQ(Run([&] { model.AddNode(c.name, c.code, c.kind); }), "ok");
    EXPECT_EQ(Describe(c.label), c.row);
    const OutlineItem parent = model.Row(Item(c.label))->parent;
    EXPECT_EQ(model.Row(parent)->node.name.ToUtf8(), c.parent);
    // Axis and workplane parameters neither open their group nor take the selection. A script
    // function opens its section but leaves the selection where it was, so it fires no event
    // either.
    const bool selects = c.kind != 8 && c.kind != 9 && c.kind != 11;
    EXPECT_EQ(model.Selected() == Item(c.label), selects);
    EXPECT_EQ(events.size(), selects ? 1u : 0u);
    EXPECT_EQ(model.Row(parent)->expanded, c.kind != 8 && c.kind != 9);
  }
  // The axis node was added as kind 8 but is found as kind 4, because the parameter kinds share
  // one map and the row's kind was changed on insertion.
  model.SetCurrentNode(4, u"A");
  EXPECT_EQ(model.SelectedNodeType(), 4);
  // Kinds without a place, a code already listed, an empty parameter name.
  for (std::int32_t kind : {1, 3, 5, 10, 13, -1}) EXPECT_EQ(Run([&] { model.AddNode(u"x", u"x", kind); }), "ok");
  EXPECT_EQ(model.FindByLabel(u"x"), 0u);
  EXPECT_EQ(Run([&] { model.AddNode(u"other", u"main", 11); }), "ok");
  EXPECT_EQ(model.FindByLabel(u"other"), 0u);
  // An empty name has no fields at all: the label reads empty, and reading the type is the second
  // miss, which throws before a row is made.
  for (std::int32_t kind : {4, 6})
    EXPECT_EQ(Run([&] { model.AddNode(u"", u"E", kind); }), "Assertion!\nUnexpected error");
  EXPECT_EQ(model.FindByLabel(u""), 0u);
}

// Capitals come before small letters in UTF-16 order, so Zulu precedes alpha. Default format is
// exempt from the comparison and stays first.
TEST_F(OutlineModelTest, FormatsFollowTheDefaultFormatInOrdinalOrder) {
  Link();
  for (const char16_t* name : {u"beta", u"Zulu", u"alpha", u"Alpha"}) model.AddNode(name, name, 7);
  EXPECT_EQ(Children(u"Formats"), (Lines{"Default format", "Alpha", "Zulu", "alpha", "beta"}));
}

// AddNode, the function list and the reset do nothing quietly without a skeleton, while
// LinkParamList reports an error.
TEST_F(OutlineModelTest, NothingIsAddedBeforeTheSkeleton) {
  model.AddNode(u"arc", u"arc", 2);
  model.SetScriptNodesList(u"function|1|main|");
  EXPECT_TRUE(model.ChildrenOf(0).empty());
  EXPECT_EQ(Run([&] { model.LinkParamList(u"A|a|0|0|4|1"); }), "Assertion!\nUnexpected error");
  EXPECT_EQ(Run([&] { model.ResetNodesStates(); }), "ok");
}

TEST_F(OutlineModelTest, SetCurrentNodeFindsByKindAndCode) {
  Link();
  model.LinkParamList(u"GP|Group param|0|0|6|1");
  struct Case {
    std::int32_t kind;
    const char16_t* code;
    const char* result;  // the selected row, or the report
  };
  // A group parameter is reached through kind 4 only; asking with its own kind 6 fails, and so
  // does 8. Parameter groups are numbered 0 to 11, so 12 is out of range. ROOT is the code of the
  // root, but the root is not a settings page, so kind 10 does not find it.
  const Case cases[] = {
      {3, u"0", "NEW option file 3 0 205"},
      {3, u"99", "Error!\nCode %1 not found"},
      {6, u"GP", "Error!\nCode %1 not found"},
      {4, u"GP", "Group param 6 GP 215"},
      {10, u"3", "Feed Rate Configuration 10 3 254"},
      {10, u"ROOT", "Error!\nCode %1 not found"},
      {1, u"7", "User Commands 1 7 210"},
      {5, u"12", "Error!\nCode %1 not found"},
      {8, u"GP", "Error!\nCode %1 not found"},
      {13, u"0", "Error!\nCode %1 not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string before = Selected();
    const std::string result = Run([&] { model.SetCurrentNode(c.kind, c.code); });
    // Should a call that ought to fail succeed, the selected row is compared with the error text
    // and the case fails as well.
    if (result == "ok") {
      EXPECT_EQ(Selected(), c.result);
    } else {
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(Selected(), before);
      // The low part of the result, 0xC7, is 199 in decimal, the number in Fail199's name.
      EXPECT_EQ(output.GetResultCode(), static_cast<qvcom::HRESULT>(0x800400C7));
    }
  }
  model.SetCurrentNode(1, u"7");
  EXPECT_EQ(model.SelectedNodeId(), utlBstring(u"7"));
}

TEST_F(OutlineModelTest, StatesIconsDeletionAndRenamingActOnTheNamedNodeOnly) {
  Link();
  model.LinkBlockList(u"BR|Rapid|0|0|1");
  model.AddNode(u"arc", u"arc", 2);
  model.SetNodeState(u"BR", 12, 0);  // the block map whatever the kind
  EXPECT_EQ(Describe(u"Rapid"), "Rapid 0 BR 216 state0 grey");
  // A state outside 0 to 2 is stored as given but has no picture, hence image 0. It is still grey,
  // as every state but 1 is.
  model.SetNodeState(u"BR", 0, 5);
  EXPECT_EQ(Describe(u"Rapid"), "Rapid 0 BR 0 state5 grey");
  model.SetNodeState(u"BR", 0, 1);
  EXPECT_EQ(Describe(u"Rapid"), "Rapid 0 BR 211 state1");
  // AddNode left arc selected, and ChangeIconParam works on the selected row without looking at
  // its kind, so a structure takes a parameter's picture.
  for (const auto& [type, image] : {std::pair{u"r", 233}, {u"i", 233}, {u"s", 234}}) {
    model.ChangeIconParam(type);
    EXPECT_EQ(model.Row(Item(u"arc"))->image, image);
  }
  // Codes no node of the kind has: nothing changes, nothing is reported.
  events.clear();
  EXPECT_EQ(Run([&] {
              model.DeleteNode(u"arc", 0);
              model.RenameNode(u"BR", u"x", 2);
              model.SetNodeState(u"nothing", 0, 2);
              model.RenameNode(u"0", u"x", 3);
            }),
            "ok");
  EXPECT_EQ(Describe(u"arc"), "arc 2 arc 234 user");
  EXPECT_EQ(Describe(u"Rapid"), "Rapid 0 BR 211 state1");
  EXPECT_TRUE(events.empty());
  // Renaming changes the label alone; the node is still found by its old code arc.
  model.RenameNode(u"arc", u"zeta", 2);
  EXPECT_EQ(Describe(u"zeta"), "zeta 2 arc 234 user");
}

TEST_F(OutlineModelTest, DeletingTheSelectedNodeSelectsTheNextAndFiresForIt) {
  Link();
  for (const char16_t* name : {u"a", u"b", u"c"}) model.AddNode(name, name, 2);
  model.SetCurrentNode(2, u"b");
  events.clear();
  model.DeleteNode(u"b", 2);
  EXPECT_EQ(events, (Lines{"1 c|2"}));
  // With c gone, a is still there, but the parent is preferred to a previous sibling when it lies
  // below the top level.
  model.DeleteNode(u"c", 2);
  EXPECT_EQ(Selected(), "Structures 3 6 219 open");  // the last one: its parent
}

TEST_F(OutlineModelTest, ResetNodesStatesEmptiesTheVariablePartUntilTheDefaultFormatComesBack) {
  Link();
  model.LinkBlockList(u"PS|Start|0|0|1\nBR|Rapid|0|0|1");
  model.LinkParamList(u"TP|TP|0|0|4|1");
  model.AddNode(u"arc", u"arc", 2);
  model.AddNode(u"Format 1", u"1", 7);
  model.SetScriptNodesList(u"function|1|main|");
  model.AddNode(u"t", u"t", 12);
  model.ResetNodesStates();
  // The formats map holds the Default format too, so the reset removes it with the rest and
  // Formats is empty.
  for (const char16_t* section : {u"Formats", u"Structures", u"Tables", u"Script Functions", u"Moves", u"Others"})
    EXPECT_TRUE(Children(section).empty()) << utlBstring(section).ToUtf8();
  EXPECT_EQ(Children(u"Commands").size(), 8u);
  EXPECT_EQ(Describe(u"Parameters"), "Parameters 3 4 213");
  // Coming back through AddNode, the Default format carries the user mark, which the skeleton's
  // own one lacks.
  model.AddNode(u"Default format", u"0", 7);
  EXPECT_EQ(Describe(u"Default format"), "Default format 7 0 221 user");
}

TEST_F(OutlineModelTest, ScriptFunctionListsReplaceTheFunctionsInSortedOrder) {
  Link();
  model.SetScriptNodesList(u"function|3|main|function|1|init|");
  EXPECT_EQ(Children(u"Script Functions"), (Lines{"init", "main"}));
  // Here an empty field counts, unlike in block lines, so the first entry is f, nothing, main.
  model.SetScriptNodesList(u"f||main|f|2|main|tail|");  // a repeated name once, an unfinished entry not at all
  EXPECT_EQ(Children(u"Script Functions"), (Lines{"main"}));
  model.SetScriptNodesList(u"");
  EXPECT_TRUE(Children(u"Script Functions").empty());
}

TEST_F(OutlineModelTest, DelayedSortsOrderTheirGroups) {
  Link();
  model.LinkParamList(u"XB|Xb|10|0|8|1\nXA|xa|10|0|8|1");
  FireTimers();
  EXPECT_EQ(Children(u"Machine Axis"), (Lines{"xa", "Xb"}));
  for (const char16_t* name : {u"b", u"C", u"a"}) model.AddNode(name, name, 7);
  // A rename does not move the row. Under Structures below, renaming a to c leaves c ahead of b
  // until timer 4 sorts them.
  model.RenameNode(u"a", u"Z", 7);
  model.TimerDue(3);
  EXPECT_EQ(Children(u"Formats"), (Lines{"Default format", "C", "Z", "b"}));
  for (const char16_t* name : {u"b", u"a"}) model.AddNode(name, name, 2);
  model.RenameNode(u"a", u"c", 2);
  model.TimerDue(4);
  EXPECT_EQ(Children(u"Structures"), (Lines{"b", "c"}));
  model.TimerDue(9);  // unknown: stopped without action
}

}  // namespace
