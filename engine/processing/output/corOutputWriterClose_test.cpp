// How a run's file ends: finished, empty, marked as failed, or cut short by
// a file system that refuses to take more.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compat/testing/file_size_cap.h"
#include "compat/testing/hostile_paths.h"
#include "compat/text/path_text.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/output/corOutputWriter.h"
#include "engine/processing/output/testing/OutputHarness.h"

namespace {

using qvtest::ExpectRaised;
using qvtest::OutputHarness;

const std::string kBanner = "[ This file has been processed with errors!!! ]\r\n";

// A path as the engine is given it: its bytes as they are.
utlBstring Name(const std::filesystem::path& path) { return utlBstring(qvtext::PathToUtf16(path.native())); }

std::set<std::string> FilesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(ErrorFileName, TheExtensionOfTheLastPathElementBecomesErr) {
  const struct {
    const char16_t* name;
    const char16_t* expected;
  } cases[] = {
      {u"C:\\out\\part.tap", u"C:\\out\\part.err"},
      {u"C:\\out\\part", u"C:\\out\\part.err"},
      {u"C:\\out.old\\part", u"C:\\out.old\\part.err"},
      {u"/tmp/out.old/part", u"/tmp/out.old/part.err"},
      {u"/tmp/part.nc.tap", u"/tmp/part.nc.err"},
      {u"part.", u"part.err"},
      {u"part.err", u"part.err"},
  };
  for (const auto& c : cases) EXPECT_EQ(corOutputWriter::ErrorFileName(c.name), c.expected) << Name(c.name).ToUtf8();
}

TEST(FailedRun, TheFileGetsTheBannerAndTheErrName) {
  const struct {
    const char* folder;
    const char* name;
    const char* renamed;
  } cases[] = {
      {"out", "part.tap", "part.err"},
      {"out", "part", "part.err"},
      {"out.old", "part", "part.err"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + "/" + c.name);
    OutputHarness h;
    std::filesystem::create_directory(h.Path(c.folder));
    const auto file = h.Path(c.folder) / c.name;
    const auto renamed = h.Path(c.folder) / c.renamed;
    h.output.SetFileName(Name(file));
    h.Write({u"\r\nN10 G0", u"\r\nN20"}, false);
    h.output.CloseWithErrors();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(OutputHarness::ReadBytes(renamed), kBanner + "N10 G0\r\nN20");
    EXPECT_EQ(h.output.GetFileName(), Name(renamed));
    EXPECT_TRUE(h.info.messages.empty());
  }
}

TEST(FailedRun, AnEarlierErrFileIsReplaced) {
  OutputHarness h;
  h.SetFile("part.tap");
  std::ofstream(h.Path("part.err")) << "older run";
  h.Write({std::u16string(5000, u'x')}, false);
  h.output.CloseWithErrors();
  EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.err")), kBanner + std::string(5000, 'x'));
}

// Where ".err" cannot be taken the marked file keeps the output's name,
// but only where nothing stands there: an earlier file at the output path
// stays, and the marked file is then not kept.
TEST(FailedRun, ARefusedRenameKeepsTheOutputsNameOnlyWhereNothingStandsThere) {
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "an earlier NC file" : "no earlier NC file");
    OutputHarness h;
    h.SetFile("part.tap");
    std::filesystem::create_directories(h.Path("part.err") / "inside");
    if (earlier) std::ofstream(h.Path("part.tap")) << "earlier program";
    h.Write({u"N10"}, false);
    h.output.CloseWithErrors();
    EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.tap")), earlier ? "earlier program" : kBanner + "N10");
    EXPECT_EQ(FilesIn(h.folder.Path()), (std::set<std::string>{"part.err", "part.tap"}));
    EXPECT_EQ(h.output.GetFileName(), Name(h.Path("part.tap")));
    ASSERT_EQ(h.info.messages.size(), 1u);
    EXPECT_EQ(h.info.messages[0].flagOrKind, utlInfoOutput::kWarningKind);
    EXPECT_EQ(h.info.messages[0].format, earlier
                                             ? u"The file processed with errors is not kept: %1 cannot be replaced (%2)"
                                             : u"The file processed with errors keeps the name %1: %2 cannot be "
                                               u"replaced (%3)");
  }
}

