// Where the staged and the installed programs and libraries look for the
// libraries they need: only in the installation itself, never in the
// current folder (an empty entry) or the build folder. Users run qvlBatch
// inside data folders, where anyone could have put a library of the same
// name as one it needs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "batch/testing/qvlChildProcess.h"
#include "compat/testing/temp_folder.h"
#include "tests/installation/DynamicSection.h"

namespace {

namespace fs = std::filesystem;

// The one search entry each folder of the tree may have (none elsewhere). A
// file that needs nothing of the installation (qvlBatch's program file,
// which needs the C library alone) may have none.
std::vector<std::string> AllowedRunpath(const fs::path& relative) {
  const std::string folder = relative.parent_path().string();
  if (folder == "sys/exec") return {"$ORIGIN/../ocx"};
  if (folder == "sys/ocx") return {"$ORIGIN"};
  return {};
}

// Every ELF file under `root` whose search entries are not the allowed
// ones, with what it carries; and how many ELF files were read.
std::pair<std::vector<std::string>, int> WrongSearchPaths(const fs::path& root) {
  std::vector<std::string> wrong;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    const std::optional<qvtest::DynamicSection> dynamic = qvtest::ReadDynamicSection(entry.path());
    if (!dynamic) continue;
    ++files;
    const fs::path relative = fs::relative(entry.path(), root);
    const auto joined = [](const std::vector<std::string>& entries) {
      std::string text;
      for (const std::string& e : entries) text += (text.empty() ? "" : ":") + e;
      return "[" + text + "]";
    };
    if ((!dynamic->runpath.empty() && dynamic->runpath != AllowedRunpath(relative)) || !dynamic->rpath.empty())
      wrong.push_back(relative.string() + " RUNPATH " + joined(dynamic->runpath) + " RPATH " + joined(dynamic->rpath));
  }
  return {wrong, files};
}

TEST(Installation, StagedFilesSearchOnlyTheInstallationForLibraries) {
  const auto [wrong, files] = WrongSearchPaths(QV_STAGE_DIR);
  EXPECT_GE(files, 3);  // qvlBatch and the libraries it needs at least
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

TEST(Installation, InstalledFilesSearchOnlyTheInstallationForLibraries) {
  qvtest::TempFolder root;
  const std::string command = std::string("\"") + QV_CMAKE_COMMAND + "\" --install \"" + QV_BUILD_DIR +
                              "\" --prefix \"" + root.Path().string() + "\" >\"" +
                              (root.Path() / "install.log").string() + "\" 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << qvtest::ReadWholeFile(root.Path() / "install.log");
  const auto [wrong, files] = WrongSearchPaths(root.Path());
  EXPECT_GE(files, 3);
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

// Every library the staged programs and libraries need, by the name they
// ask for, planted in the folder qvlBatch runs in: none of them is loaded,
// and the run succeeds.
TEST(Installation, LibrariesPlantedInTheWorkingFolderAreNotLoaded) {
  std::set<std::string> names;
  const fs::path stage = QV_STAGE_DIR;
  for (const char* folder : {"sys/exec", "sys/ocx"})
    for (const auto& entry : fs::directory_iterator(stage / folder))
      if (const auto dynamic = qvtest::ReadDynamicSection(entry.path()))
        names.insert(dynamic->needed.begin(), dynamic->needed.end());
  ASSERT_FALSE(names.empty());
  qvtest::TempFolder work;
  for (const std::string& name : names) fs::copy_file(QV_PLANTED_LIBRARY, work.Path() / name);
  const fs::path examples = fs::path(QV_SOURCE_DIR) / "examples";
  fs::copy_file(examples / "mill3axis.qvopt", work.Path() / "mill3axis.qvopt");
  fs::copy_file(examples / "part.cut", work.Path() / "part.cut");

  qvtest::BatchChild run(work.Path(), {"mill3axis.qvopt", "part.cut"});
  const qvtest::ChildOutcome outcome = run.Wait();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.console;
  EXPECT_FALSE(fs::exists(work.Path() / "planted-library-loaded")) << ::testing::PrintToString(names);
  EXPECT_TRUE(fs::exists(work.Path() / "part.tap"));
}

}  // namespace
