// Names a run derives from its paths, and the product version in the form
// the engine writes into the NC program.
#include <gtest/gtest.h>

#include <initializer_list>

#include "batch/qvlBatchPaths.h"
#include "batch/qvlProductVersion.h"
#include "compat/module/build_version.h"
#include "compat/text/unicode.h"

namespace {

// One row of a table: the argument and the result it must give. Both strings are owned here, so
// the view passed to the derivation stays valid for the whole call.
struct Mapping {
  std::u16string given, expected;
};

// Takes a plain function pointer, so only derivations with exactly this signature fit; FullPath,
// which returns an optional, does not. A mismatch does not stop the loop: the later rows still
// run, and the message shows which input failed.
void ExpectEach(std::u16string (*derive)(std::u16string_view), std::initializer_list<Mapping> cases) {
  for (const Mapping& c : cases) EXPECT_EQ(derive(c.given), c.expected) << qvtext::Utf16ToUtf8(c.given);
}

// In "/rel.2/part" the last dot is at 4 but the name starts at 7, so nothing is cut and ".tap" is
// appended. "/in/part." has its dot at 8, inside the name, so the bare dot is replaced rather than
// doubled.
TEST(BatchPaths, DefaultOutputReplacesTheFileNamesExtension) {
  ExpectEach(DefaultOutputPath, {
                                    {u"/in/part.cut", u"/in/part.tap"},
                                    {u"part.cut", u"part.tap"},
                                    {u"/in/part", u"/in/part.tap"},
                                    // A dot in a folder's name is not the file's extension.
                                    {u"/rel.2/part", u"/rel.2/part.tap"},
                                    {u"/in/x.y.cut", u"/in/x.y.tap"},
                                    {u"/in/part.", u"/in/part.tap"},
                                    {u"/in/.hidden", u"/in/.hidden.tap"},
                                    // A held document has no path: "tap" in the program's folder.
                                    {u"", u"tap"},
                                });
}

// Unlike the extension, the base name is cut at the first dot: "job.rev2.tap" is cut at 3. A dot
// at 0 cuts nothing, which keeps ".profile" whole.
TEST(BatchPaths, BaseNameEndsAtTheFileNamesFirstDot) {
  ExpectEach(FileBaseName, {
                               {u"/out/job.rev2.tap", u"job"},
                               {u"C:\\out\\a.b.tap", u"a"},
                               {u"/opt/mill.qvopt", u"mill"},
                               {u"/rel.2/part", u"part"},
                               {u".profile", u".profile"},
                               {u"/job.tap", u"job"},
                               {u"job", u"job"},
                               {u"", u""},
                           });
}

// "part." does have an extension dot, but no text follows it, so it gives the same empty result as
// a name without one.
TEST(BatchPaths, ExtensionIsTheFileNamesInLowerCase) {
  ExpectEach(FileExtensionLower, {
                                     {u"/in/x.CXM", u"cxm"},
                                     {u"/in/x.y.Xml", u"xml"},
                                     {u"part.cut", u"cut"},
                                     {u"/in/x.dat", u"dat"},
                                     {u"/in/part", u""},
                                     {u"/rel.2/part", u""},
                                     {u".profile", u""},
                                     {u"part.", u""},
                                 });
}

TEST(ProductVersion, EngineParameterJoinsTheSecondAndThirdParts) {
  ExpectEach(ProductVersionParameter, {
                                          {u"4.5.6.7", u"4.56 CB07"},
                                          {u"1.2.3.4", u"1.23 CB04"},
                                          {u"3.0.2.15", u"3.02 CB015"},
                                          {u"3.0", u"3.0 CB0"},
                                          {u"", u". CB0"},
                                          {u"1.2.3.4.5", u"1.23 CB04"},
                                      });
}

TEST(ProductVersion, IsTheBuildsVersionWithDots) {
  const auto& v = qvmodule::kBuildVersion;
  // Built from the constant's four numbers, so a new build version needs no change here.
  const std::string expected =
      std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
  EXPECT_EQ(GetModuleProductVersion(), qvtext::Utf8ToUtf16(expected));
}

}  // namespace
