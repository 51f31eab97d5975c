/*
 * Checks both ways of reading a version block, against real modules and against small files
 * written into a temporary folder. The first tests follow Load through the file version to its
 * short form, including failed loads. The later ones read whole blocks for product texts and
 * string values. The two formatting rules are also tested directly on tables of inputs, without
 * any file.
 */
#include "engine/foundation/util/utlVersion.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"

namespace {

utlBstring U16(const std::string& utf8) { return utlBstring::FromUtf8(utf8); }

TEST(utlVersion, ReadsTheFileVersionOfAModule) {
  qvtest::TempFolder folder;
  const auto plain = folder.Path() / "plain.so";
  std::ofstream(plain) << "no version block\n";
  // The running test binary serves as a module with a block of its own, so its expected version,
  // "3, 0, 2, 5", depends on how this test is built.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

  const struct {
    utlBstring path;
    int loaded;
    std::u16string file, shortVersion;
  } cases[] = {
      {U16(QV_VERSIONED_MODULE), 1, u"3, 0, 17, 2", u"3, 0"},
      {U16(self), 1, u"3, 0, 2, 5", u"3, 0"},
      {U16(plain.string()), 0, u"", u""},
      {U16((folder.Path() / "missing.so").string()), 0, u"", u""},
      {u"", 0, u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.ToUtf8());
    utlVersion version;
    EXPECT_EQ(version.Load(c.path.c_str()), c.loaded);
    // Holds for the failing rows too: the path is kept although no version was read.
    EXPECT_EQ(version.GetModulePath(), c.path);
    EXPECT_EQ(version.GetFileVersion(), c.file);
    EXPECT_EQ(version.GetShortVersion(), c.shortVersion);
    qvcom::Bstr out;
    version.GetShortVersionBSTR(&out);
    // A failed load still hands out a string that is empty but not null.
    EXPECT_FALSE(out.IsNull());
    EXPECT_EQ(out.Str(), c.shortVersion);
  }
}

// Getters must work before any Load, and a null path must behave like the empty one.
TEST(utlVersion, NullPathAndNothingLoaded) {
  utlVersion version;
  EXPECT_EQ(version.GetFileVersion(), u"");
  EXPECT_EQ(version.Load(nullptr), 0);
  EXPECT_EQ(version.GetModulePath(), u"");
  EXPECT_EQ(version.GetShortVersion(), u"");
}

// The rule only looks for commas, so spacing is kept as written and parts may be empty: ",," has
// its second comma at index 1 and yields ",". "3, 0," qualifies because its second comma is there
// even with nothing after it.
TEST(utlVersion, ShortVersionEndsBeforeTheSecondComma) {
  const struct {
    std::u16string file, shortVersion;
  } cases[] = {
      {u"3, 0, 17, 2", u"3, 0"},
      {u"3,0,17,2", u"3,0"},
      {u"3, 0, 17", u"3, 0"},
      {u"3, 0,", u"3, 0"},
      {u"3, 0", u""},
      {u"3", u""},
      {u"", u""},
      {u"3,", u""},
      {u",", u""},
      {u",,", u","},
      {u"12, 345, 6", u"12, 345"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(utlVersion::ShortVersionOf(c.file), c.shortVersion) << utlBstring(c.file).ToUtf8();
}

// A module file holding a block; the marker is built at run time, so that
// this test's own file keeps its real block as its first.
std::filesystem::path WriteModule(const std::filesystem::path& folder, const char* name, const std::string& entries) {
  const std::string reversed = "KCOLB-NOISREV-LEVROUQ";
  const auto file = folder / name;
  // Each entry brings its own closing zero, so the extra zero written after them leaves an empty
  // entry before "tail". Binary mode keeps the bytes exactly as given.
  std::ofstream(file, std::ios::binary) << "head" << std::string(reversed.rbegin(), reversed.rend()) << '\0' << entries
                                        << '\0' << "tail";
  return file;
}

TEST(utlVersion, ProductVersionTextsAndStringValuesOfTheProgramsBlock) {
  using namespace std::string_literals;
  qvtest::TempFolder folder;
  // The entry strings need the `s` suffix: it keeps the embedded zeros, where a plain literal
  // converted to std::string would end at the first one. The "bare.so" row shows that a missing
  // product version empties both version texts while Comments can still be read.
  const struct {
    const char* name;
    std::string path;
    std::u16string shortText, longText, company, copyright, comments, special;
  } cases[] = {
      {"a block with everything",
       WriteModule(folder.Path(), "full.so",
                   "FileVersion=1, 0, 0, 0\0ProductVersion=3, 2, 1, 45\0CompanyName=Orvanta\0"
                   "LegalCopyright=First line\nSecond line\0Comments=Built today\0SpecialBuild=Spring\0"s)
           .string(),
       u"3, 2, 1, 45", u"Quorvel 3.021 CodeBase 00045", u"Orvanta", u"First line\nSecond line", u"Built today",
       u"Spring"},
      {"the test's own block", std::filesystem::read_symlink("/proc/self/exe").string(), u"3, 0, 2, 5",
       u"Quorvel 3.002 CodeBase 00005", u"", u"", u"", u""},
      {"no product version", WriteModule(folder.Path(), "bare.so", "FileVersion=1, 0, 0, 0\0Comments=x\0"s).string(),
       u"", u"", u"", u"", u"x", u""},
      {"no block", (folder.Path() / "missing.so").string(), u"", u"", u"", u"", u"", u""},
      {"no path", "", u"", u"", u"", u"", u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    utlVersion version;
    version.LoadVersionBlock(c.path);
    EXPECT_EQ(version.GetProductVersionText(false), c.shortText);
    EXPECT_EQ(version.GetProductVersionText(true), c.longText);
    EXPECT_EQ(version.GetCompanyName(), c.company);
    EXPECT_EQ(version.GetLegalCopyright(), c.copyright);
    EXPECT_EQ(version.GetComments(), c.comments);
    EXPECT_EQ(version.GetSpecialBuild(), c.special);
  }
}

// Precision sets a minimum width and never cuts digits. Minor 12 and third part 7 join as "127",
// and 12345 after the literal 0 becomes "012345". In the last row 100 and 10 join as "10010",
// while a last part of 0 still fills four digits, giving "00000".
TEST(utlVersion, LongProductVersionPadsTheMinorAndTheLastPart) {
  const struct {
    std::uint16_t parts[4];
    std::u16string text;
  } cases[] = {
      {{3, 0, 2, 5}, u"Quorvel 3.002 CodeBase 00005"},
      {{3, 12, 7, 12345}, u"Quorvel 3.127 CodeBase 012345"},
      {{65535, 100, 10, 0}, u"Quorvel 65535.10010 CodeBase 00000"},
  };
  for (const auto& c : cases) EXPECT_EQ(utlVersion::ProductVersionText(c.parts, true), c.text);
}

}  // namespace
