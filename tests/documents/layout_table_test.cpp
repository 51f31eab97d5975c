// The README's layout table names every folder of the tree, so that a new
// folder comes with its row.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/documents/LayoutTable.h"

namespace {

// The root of the source tree, which the build passes in as QV_SOURCE_DIR. The last two tests read
// the real tree under it; the first two work on made-up tables.
const std::filesystem::path kRoot = QV_SOURCE_DIR;

// A file that cannot be opened gives an empty string, not an error. The test on the real README
// notices this because it insists on finding rows.
std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Both decoy tables must be ignored: `early/` stands before the heading, and `after/` follows the
// blank line that ends the layout's table. The column titles and the dashes are no rows either, so
// exactly three remain.
TEST(LayoutTable, RowsAreReadUnderTheirHeadingOnly) {
  const std::string readme =
      "# Project\n\n| folder | not the layout |\n|---|---|\n| `early/` | read as no row |\n\n"
      "## Layout\n\nSome words.\n\n"
      "| folder | what it holds |\n|---|---|\n"
      "| `compat/` | layers: `gtk` (toolkit), `compat/testing/gui` (harness) |\n"
      "| `engine/processing` | `commands`: blocks |\n"
      "| `tools` | scripts |\n\n"
      "| `after/` | another table, not the layout's |\n";
  const std::vector<qvdoc::LayoutRow> rows = qvdoc::LayoutRows(readme);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].folder, "compat");
  EXPECT_EQ(rows[0].spans, (std::vector<std::string>{"gtk", "compat/testing/gui"}));
  EXPECT_EQ(rows[1].folder, "engine/processing");
  EXPECT_EQ(rows[2].folder, "tools");
  EXPECT_TRUE(rows[2].spans.empty());
  EXPECT_TRUE(qvdoc::LayoutRows("| `a/` | no heading |\n").empty());
}

// Each case pairs a folder with whether these rows name it.
TEST(LayoutTable, AFolderIsNamedByItsRowAnInnerRowOrItsOuterRowsDescription) {
  const std::vector<qvdoc::LayoutRow> rows = {
      {"compat", {"gtk", "compat/testing/gui", "xml/"}},
      {"engine/processing", {"commands", "engine/processing/template"}},
      {"engine/foundation", {}},
      {"controls", {"common"}},
  };
  struct Case {
    const char* folder;
    bool named;
  };
  const Case cases[] = {
      {"compat", true},                          // its own row
      {"compat/gtk", true},                      // from the row's folder
      {"compat/xml", true},                      // a trailing slash
      {"compat/testing/gui", true},              // from the root, two steps down
      {"compat/testing", false},                 // only a folder inside it is cited
      {"compat/object", false},                  // not cited
      {"engine", true},                          // holds rows' folders
      {"engine/processing/commands", true},      //
      {"engine/processing/template", true},      //
      {"engine/processing/positioning", false},  //
      {"engine/foundation/util", false},         // a row that cites nothing
      {"engine/commands", false},                // a sibling of rows, no row of its own
      {"controls/common", true},                 //
      {"common", false},                         // cited by a row it is not in
      {"tools", false},                          //
  };
  // All cases go through one call and the whole lists are compared, so UnnamedFolders must also
  // keep the order in which the folders were given.
  std::vector<std::string> folders, expected;
  for (const Case& c : cases) {
    folders.emplace_back(c.folder);
    if (!c.named) expected.emplace_back(c.folder);
  }
  EXPECT_EQ(qvdoc::UnnamedFolders(rows, folders), expected);
}

// This runs on the real tree, so moving one of the three sample folders, or giving `shell/app` a
// CMakeLists.txt, means choosing another sample here.
TEST(LayoutTable, TheFoldersToNameAreTheTopLevelOnesAndTheBuildsOwn) {
  const std::vector<std::string> folders = qvdoc::LayoutFolders(kRoot);
  auto has = [&](const std::string& folder) {
    return std::find(folders.begin(), folders.end(), folder) != folders.end();
  };
  EXPECT_TRUE(has("tools"));                          // top level, no CMakeLists.txt
  EXPECT_TRUE(has("engine/processing/positioning"));  // a CMakeLists.txt
  EXPECT_FALSE(has("shell/app"));                     // neither
  for (const std::string& folder : folders) {
    // Both prefixes are tested against the whole path, so they concern its first folder only,
    // while `testdata` is refused at any depth.
    EXPECT_FALSE(folder.starts_with('.') || folder.starts_with("build")) << folder;
    EXPECT_EQ(folder.find("testdata"), std::string::npos) << folder;
  }
}

// The check goes both ways: a row must belong to an existing folder, and a folder must be named by
// a row.
TEST(LayoutTable, EveryFolderHasItsRow) {
  const std::vector<qvdoc::LayoutRow> rows = qvdoc::LayoutRows(Read(kRoot / "README.md"));
  // Without rows the loop below would check nothing, so the test stops here with the real cause.
  ASSERT_FALSE(rows.empty()) << "README.md has no layout table under \"## Layout\"";
  for (const qvdoc::LayoutRow& row : rows)
    EXPECT_TRUE(std::filesystem::is_directory(kRoot / row.folder))
        << "README.md has a row for no folder: " << row.folder;
  // The unnamed folders are gathered first, so that one failure lists them all.
  std::string listed;
  for (const std::string& folder : qvdoc::UnnamedFolders(rows, qvdoc::LayoutFolders(kRoot))) listed += "\n  " + folder;
  EXPECT_TRUE(listed.empty()) << "README.md's layout table names no row for:" << listed;
}

}  // namespace