TEST(EmptyRun, FailsAndLeavesNoFile) {
  OutputHarness h;
  h.SetFile("part.tap");
  h.Write({u"", u""}, false);
  const auto empty = ExpectRaised(h.info, 55, [&] { h.output.Close(); });
  EXPECT_EQ(empty.flagOrKind, 1);
  EXPECT_EQ(empty.format, u"Output is empty");
  EXPECT_EQ(h.info.GetMessageCategory(), utlInfoOutput::kError);
  h.output.CloseWithErrors();
  EXPECT_TRUE(std::filesystem::is_empty(h.folder.Path()));
}

TEST(FinishedRun, CloseAndLaterClosesLeaveTheFileAlone) {
  OutputHarness h;
  h.SetFile("part.tap");
  h.Write({u"N10"});
  h.output.Close();
  h.output.CloseWithErrors();
  EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.tap")), "N10");
  EXPECT_FALSE(std::filesystem::exists(h.Path("part.err")));
}

std::filesystem::path FileBeingWritten(const OutputHarness& h) {
  const std::filesystem::path found = h.FileBeingWritten("part.tap");
  EXPECT_EQ(found.extension(), ".incomplete");
  return found;
}

// An NC file of an earlier run stays as it was while a run writes; the
// run's file takes its place only when the run has succeeded.
TEST(EarlierFile, StaysUntilTheRunSucceedsAndIsThenReplacedWhole) {
  OutputHarness h;
  h.SetFile("part.tap");
  std::ofstream(h.Path("part.tap")) << "earlier program";
  ::chmod(h.Path("part.tap").c_str(), 0640);
  h.Write({std::u16string(5000, u'x'), u"N20"}, false);
  EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.tap")), "earlier program");
  EXPECT_EQ(OutputHarness::ReadBytes(FileBeingWritten(h)), std::string(4096, 'x'));
  h.output.Close();
  EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.tap")), std::string(5000, 'x') + "N20");
  EXPECT_EQ(FilesIn(h.folder.Path()), std::set<std::string>{"part.tap"});
  // Who may read the NC file stays as it was.
  EXPECT_EQ(std::filesystem::status(h.Path("part.tap")).permissions(), std::filesystem::perms(0640));
  EXPECT_TRUE(h.info.messages.empty());
}

// A failed run leaves the earlier NC file at the output path as it was,
// and its own file marked beside it; nothing when it wrote nothing. The
// marked listing of a debug run keeps the output's name where nothing
// stands there, else it goes to ".err".
TEST(EarlierFile, AFailedRunKeepsItAndMarksItsOwnFileBesideIt) {
  const std::string listingMark =
      "<html><head><style></style></head><body><div style='background-color:#FF0000;color:#FFFF00;font:bold "
      "16 Arial'>" +
      kBanner;
  const struct {
    const char* what;
    int mode;
    bool earlier;
    std::vector<std::u16string> texts;
    const char* marked;  // the marked file's name, or null for none
  } cases[] = {
      {"NC file", OutputHarness::kNormal, true, {u"N10"}, "part.err"},
      {"nothing written", OutputHarness::kNormal, true, {u""}, nullptr},
      {"listing over an earlier one", OutputHarness::kDebug, true, {u"N10"}, "part.err"},
      {"listing", OutputHarness::kDebug, false, {u"N10"}, "part.tap"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OutputHarness h(c.mode);
    h.SetFile("part.tap");
    if (c.earlier) std::ofstream(h.Path("part.tap")) << "earlier program";
    h.Write(c.texts, false);
    h.output.CloseWithErrors();
    std::set<std::string> left;
    if (c.earlier) left.insert("part.tap");
    if (c.marked) left.insert(c.marked);
    EXPECT_EQ(FilesIn(h.folder.Path()), left);
    if (c.earlier) {
      EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.tap")), "earlier program");
    }
    if (c.marked) {
      const std::string& mark = c.mode == OutputHarness::kDebug ? listingMark : kBanner;
      EXPECT_EQ(OutputHarness::ReadBytes(h.Path(c.marked)).rfind(mark, 0), 0u);
    }
  }
}

// An output that is itself named ".err": the marked file takes that name
// only where no earlier file stands there.
TEST(EarlierFile, AFailedRunToAnErrFileKeepsTheEarlierOne) {
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier);
    OutputHarness h;
    h.SetFile("part.err");
    if (earlier) std::ofstream(h.Path("part.err")) << "earlier program";
    h.Write({u"N10"}, false);
    h.output.CloseWithErrors();
    EXPECT_EQ(FilesIn(h.folder.Path()), std::set<std::string>{"part.err"});
    EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.err")), earlier ? "earlier program" : kBanner + "N10");
    EXPECT_EQ(h.info.messages.size(), earlier ? 1u : 0u);
  }
}

