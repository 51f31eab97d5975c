/*
 * Exercises version blocks, module paths and module ids against real loaded files: the test
 * program, the library holding the module code, and a test component. The block parser is also fed
 * byte strings made in memory, to pin down which malformed blocks are refused. Paths and ids are
 * looked up from addresses inside each module, with stack addresses standing for memory that
 * belongs to none.
 */
#include <dlfcn.h>

#include <fstream>

#include <gtest/gtest.h>

#include "compat/classes/class_table.h"
#include "compat/classes/component_library.h"
#include "compat/module/build_version.h"
#include "compat/module/module_id.h"
#include "compat/module/module_path.h"
#include "compat/module/module_version.h"
#include "compat/testing/temp_folder.h"

namespace {

using namespace qvmodule;
using namespace std::string_literals;

const std::string kComponent = QV_TEST_COMPONENT;

std::string ExePath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

TEST(ModuleVersion, EveryModuleWeBuildCarriesTheProjectsVersion) {
  // The address of a function in the shared library leads to that library's file, so no path to it
  // has to be configured.
  auto compat = ModulePathOf(reinterpret_cast<const void*>(&ReadModuleVersion));
  ASSERT_TRUE(compat);
  for (const std::string& file : {kComponent, ExePath(), *compat}) {
    auto version = ReadModuleVersion(file);
    ASSERT_TRUE(version) << file;
    EXPECT_EQ(version->fileVersionText, "3, 0, 2, 5") << file;
    EXPECT_EQ(version->fileVersion, (VersionNumbers{3, 0, 2, 5})) << file;
    EXPECT_EQ(version->productVersionText, "3, 0, 2, 5") << file;
    EXPECT_EQ(version->productName, "Quorvel") << file;
  }
}

TEST(ModuleVersion, TheBuildConstantsMatchTheBlock) {
  EXPECT_EQ(kBuildVersion, (VersionNumbers{3, 0, 2, 5}));
  EXPECT_EQ(kBuildVersionText, "3, 0, 2, 5");
  EXPECT_EQ(kProductName, "Quorvel");
  auto own = ReadModuleVersion(ExePath());
  ASSERT_TRUE(own);
  EXPECT_EQ(own->fileVersion, kBuildVersion);
}

// Covers a file without the marker, an empty one, a missing one and a directory; each must give
// nothing rather than an error.
TEST(ModuleVersion, FilesWithoutABlockGiveNothing) {
  qvtest::TempFolder folder;
  const auto text = folder.Path() / "notes.txt";
  const auto empty = folder.Path() / "empty.so";
  std::ofstream(text) << "no version here\n";
  std::ofstream{empty};
  for (const auto& file : {text, empty, folder.Path() / "missing.so", folder.Path()})
    EXPECT_FALSE(ReadModuleVersion(file)) << file;
}

// Built at run time: as a literal, the marker and the blocks below would sit
// in this test's own file, where the test of its real block reads.
std::string Marker() {
  std::string reversed = "KCOLB-NOISREV-LEVROUQ";
  // The terminating zero byte is part of the marker, so it is added explicitly.
  return std::string(reversed.rbegin(), reversed.rend()) + '\0';
}

TEST(ModuleVersion, OnlyAWellFormedBlockCounts) {
  const std::string marker = Marker();
  // The s suffix keeps the embedded zero bytes, at the first of which a plain literal would end.
  // Each entry ends with one zero and an empty entry closes the block, hence the two at the end.
  const std::string good = marker + "FileVersion=1, 0, 11, 2\0ProductName=Quorvel\0\0"s;
  struct Case {
    std::string bytes;
    std::optional<std::string> fileVersion;
  };
  const Case cases[] = {
      {"junk" + good + "junk", "1, 0, 11, 2"},
      {marker + "\0"s, std::nullopt},                                         // no file version
      {marker + "FileVersion=1, 0, 11\0\0"s, std::nullopt},                   // three numbers
      {marker + "FileVersion=1, 0, 11, 2, 7\0\0"s, std::nullopt},             // five
      {marker + "FileVersion=1, 0, 70000, 2\0\0"s, std::nullopt},             // beyond 16 bits
      {marker + "FileVersion=1, 0, 11, 2\0ProductName=Quor"s, std::nullopt},  // cut short
      {marker + "FileVersion=1, 0, 11, 2\0Product\nName=x\0\0"s, std::nullopt},
      {marker + "FileVersion=1, 0, 11, 2\0ProductVersion=x\0\0"s, std::nullopt},
      {marker + "FileVersion=1, 0, 11, 2\0Notice=a\tb\0\0"s, std::nullopt},  // a tab in a value
      {marker + "FileVersion\0" + good, "1, 0, 11, 2"},                      // a false start, then the block
      {marker.substr(0, 10), std::nullopt},
  };
  // Only the version text is compared; an empty optional means that the whole block was refused,
  // even where its FileVersion entry was well formed.
  for (const Case& c : cases) {
    auto version = FindModuleVersion(c.bytes);
    EXPECT_EQ(version ? std::optional(version->fileVersionText) : std::nullopt, c.fileVersion);
  }
}

TEST(ModuleVersion, FurtherStringValuesAreReadByName) {
  const std::string bytes = Marker() +
                            "FileVersion=1, 0, 11, 2\0CompanyName=Orvanta\0"
                            "LegalCopyright=Line one\nLine two\0Empty=\0CompanyName=Later\0\0"s;
  const auto version = FindModuleVersion(bytes);
  ASSERT_TRUE(version);
  EXPECT_EQ(version->Value("LegalCopyright"), "Line one\nLine two");
  EXPECT_EQ(version->Value("CompanyName"), "Later");  // the last of a name, as for the versions
  EXPECT_EQ(version->Value("Empty"), "");
  // A name that is absent reads the same as one with an empty value, and names are matched by
  // case, as the next check shows.
  EXPECT_EQ(version->Value("Comments"), "");
  EXPECT_EQ(version->Value("companyname"), "");
}

// Spaces after the commas are optional, but there must be exactly four numbers of 16 bits each:
// 65535 is accepted and 65536 is not. A trailing comma, other separators and signs are refused.
TEST(ParseVersionNumbers, ReadsFourNumbersSeparatedByCommas) {
  struct Case {
    std::string_view text;
    std::optional<VersionNumbers> numbers;
  };
  const Case cases[] = {
      {"3, 0, 2, 5", VersionNumbers{3, 0, 2, 5}},
      {"3,0,2,5", VersionNumbers{3, 0, 2, 5}},
      {"65535, 0, 0, 1", VersionNumbers{65535, 0, 0, 1}},
      {"65536, 0, 0, 1", std::nullopt},
      {"3, 0", std::nullopt},
      {"3, 0, 2, 5,", std::nullopt},
      {"3. 0. 2. 5", std::nullopt},
      {"-3, 0, 2, 5", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseVersionNumbers(c.text), c.numbers) << c.text;
}

TEST(ModulePath, NamesTheLibraryThatHoldsAnAddress) {
  void* handle = qvcom::LoadComponentLibrary(kComponent);
  ASSERT_NE(handle, nullptr);
  void* entry = ::dlsym(handle, qvcom::kGetClassObjectEntry);
  ASSERT_NE(entry, nullptr);
  // ModulePathOf returns an absolute, normalised path, so this equality holds only if
  // QV_TEST_COMPONENT is written in that form too.
  EXPECT_EQ(ModulePathOf(entry), kComponent);
  EXPECT_NE(kComponent.find("/stage/sys/ocx/"), std::string::npos);
}

TEST(ModulePath, TheMainProgramIsNamedByItsFile) {
  EXPECT_EQ(ThisModulePath(), ExePath());
  // Static, so that it lies in the program's own image; an ordinary local would be on the stack,
  // which belongs to no module.
  static const int inMainProgram = 0;
  EXPECT_EQ(ModulePathOf(&inMainProgram), ExePath());
}

TEST(ModulePath, AnAddressOutsideEveryModuleHasNoPath) {
  int onTheStack = 0;
  EXPECT_EQ(ModulePathOf(&onTheStack), std::nullopt);
  EXPECT_EQ(ModulePathOf(nullptr), std::nullopt);
}

// Ids other than 0 are handed out in the order modules are first asked about, so the test relies
// on their being positive, stable and distinct, not on particular values.
TEST(ModuleId, TheMainProgramIsZeroAndALibraryKeepsItsId) {
  EXPECT_EQ(ThisModuleId(), kMainProgramId);
  EXPECT_EQ(ModulePathOfId(kMainProgramId), ExePath());

  void* handle = qvcom::LoadComponentLibrary(kComponent);
  ASSERT_NE(handle, nullptr);
  void* entry = ::dlsym(handle, qvcom::kGetClassObjectEntry);
  const auto id = ModuleIdOf(entry);
  ASSERT_TRUE(id);
  EXPECT_GT(*id, 0);
  EXPECT_EQ(ModuleIdOf(entry), id);
  EXPECT_EQ(ModulePathOfId(*id), kComponent);

  auto compat = ModuleIdOf(reinterpret_cast<const void*>(&ModulePathOfId));
  ASSERT_TRUE(compat);
  EXPECT_NE(*compat, *id);
}

TEST(ModuleId, UnknownIdsAndAddressesHaveNothing) {
  int onTheStack = 0;
  EXPECT_EQ(ModuleIdOf(&onTheStack), std::nullopt);
  // One id is negative and the other far above the number of modules this process asks about, so
  // both ends of the range check are covered.
  for (std::int32_t id : {-1, 100000}) EXPECT_EQ(ModulePathOfId(id), std::nullopt) << id;
}

}  // namespace
