#include "batch/qvlHardStop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "compat/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// What the hard stop removes is what this process is writing: its open
// ".incomplete" files, not another run's left behind, nor its other files.
TEST(HardStop, RemovesOnlyTheUnfinishedFilesThisProcessHasOpen) {
  qvtest::TempFolder folder;
  const fs::path mine = folder.Path() / "part.tap.Ab12Cd.incomplete";
  const fs::path another = folder.Path() / "part.tap.Zz99Yy.incomplete";
  const fs::path input = folder.Path() / "part.cut";
  for (const fs::path& file : {mine, another, input}) std::ofstream(file) << "x";
  const int writing = ::open(mine.c_str(), O_RDWR | O_CLOEXEC);
  const int reading = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writing, 0);
  ASSERT_GE(reading, 0);

  qvlHardStop::RemoveOpenTemporaries();

  EXPECT_FALSE(fs::exists(mine));
  EXPECT_TRUE(fs::exists(another));
  EXPECT_TRUE(fs::exists(input));
  ::close(writing);
  ::close(reading);
}

// A process asked to stop ends after the grace with its last words and exit
// code, unless the run ended and disarmed it first.
TEST(HardStop, EndsTheProcessAfterTheGraceUnlessDisarmed) {
  EXPECT_EXIT(
      {
        qvlHardStop::Arm({{2, "last words\n"}}, 130, std::chrono::milliseconds(50));
        for (;;) ::pause();
      },
      ::testing::ExitedWithCode(130), "last words");
  EXPECT_EXIT(
      {
        qvlHardStop::Arm({{2, "never\n"}}, 130, std::chrono::milliseconds(200));
        qvlHardStop::Disarm();
        ::usleep(400000);
        ::_exit(0);
      },
      ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