// A run that neither finished nor marked its file (its engine reset or
// destroyed midway) leaves nothing of it, and the earlier file as it was.
TEST(EarlierFile, AnUnfinishedRunLeavesNothingOfItsOwn) {
  for (const bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "destroyed" : "reset");
    qvtest::TempFolder folder;
    {
      OutputHarness h;
      h.output.SetFileName(utlBstring::FromUtf8((folder.Path() / "part.tap").string()));
      std::ofstream(folder.Path() / "part.tap") << "earlier program";
      h.Write({std::u16string(5000, u'x')}, false);
      if (!destroyed) h.output.Reset();
    }
    EXPECT_EQ(FilesIn(folder.Path()), std::set<std::string>{"part.tap"});
    EXPECT_EQ(OutputHarness::ReadBytes(folder.Path() / "part.tap"), "earlier program");
  }
}

// What the run would not replace, it refuses before writing anything: a
// folder, a file its owner made read-only (for the superuser too), a FIFO.
// A device takes the text directly.
TEST(EarlierFile, WhatCannotBeReplacedIsRefusedAndADeviceIsWrittenDirectly) {
  OutputHarness h;
  std::filesystem::create_directory(h.Path("folder.tap"));
  ::mkfifo(h.Path("fifo.tap").c_str(), 0600);
  std::ofstream(h.Path("kept.tap")) << "read-only program";
  ::chmod(h.Path("kept.tap").c_str(), 0444);
  const struct {
    const char* name;
    utlBstring reason;
  } cases[] = {
      {"folder.tap", utlInfoOutput::SystemErrorText(EISDIR)},
      {"fifo.tap", u"it is a FIFO, not a regular file"},
      {"kept.tap", u"it is read-only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    h.SetFile(c.name);
    const auto refused = ExpectRaised(h.info, 126, [&] { h.output.Open(); });
    EXPECT_EQ(refused.args.at(0), Name(h.Path(c.name)).c_str());
    EXPECT_EQ(refused.args.at(1), c.reason.c_str());
    // The run's failure path then changes nothing either.
    h.output.CloseWithErrors();
  }
  EXPECT_EQ(OutputHarness::ReadBytes(h.Path("kept.tap")), "read-only program");
  EXPECT_EQ(FilesIn(h.folder.Path()), (std::set<std::string>{"fifo.tap", "folder.tap", "kept.tap"}));

  h.output.SetFileName(u"/dev/null");
  h.Write({u"N10"});
  h.Write({u"N10"}, false);
  h.output.CloseWithErrors();
  EXPECT_TRUE(std::filesystem::exists("/dev/null"));
  EXPECT_EQ(h.output.GetFileName(), u"/dev/null");
}

// Every file of a run (the NC file, a failed run's marked file, the debug
// listing) on the table of hostile paths.
std::string WrittenByAReferenceRun(const std::function<bool(const std::filesystem::path&)>& write,
                                   const std::string& name) {
  qvtest::TempFolder folder;
  EXPECT_TRUE(write(folder.Path() / name));
  return OutputHarness::ReadBytes(folder.Path() / name);
}

TEST(HostilePaths, TheNcFileAndTheDebugListing) {
  for (const int mode : {OutputHarness::kNormal, OutputHarness::kDebug}) {
    SCOPED_TRACE(mode == OutputHarness::kDebug ? "debug listing" : "NC file");
    const auto write = [mode](const std::filesystem::path& target) {
      OutputHarness h(mode);
      h.output.SetFileName(Name(target));
      try {
        h.Write({u"N10 G0 X1", u"\r\nN20 G1 Y2"});
      } catch (const utlReportedError&) {
        return false;
      }
      return true;
    };
    const std::string name = mode == OutputHarness::kDebug ? "part.htm" : "part.tap";
    qvtest::RunHostilePathTable({name, WrittenByAReferenceRun(write, name)}, write);
  }
}

// A failed run's file goes to "<output>.err" where that may be replaced,
// else it is marked under the output's own name; never through what stands
// at the ".err" name.
TEST(HostilePaths, TheMarkedFileOfAFailedRun) {
  const auto write = [](const std::filesystem::path& target) {
    OutputHarness h;
    std::filesystem::path output = target;
    output.replace_extension(".tap");
    h.output.SetFileName(Name(output));
    try {
      h.Write({u"N10 G0 X1"}, false);
    } catch (const utlReportedError&) {
      return false;
    }
    h.output.CloseWithErrors();
    return h.output.GetFileName() == Name(target);
  };
  qvtest::HostileWriter writer{"part.err", kBanner + "N10 G0 X1"};
  writer.writesDevices = false;
  writer.keepsMode = false;  // the output's file, with the output's mode
  qvtest::RunHostilePathTable(writer, write);
}

// In a sticky shared folder another user's file at the output's name is
// refused with a message that says so, before anything is written.
TEST(HostilePaths, AnotherUsersFileInAStickyFolderIsRefusedWithItsReason) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to change user";
  OutputHarness h;
  ::chmod(h.folder.Path().c_str(), 01777);
  std::ofstream(h.Path("part.tap")) << "planted";
  ::chmod(h.Path("part.tap").c_str(), 0666);
  h.SetFile("part.tap");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(qvtest::kOtherGroup) != 0 || ::setuid(qvtest::kOtherUser) != 0) ::_exit(3);
    try {
      h.output.Open();
    } catch (const utlReportedError&) {
      const auto& m = h.info.errors;
      ::_exit(m.size() == 1 && m[0].number == 126 &&
                      m[0].args.at(1) == u"it belongs to another user, and in its folder only they may replace it"
                  ? 0
                  : 1);
    }
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.tap")), "planted");
}

