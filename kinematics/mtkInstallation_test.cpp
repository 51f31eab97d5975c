// The installation root as found from the transformer library's own path,
// and the files that model names stand for.
#include "kinematics/mtkInstallation.h"

#include <gtest/gtest.h>

#include "kinematics/mtkKbfReader.h"

namespace {

TEST(Installation, RootsAreTheTextBeforeTheLibrarysFolder) {
  const struct {
    const char* modulePath;
    std::optional<std::string> root;
    std::optional<std::string> meshRoot;
  } cases[] = {
      {"/opt/q/sys/ocx/qvlKinematics.so", "/opt/q/", "/opt/q/"},
      {"sys/ocx/qvlKinematics.so", "", ""},
      // The first occurrence counts.
      {"/a/sys/ocx/qvlKinematics/sys/ocx/qvlKinematics.so", "/a/", "/a/"},
      // Another library in the folder: meshes only.
      {"/opt/q/sys/ocx/libqvlKinematics.so", std::nullopt, "/opt/q/"},
      // The comparison is case-sensitive.
      {"/opt/q/SYS/ocx/qvlKinematics.so", std::nullopt, std::nullopt},
      {"/opt/q/build/tests/kinematics_definition_test", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mtkInstallationRootOf(c.modulePath), c.root) << c.modulePath;
    EXPECT_EQ(mtkMeshRootOf(c.modulePath), c.meshRoot) << c.modulePath;
  }
}

TEST(Installation, ThisModuleIsTheProgramThatLinksTheLibrary) {
  // The tests link the library into a program outside sys/ocx: no root.
  EXPECT_NE(mtkThisModulePath().find("kinematics_definition_test"), std::string::npos);
  EXPECT_EQ(mtkInstallationRootOf(mtkThisModulePath()), std::nullopt);
}

TEST(Installation, ModelNamesWithTheTemplatesPrefixResolveBelowTheRoot) {
  const std::optional<std::string> root = "/q/";
  EXPECT_EQ(ResolveModelPath(u"Quorvel:spindle.kbf", root), "/q/file/browser/mtd_templates/spindle.kbf");
  EXPECT_EQ(ResolveModelPath(u"Quorvel:", root), "/q/file/browser/mtd_templates/");
  EXPECT_EQ(ResolveModelPath(u"Quorvel:spindle.kbf", std::nullopt), std::nullopt);
  // Anything else is used as it is; the prefix counts only at the start.
  EXPECT_EQ(ResolveModelPath(u"models/x.kbf", std::nullopt), "models/x.kbf");
  EXPECT_EQ(ResolveModelPath(u"/m/Quorvel:x.kbf", root), "/m/Quorvel:x.kbf");
  EXPECT_EQ(ResolveModelPath(u"quorvel:x.kbf", root), "quorvel:x.kbf");
}

}  // namespace
