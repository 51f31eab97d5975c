/*
 * Checks how the sys folder is derived from the program path and that startup ends at the first
 * library it cannot use. The fixture makes a temporary sys folder with an empty ocx folder and
 * collects notices in a string, so a test can compare everything that was shown.
 */
#include "batch/qvlComponentStartup.h"

#include <gtest/gtest.h>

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
      {"/opt/quorvel/sys/exec/qvlBatch", "/opt/quorvel/sys"},
      {"/elsewhere/bin/qvlBatch", "/elsewhere"},  // outside a sys/exec pair too
      {"exec/qvlBatch", "exec"},
      {"qvlBatch", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SysFolderOf(c.program), c.sys) << c.program;
}

class StartupChecksTest : public ::testing::Test {
 protected:
  StartupChecksTest() {
    // The former sink is kept for the destructor to put back: the lambda captures this and must
    // not stay installed once the fixture is gone.
    previous_ = qvcom::SetNoticeSink([this](std::u16string_view caption, std::u16string_view text) {
      notices_ += qvtext::Utf16ToUtf8(caption) + ": " + qvtext::Utf16ToUtf8(text) + "\n";
    });
    fs::create_directories(sys_.Path() / "ocx");
  }
  ~StartupChecksTest() override { qvcom::SetNoticeSink(previous_); }

  qvtest::TempFolder sys_;
  std::string notices_;
  qvcom::NoticeSink previous_;
};

TEST_F(StartupChecksTest, AMissingLibraryStopsTheStartWithItsName) {
  EXPECT_FALSE(RunConsoleStartupChecks(sys_.Path().string()));
  // Comparing the whole string also shows that no library after langhub.so was reported.
  EXPECT_EQ(notices_, "Quorvel startup error: Library 'langhub.so' cannot be loaded\n");
}

TEST_F(StartupChecksTest, ALibraryWithoutRegisterEntryStopsTheStartToo) {
  // The object layer is a loadable library without a register entry.
  fs::copy_file(fs::path(QV_STAGE_DIR) / "sys/ocx/libqvcompat.so", sys_.Path() / "ocx/langhub.so");
  EXPECT_FALSE(RunConsoleStartupChecks(sys_.Path().string()));
  EXPECT_EQ(notices_, "Quorvel startup error: Library 'langhub.so' cannot be loaded\n");
}

}  // namespace