// A full disk: the file system takes no byte of the output. The run fails
// naming the file and the system's reason.
TEST(WriteFailure, AFullDiskFailsTheRunAndLeavesNoFileThatLooksComplete) {
  for (const bool atClose : {false, true}) {
    SCOPED_TRACE(atClose ? "at close" : "at a flush");
    OutputHarness h;
    h.SetFile("part.tap");
    std::ofstream(h.Path("part.tap")) << "earlier program";
    const std::u16string text = atClose ? u"N10" : std::u16string(5000, u'x');
    {
      qvtest::FileSizeCap cap(0);
      const auto full = ExpectRaised(h.info, 143, [&] { h.Write({text}); });
      EXPECT_EQ(full.flagOrKind, 1);
      EXPECT_EQ(full.format, u"Cannot write the output file %1: %2");
      ASSERT_EQ(full.args.size(), 2u);
      EXPECT_EQ(full.args[0], Name(h.Path("part.tap")).c_str());
      EXPECT_EQ(full.args[1], utlInfoOutput::SystemErrorText(EFBIG));
    }
    h.output.CloseWithErrors();
    // Nothing reached the file, so nothing of it is left.
    EXPECT_EQ(FilesIn(h.folder.Path()), std::set<std::string>{"part.tap"});
    EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.tap")), "earlier program");
  }
}

