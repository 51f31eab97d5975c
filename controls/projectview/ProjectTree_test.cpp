// The project tree's session and item operations, on the model.
#include "controls/projectview/testing/ProjectTreeFixture.h"

namespace {

using Lines = std::vector<std::string>;
using qvtest::ProjectTreeFixture;

// Drives the model without a view and compares text dumps of its rows, plus what the fixture
// gathers in notices and events. A dumped row is indented two spaces per level and gives the
// label, a picture number and marks such as open, sel, caret, red, old or bold. Link() opens a
// session of three fixed rows; Session() also gives part1.cut with two NC files and part2.cut with
// one.
class ProjectTreeOperations : public ProjectTreeFixture {};

TEST_F(ProjectTreeOperations, NothingExistsBeforeLinkLocaleAndEachLinkAddsASession) {
  EXPECT_EQ(model.SessionName(), u"");
  EXPECT_TRUE(Dump().empty());
  model.AddItem(u"", File("part1.cut"), 5, u"");
  // Without a session AddItem leaves the tree empty and reports it through a single notice.
  EXPECT_EQ(notices, (Lines{"ERROR: AddItem says: I AM NULL :(((("}));
  EXPECT_TRUE(Dump().empty());

  Link();
  EXPECT_EQ(Dump(), (Lines{"New Session 216 open", "  None 220", "  CLDATA files 218"}));
  EXPECT_EQ(model.SessionName(), u"New Session");
  Link();
  // A second link appends its three rows to the first session's three instead of replacing them.
  EXPECT_EQ(Dump().size(), 6u);
  EXPECT_EQ(model.GetParent(u"CLDATA"), u"ROOT");
}

TEST_F(ProjectTreeOperations, CompareEnabledStoresOneOnlyForMinusOne) {
  // Plain 1 and 2 read back as 0, so a caller must pass -1 to mean true.
  for (auto [put, stored] : {std::pair{1, 0}, {-1, 1}, {0, 0}, {2, 0}}) {
    model.SetCompareEnabled(put);
    EXPECT_EQ(model.CompareEnabled(), stored) << put;
  }
}

TEST_F(ProjectTreeOperations, AddItemPlacesFilesSortedAndSelectsThem) {
  Link();
  model.AddItem(u"", File("Zeta.cut"), 5, u"");
  model.AddItem(u"", File("alpha.cut"), 5, u"ignored");
  model.AddItem(File("alpha.cut"), File("alpha.tap"), 6, File("m.qvopt"));
  model.AddItem(File("alpha.cut"), File("alpha.nc"), 7 | kRedLabelFlag, File("n.qvopt"));
  // Sorting ignores case, as "Zeta" would come before "alpha" by character code. It also ignores
  // the order of adding: alpha.nc came last but stands before alpha.tap. The last file added takes
  // selection and caret, and the rows above it are opened.
  EXPECT_EQ(Dump(), (Lines{"New Session 216 open", "  None 220", "  CLDATA files 218 open", "    alpha.cut 224 open",
                           "      alpha.nc 221 sel caret red", "      alpha.tap 219", "    Zeta.cut 224"}));
  EXPECT_EQ(model.GetItemOptFile(File("alpha.tap")), File("m.qvopt"));
  // A kind 5 file drops the option path it was given, and the answer is no value, not an empty
  // string.
  EXPECT_EQ(model.GetItemOptFile(File("alpha.cut")), std::nullopt);
  EXPECT_EQ(model.GetParent(File("alpha.tap")), File("alpha.cut"));
  EXPECT_EQ(model.GetParent(File("alpha.cut")), u"CLDATA");
  EXPECT_EQ(model.GetParent(u"ROOT"), std::nullopt);
  EXPECT_EQ(model.GetParent(u"nothing"), std::nullopt);
  // The children are joined in tree order. A file without children and an unknown key both give an
  // empty string, so the result cannot tell them apart.
  EXPECT_EQ(model.GetItemChildren(File("alpha.cut")), File("alpha.nc") + u"<!!!>" + File("alpha.tap"));
  EXPECT_EQ(model.GetItemChildren(File("Zeta.cut")), u"");
  EXPECT_EQ(model.GetItemChildren(u"unknown"), u"");
  EXPECT_TRUE(notices.empty());

  // Kinds 3 and 4 add nothing; an unknown parent shows the notice.
  const Lines before = Dump();
  model.AddItem(u"", File("x.cut"), 3, u"");
  model.AddItem(u"", File("x.cut"), 4, u"");
  model.AddItem(u"no such parent", File("y.tap"), 6, u"");
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(notices, (Lines{"ERROR: AddItem says: I AM NULL :(((("}));
}

TEST_F(ProjectTreeOperations, KillItemRemovesByKey) {
  struct Case {
    const char* name;
    Lines after;
  };
  // An empty list means that the dump must not change. Killing "ROOT" or "CLDATA" keeps the fixed
  // rows, but only "ROOT" also resets the option slot to None. Killing the option file resets the
  // slot alone, and killing part1.cut takes its two NC files along.
  const Case cases[] = {
      {"ROOT", {"New Session 216 open", "  None 220", "  CLDATA files 218 sel caret"}},
      {"CLDATA", {"New Session 216 open", "  m.qvopt 220", "  CLDATA files 218 sel caret"}},
      {"m.qvopt",
       {"New Session 216 open", "  None 220", "  CLDATA files 218 open", "    part1.cut 224 open",
        "      part1.tap 219", "      part1b.tap 221", "    part2.cut 224 open", "      part2.tap 219 sel caret"}},
      {"part1.cut",
       {"New Session 216 open", "  m.qvopt 220", "  CLDATA files 218 open", "    part2.cut 224 open",
        "      part2.tap 219 sel caret"}},
      {"unknown", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's tree has to go first, since linking adds a session to whatever is there.
    model.DestroyTree();
    Session();
    model.SetOptionPath(File("m.qvopt"));
    const Lines before = Dump();
    const std::string name = c.name;
    // Files are keyed by their full path, while the fixed rows' keys are passed as they stand.
    model.KillItem(name == "m.qvopt" ? File(name) : name == "part1.cut" ? File(name) : utlBstring::FromUtf8(name));
    EXPECT_EQ(Dump(), c.after.empty() ? before : c.after);
  }
}

TEST_F(ProjectTreeOperations, UpdateItemMarksNcFilesAndKeepsACldataFilesPicture) {
  Session();
  struct Case {
    const char* file;
    int state;
    std::string line;
  };
  // The cases share one session, so their order counts: part1.tap goes 219, 222, stays 222 when
  // marked again, then returns to 219. Kind 7 switches between 221 and 223, and a CLDATA file gets
  // the mark but keeps 224.
  const Case cases[] = {
      {"part1.tap", 1, "      part1.tap 222 old"}, {"part1.tap", 1, "      part1.tap 222 old"},
      {"part1.tap", 0, "      part1.tap 219"},     {"part1b.tap", 1, "      part1b.tap 223 old"},
      {"part1b.tap", 0, "      part1b.tap 221"},   {"part1.cut", 1, "    part1.cut 224 open old"},
  };
  for (const Case& c : cases) {
    model.UpdateItem(File(c.file, false), c.state);
    const Lines dump = Dump();
    EXPECT_NE(std::find(dump.begin(), dump.end(), c.line), dump.end()) << c.file << " " << c.state;
  }
  const Lines before = Dump();
  model.UpdateItem(u"unknown", 1);
  EXPECT_EQ(Dump(), before);
}

TEST_F(ProjectTreeOperations, OptionSlotFollowsOptionPathAndOptModified) {
  Session();
  model.SetOptModified(1);  // no option path: the label stays, the flag is set
  EXPECT_EQ(Dump()[1], "  None 220");
  EXPECT_EQ(model.OptModified(), 1);
  model.SetOptionPath(File("m.qvopt"));
  EXPECT_EQ(Dump()[1], "  m.qvopt 220");
  model.SetOptModified(1);
  // The star and the bold type need both an option path and the modified flag.
  EXPECT_EQ(Dump()[1], "  m.qvopt* 220 bold");
  model.SetOptModified(0);
  EXPECT_EQ(Dump()[1], "  m.qvopt 220");
  // The label shows the file name alone; the tooltip gives the whole path.
  EXPECT_EQ(model.TooltipText(Item(u"m.qvopt")), File("m.qvopt"));
  model.SetOptionPath(u"None");
  EXPECT_EQ(Dump()[1], "  None 220");
  EXPECT_EQ(model.OptModified(), 0);
  EXPECT_EQ(model.OptionPath(), u"None");
}

TEST_F(ProjectTreeOperations, ChangeFolderRenamesKeysButNotKindSevenNorLabels) {
  Session();
  model.ChangeFolder(u"/new/");
  EXPECT_EQ(model.GetParent(u"/new/part1.tap"), u"/new/part1.cut");
  EXPECT_EQ(model.GetItemOptFile(u"/new/part1.tap"), u"/new/m.qvopt");
  EXPECT_EQ(model.GetParent(File("part1b.tap")), u"/new/part1.cut");  // kind 7 keeps its path
  EXPECT_EQ(Dump()[4], "      part1.tap 219");
  // The folder is put before the name as it is, with no separator added: "/other" and "part1.tap"
  // give "/otherpart1.tap". Callers must pass the trailing slash.
  model.ChangeFolder(u"/other");
  EXPECT_EQ(model.GetParent(u"/otherpart1.tap"), u"/otherpart1.cut");
}

TEST_F(ProjectTreeOperations, ItemNameListsAreTheirOwnAndLeaveTheSelectionAlone) {
  Session();
  model.SelectItem(Item(u"part1.tap"));
  model.KeyDown(kDownKey, {.shift = true});
  const utlBstring selected = File("part1.tap") + u"<!!!>" + File("part1b.tap");
  EXPECT_EQ(model.GetItemName(false), selected);
  // True lists the CLDATA files whatever is selected, and leaves out their NC files.
  EXPECT_EQ(model.GetItemName(true), File("part1.cut") + u"<!!!>" + File("part2.cut"));
  EXPECT_EQ(model.GetItemChildren(File("part2.cut")), File("part2.tap"));
  // What Delete and the commands act on is still what the user selected.
  events.clear();
  model.KeyDown(kDeleteKey);
  EXPECT_EQ(events, (Lines{"2 " + selected.ToUtf8()}));
  // A single selection gives the caret's key; an empty tree no name.
  model.SelectItem(Item(u"part2.cut"));
  EXPECT_EQ(model.GetItemName(false), File("part2.cut"));
  model.KillItem(u"ROOT");
  // With no CLDATA file left the list is not empty: it gives the key of the fixed row that
  // KillItem left the caret on.
  EXPECT_EQ(model.GetItemName(true), u"CLDATA");
}

TEST_F(ProjectTreeOperations, CanProcessFollowsWhatIsSelected) {
  Link();
  EXPECT_EQ(model.CanProcessAll(), 0);
  // No selection counts as processable, and so does the CLDATA file that AddItem selects below;
  // the option row does not. CanProcessAll needs at least one CLDATA file.
  EXPECT_EQ(model.CanProcessSelected(), 1);  // nothing selected
  model.AddItem(u"", File("part1.cut"), 5, u"");
  EXPECT_EQ(model.CanProcessAll(), 1);
  EXPECT_EQ(model.CanProcessSelected(), 1);
  model.SelectItem(Item(u"None"));
  EXPECT_EQ(model.CanProcessSelected(), 0);
}

TEST_F(ProjectTreeOperations, SessionNameIsTheRootsWholeLabel) {
  Link();
  const utlBstring longName(std::u16string(300, u'\u0416'));  // beyond any code page, beyond 99 characters
  model.SetSessionName(longName);
  EXPECT_EQ(model.SessionName(), longName);
}

TEST_F(ProjectTreeOperations, DeletingTheCaretMovesItToTheNextSiblingWithItsEvents) {
  Session();
  model.SelectItem(Item(u"part1.tap"));
  // Cleared after the selection, so that the two events counted below come from KillItem alone.
  events.clear();
  model.KillItem(File("part1.tap"));
  EXPECT_EQ(model.Caret(), Item(u"part1b.tap"));
  EXPECT_EQ(events.size(), 2u);
  model.KillItem(File("part1b.tap"));  // no sibling left: the CLDATA file
  EXPECT_EQ(model.Caret(), Item(u"part1.cut"));
  EXPECT_EQ(Dump()[3], "    part1.cut 224 sel caret");  // collapsed: no children left
}

}  // namespace
