#include "common/components/cntComponentStartup.h"

#include <gtest/gtest.h>

#include "compat/classes/class_creation.h"
#include "compat/classes/test_component.h"
#include "compat/object/diagnostics.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"

namespace {

namespace fs = std::filesystem;

TEST(ComponentStartup, TheSysFolderIsTwoLevelsAboveTheProgram) {
  struct Case {
    const char* program;
    const char* sys;
  } cases[] = {
      {"/opt/quorvel/sys/exec/quorvel", "/opt/quorvel/sys"},
      {"/elsewhere/bin/qvlBatch", "/elsewhere"},  // outside a sys/exec pair too
      {"exec/qvlBatch", "exec"},
      {"qvlBatch", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SysFolderOf(c.program), c.sys) << c.program;
}

class StartupChecksTest : public ::testing::Test {
 protected:
  StartupChecksTest() {
    previous_ = qvcom::SetNoticeSink([this](std::u16string_view caption, std::u16string_view text) {
      notices_ += qvtext::Utf16ToUtf8(caption) + ": " + qvtext::Utf16ToUtf8(text) + "\n";
    });
    fs::create_directories(sys_.Path() / "ocx");
  }
  ~StartupChecksTest() override { qvcom::SetNoticeSink(previous_); }

  // A library with a register entry, one without, under names of our own.
  void Stage(const char* name, bool withEntry) {
    fs::copy_file(withEntry ? fs::path(QV_TEST_COMPONENT) : fs::path(QV_STAGE_DIR) / "sys/ocx/libqvcompat.so",
                  sys_.Path() / "ocx" / name);
  }
  bool Register(std::initializer_list<const char*> files) {
    const std::vector<const char*> list(files);
    return RegisterComponentLibraries(handles_, sys_.Path().string(), list);
  }

  qvtest::TempUserSettings settings_;
  qvtest::TempFolder sys_;
  std::string notices_;
  qvcom::NoticeSink previous_;
  ComponentHandleList handles_;
};

TEST_F(StartupChecksTest, AllLibrariesRegisteredKeepTheirHandlesInOrder) {
  Stage("one.so", true);
  Stage("two.so", true);
  EXPECT_TRUE(Register({"one.so", "two.so"}));
  EXPECT_EQ(handles_.size(), 2u);
  EXPECT_NE(handles_[0], handles_[1]);
  EXPECT_EQ(notices_, "");
  FreeComponentLibraries(handles_);
  EXPECT_TRUE(handles_.empty());
}

TEST_F(StartupChecksTest, AMissingLibraryStopsTheStartWithItsNameAndKeepsTheLoadedOnes) {
  Stage("one.so", true);
  Stage("two.so", true);
  Stage("four.so", true);
  EXPECT_FALSE(Register({"one.so", "two.so", "three.so", "four.so"}));
  EXPECT_EQ(notices_, "Quorvel startup error: Library 'three.so' cannot be loaded\n");
  EXPECT_EQ(handles_.size(), 2u);  // four.so is never touched
}

TEST_F(StartupChecksTest, ALibraryWithoutRegisterEntryStopsTheStartButItsHandleIsKept) {
  Stage("one.so", true);
  Stage("plain.so", false);  // the object layer: loadable, no register entry
  EXPECT_FALSE(Register({"one.so", "plain.so", "one.so"}));
  EXPECT_EQ(notices_, "Quorvel startup error: Library 'plain.so' cannot be loaded\n");
  EXPECT_EQ(handles_.size(), 2u);
}

// Settings others may write are never taken: the classes of the libraries
// the settings file did not take are kept for the run, which is said once,
// and the start goes on.
TEST_F(StartupChecksTest, ARegistrationTheSettingsRefuseIsKeptForTheRunAndTheStartGoesOn) {
  Stage("one.so", true);
  Stage("two.so", true);
  fs::permissions(settings_.File().parent_path(), fs::perms(0777));
  EXPECT_TRUE(Register({"one.so", "two.so"}));
  EXPECT_EQ(handles_.size(), 2u);
  const std::string once =
      "Quorvel startup error: The component libraries are registered for this run only: the settings file did not "
      "take their classes\n";
  EXPECT_NE(notices_.find(once), std::string::npos) << notices_;
  EXPECT_EQ(notices_.find(once), notices_.rfind(once)) << notices_;
  EXPECT_EQ(notices_.find("cannot be registered"), std::string::npos) << notices_;
  // The classes are found for the rest of the run, by ProgID too.
  qvcom::CLSID clsid;
  EXPECT_EQ(qvcom::CLSIDFromProgID(u"qvTest.Greeter", &clsid), qvcom::S_OK);
  EXPECT_EQ(clsid, qvtest::kGreeterClass.clsid);
  EXPECT_EQ(qvcom::CLSIDFromProgID(u"qvTest.Counter.1", &clsid), qvcom::S_OK);
  EXPECT_EQ(clsid, qvtest::kCounterClass.clsid);
  // Never written.
  EXPECT_FALSE(fs::exists(settings_.File()));
}

}  // namespace
