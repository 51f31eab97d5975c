#include "batch/qvlHardStop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "compat/file/replace_gate.h"
#include "compat/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// What the hard stop removes is what this process is writing: its open
// ".XXXXXX.incomplete" files, not another run's left behind, nor its other
// files, nor an input whose name looks like a temporary's.
TEST(HardStop, RemovesOnlyTheUnfinishedFilesThisProcessHasOpen) {
  qvtest::TempFolder folder;
  struct Case {
    const char* name;
    int flags;  // how this process has it open; -1: not open
    bool removed;
  } cases[] = {
      {"part.tap.Ab12Cd.incomplete", O_RDWR, true},
      {"part.tap.Zz99Yy.incomplete", -1, false},
      {"part.cut", O_RDONLY, false},
      {"job.incomplete", O_RDONLY, false},
      {"job.Ab12Cd.incomplete", O_RDONLY, false},
      {"notes.incomplete", O_WRONLY, false},
  };
  std::vector<int> open;
  for (const Case& c : cases) {
    std::ofstream(folder.Path() / c.name) << "x";
    if (c.flags < 0) continue;
    open.push_back(::open((folder.Path() / c.name).c_str(), c.flags | O_CLOEXEC));
    ASSERT_GE(open.back(), 0) << c.name;
  }

  qvlHardStop::RemoveOpenTemporaries();

  for (const Case& c : cases) EXPECT_EQ(fs::exists(folder.Path() / c.name), !c.removed) << c.name;
  for (int fd : open) ::close(fd);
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

// The end says what the run left: whether its NC file took its name, read
// once no file can take one any more; a rename under way when the grace
// runs out is waited for, and counts.
TEST(HardStop, SaysWhetherTheRunsNcFileTookItsName) {
  EXPECT_EXIT(
      {
        qvlHardStop::ForRun({{2, "nothing written\n"}}, {{2, "its NC file written\n"}});
        qvlHardStop::Arm({{2, "no run\n"}}, 130, std::chrono::milliseconds(50));
        for (;;) ::pause();
      },
      ::testing::ExitedWithCode(130), "^nothing written\n$");
  EXPECT_EXIT(
      {
        qvlHardStop::ForRun({{2, "nothing written\n"}}, {{2, "its NC file written\n"}});
        ASSERT_TRUE(qvfile::replace_gate::Enter());  // the rename, under way
        qvlHardStop::Arm({{2, "no run\n"}}, 130, std::chrono::milliseconds(50));
        ::usleep(300000);
        qvfile::replace_gate::Leave(true);
        for (;;) ::pause();
      },
      ::testing::ExitedWithCode(130), "^its NC file written\n$");
}

// Once the program has told how its runs ended, a stop that comes later
// ends it with that status, saying nothing more.
TEST(HardStop, AnEndAfterTheOutcomeWasToldKeepsItsStatus) {
  EXPECT_EXIT(
      {
        qvlHardStop::ForRun({{2, "nothing written\n"}}, {{2, "its NC file written\n"}});
        qvlHardStop::Settle(0);
        qvlHardStop::Arm({{2, "interrupted\n"}}, 130, std::chrono::milliseconds(50));
        for (;;) ::pause();
      },
      ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