// A disk that fills up in the middle of the run: the file ends at the
// failure, without a gap, and is kept as ".err" only with its mark at its
// start; where the mark cannot go in, it is not kept, and a warning says
// why. The earlier NC file stays either way.
TEST(WriteFailure, AFileCutShortIsKeptOnlyWithItsMark) {
  for (const bool roomForBanner : {true, false}) {
    SCOPED_TRACE(roomForBanner ? "banner fits" : "no room for the banner");
    OutputHarness h;
    h.SetFile("part.tap");
    std::ofstream(h.Path("part.tap")) << "earlier program";
    {
      qvtest::FileSizeCap cap(6000);
      const auto error = ExpectRaised(h.info, 143, [&] {
        h.Write({std::u16string(4096, u'a'), std::u16string(5000, u'b'), std::u16string(10, u'c')});
      });
      EXPECT_EQ(error.args.at(1), utlInfoOutput::SystemErrorText(EFBIG));
      if (!roomForBanner) h.output.CloseWithErrors();
    }
    if (roomForBanner) h.output.CloseWithErrors();
    const std::string kept = std::string(4096, 'a') + std::string(6000 - 4096, 'b');
    EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.tap")), "earlier program");
    if (roomForBanner) {
      EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.err")), kBanner + kept);
      EXPECT_TRUE(h.info.messages.empty());
    } else {
      EXPECT_EQ(FilesIn(h.folder.Path()), std::set<std::string>{"part.tap"});
      ASSERT_EQ(h.info.messages.size(), 1u);
      EXPECT_EQ(h.info.messages[0].format,
                u"The file processed with errors is not kept: its mark cannot be written (%1)");
      EXPECT_EQ(h.info.messages[0].args.at(0), utlInfoOutput::SystemErrorText(EFBIG));
    }
    // The run's error stays the stored one.
    EXPECT_EQ(h.info.GetStoredCode(), -143);
  }
}

// A whole NC file whose earlier file was made read-only while the run wrote
// cannot take its name: the earlier file stays, the run fails saying so,
// and the whole file is kept marked beside it, which a warning names.
TEST(EarlierFile, AWholeFileThatCannotTakeTheNameIsKeptMarkedAndNamed) {
  OutputHarness h;
  h.SetFile("part.tap");
  std::ofstream(h.Path("part.tap")) << "earlier program";
  h.Write({u"N10", u"M30"}, false);
  ::chmod(h.Path("part.tap").c_str(), 0444);
  const auto error = ExpectRaised(h.info, 143, [&] { h.output.Close(); });
  EXPECT_EQ(error.format, u"The NC file is written whole, but cannot replace the output file %1: %2");
  ASSERT_EQ(error.args.size(), 2u);
  EXPECT_EQ(error.args[0], Name(h.Path("part.tap")).c_str());
  EXPECT_EQ(error.args[1], u"it is read-only");
  h.output.CloseWithErrors();
  EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.tap")), "earlier program");
  EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.err")), kBanner + "N10M30");
  EXPECT_EQ(FilesIn(h.folder.Path()), (std::set<std::string>{"part.tap", "part.err"}));
  ASSERT_EQ(h.info.messages.size(), 1u);
  EXPECT_EQ(h.info.messages[0].format, u"The whole NC file is kept as %1, marked as processed with errors");
  EXPECT_EQ(h.info.messages[0].args.at(0), Name(h.Path("part.err")).c_str());
}

}  // namespace
