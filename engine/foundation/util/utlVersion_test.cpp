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
    EXPECT_EQ(version.GetModulePath(), c.path);
    EXPECT_EQ(version.GetFileVersion(), c.file);
    EXPECT_EQ(version.GetShortVersion(), c.shortVersion);
    qvcom::Bstr out;
    version.GetShortVersionBSTR(&out);
    EXPECT_FALSE(out.IsNull());
    EXPECT_EQ(out.Str(), c.shortVersion);
  }
}

TEST(utlVersion, NullPathAndNothingLoaded) {
  utlVersion version;
  EXPECT_EQ(version.GetFileVersion(), u"");
  EXPECT_EQ(version.Load(nullptr), 0);
  EXPECT_EQ(version.GetModulePath(), u"");
  EXPECT_EQ(version.GetShortVersion(), u"");
}

TEST(utlVersion, ShortVersionEndsBeforeTheSecondComma) {
  const struct {
    std::u16string file, shortVersion;
  } cases[] = {
      {u"3, 0, 17, 2", u"3, 0"}, {u"3,0,17,2", u"3,0"}, {u"3, 0, 17", u"3, 0"}, {u"3, 0,", u"3, 0"},
      {u"3, 0", u""},            {u"3", u""},           {u"", u""},           {u"3,", u""},
      {u",", u""},               {u",,", u","},         {u"12, 345, 6", u"12, 345"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(utlVersion::ShortVersionOf(c.file), c.shortVersion) << utlBstring(c.file).ToUtf8();
}

}  // namespace
