// Names a run derives from its paths, and the product version in the form
// the engine writes into the NC program.
#include <gtest/gtest.h>

#include "batch/qvlBatchPaths.h"
#include "batch/qvlProductVersion.h"
#include "compat/module/build_version.h"
#include "compat/text/unicode.h"

namespace {

TEST(BatchPaths, DefaultOutputReplacesTheFileNamesExtension) {
  const struct {
    std::u16string source, output;
  } cases[] = {
      {u"/in/part.cut", u"/in/part.tap"},
      {u"part.cut", u"part.tap"},
      {u"/in/part", u"/in/part.tap"},
      // A dot in a folder's name is not the file's extension.
      {u"/rel.2/part", u"/rel.2/part.tap"},
      {u"/in/x.y.cut", u"/in/x.y.tap"},
      {u"/in/part.", u"/in/part.tap"},
      {u"/in/.hidden", u"/in/.hidden.tap"},
      // A held document has no path: the NC file is "tap" in the program's folder.
      {u"", u"tap"},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultOutputPath(c.source), c.output) << qvtext::Utf16ToUtf8(c.source);
}

TEST(BatchPaths, BaseNameEndsAtTheFileNamesFirstDot) {
  const struct {
    std::u16string path, base;
  } cases[] = {
      {u"/out/job.rev2.tap", u"job"},
      {u"C:\\out\\a.b.tap", u"a"},
      {u"/opt/mill.qvopt", u"mill"},
      {u"/rel.2/part", u"part"},
      {u".profile", u".profile"},
      {u"/job.tap", u"job"},
      {u"job", u"job"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(FileBaseName(c.path), c.base) << qvtext::Utf16ToUtf8(c.path);
}

TEST(BatchPaths, ExtensionIsTheFileNamesInLowerCase) {
  const struct {
    std::u16string path, extension;
  } cases[] = {
      {u"/in/x.CXM", u"cxm"}, {u"/in/x.y.Xml", u"xml"}, {u"part.cut", u"cut"}, {u"/in/x.dat", u"dat"},
      {u"/in/part", u""},     {u"/rel.2/part", u""},   {u".profile", u""},   {u"part.", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(FileExtensionLower(c.path), c.extension) << qvtext::Utf16ToUtf8(c.path);
}

TEST(ProductVersion, EngineParameterJoinsTheSecondAndThirdParts) {
  const struct {
    std::u16string version, parameter;
  } cases[] = {
      {u"4.5.6.7", u"4.56 CB07"},
      {u"1.2.3.4", u"1.23 CB04"},
      {u"3.0.2.15", u"3.02 CB015"},
      {u"3.0", u"3.0 CB0"},
      {u"", u". CB0"},
      {u"1.2.3.4.5", u"1.23 CB04"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProductVersionParameter(c.version), c.parameter);
}

TEST(ProductVersion, IsTheBuildsVersionWithDots) {
  const auto& v = qvmodule::kBuildVersion;
  const std::string expected =
      std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
  EXPECT_EQ(GetModuleProductVersion(), std::u16string(expected.begin(), expected.end()));
}

}  // namespace
