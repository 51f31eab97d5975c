#include "compat/file/output_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "compat/file/replace_gate.h"
#include "compat/testing/file_size_cap.h"
#include "compat/testing/hostile_paths.h"
#include "compat/testing/temp_folder.h"

namespace {

using qvfile::OutputFile;

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file written beside its target takes the target's name only when asked,
// also for a name as long as a folder takes.
TEST(OutputFile, AFileBesideItsTargetReplacesItWhenRenamed) {
  qvtest::TempFolder folder;
  for (const std::string& name : {std::string("part.tap"), std::string(250, 'n') + ".tap"}) {
    SCOPED_TRACE(name.size());
    const auto target = folder.Path() / name;
    std::ofstream(target) << "earlier";
    OutputFile file;
    ASSERT_TRUE(file.CreateBeside(target)) << std::strerror(file.Error());
    const auto beside = file.TemporaryPath();
    EXPECT_EQ(beside.parent_path(), folder.Path());
    EXPECT_EQ(beside.extension(), ".incomplete");
    EXPECT_LE(beside.filename().string().size(), 255u);
    ASSERT_TRUE(file.Append("new"));
    EXPECT_EQ(ReadBytes(target), "earlier");
    ASSERT_TRUE(file.ReplaceTarget());
    EXPECT_TRUE(file.TemporaryPath().empty());
    file.Close();
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_FALSE(std::filesystem::exists(beside));

    ASSERT_TRUE(file.CreateBeside(target));
    const auto dropped = file.TemporaryPath();
    ASSERT_TRUE(file.RemoveTemporary());
    EXPECT_FALSE(std::filesystem::exists(dropped));
    EXPECT_EQ(ReadBytes(target), "new");
    std::filesystem::remove(target);
  }
}

TEST(OutputFile, AppendsAndInsertsAcrossChunks) {
  qvtest::TempFolder folder;
  const auto path = folder.Path() / "part.tap";
  std::ofstream(path) << "old content that must go";
  OutputFile file;
  ASSERT_TRUE(file.CreateBeside(path));
  // A tail longer than one move chunk, with NULs in it.
  std::string tail(200000, 'x');
  for (std::size_t i = 0; i < tail.size(); i += 997) tail[i] = static_cast<char>(i % 251);
  ASSERT_TRUE(file.Append("HEAD"));
  ASSERT_TRUE(file.Append(tail));
  EXPECT_EQ(file.Written(), 4 + tail.size());
  ASSERT_TRUE(file.InsertAt(4, file.Written(), "[banner]\r\n"));
  ASSERT_TRUE(file.Sync());
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(ReadBytes(path), "old content that must go");
  ASSERT_TRUE(file.ReplaceTarget());
  EXPECT_EQ(ReadBytes(path), "HEAD[banner]\r\n" + tail);
}

TEST(OutputFile, FailuresCarryTheSystemError) {
  qvtest::TempFolder folder;
  OutputFile file;
  EXPECT_FALSE(file.CreateBeside(folder.Path() / "missing" / "part.tap"));
  EXPECT_EQ(file.Error(), ENOENT);
  EXPECT_FALSE(file.Append("N10"));
  EXPECT_EQ(file.Error(), EBADF);

  // A full device: nothing reaches it, and the count says so.
  ASSERT_TRUE(file.CreateBeside("/dev/full"));
  EXPECT_FALSE(file.Replacing());
  EXPECT_FALSE(file.Append("N10 G1"));
  EXPECT_EQ(file.Error(), ENOSPC);
  EXPECT_EQ(file.Written(), 0u);
  EXPECT_TRUE(file.Sync());  // a device has nothing to flush
  file.Close();
}

// A link put at the output's name, to a file or to nothing: the file it
// points to is neither created nor emptied.
TEST(OutputFile, ALinkAtTheNameIsRefusedNotFollowed) {
  qvtest::TempFolder folder;
  const auto target = folder.Path() / "someone-elses.txt";
  std::ofstream(target) << "kept";
  for (const char* pointsTo : {"someone-elses.txt", "not-there.txt"}) {
    SCOPED_TRACE(pointsTo);
    const auto link = folder.Path() / "part.tap";
    std::filesystem::remove(link);
    std::filesystem::create_symlink(pointsTo, link);
    OutputFile file;
    EXPECT_FALSE(file.CreateBeside(link));
    EXPECT_EQ(file.Error(), ELOOP);
    EXPECT_FALSE(file.IsOpen());
  }
  EXPECT_EQ(ReadBytes(target), "kept");
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "not-there.txt"));
}

TEST(OutputFile, AFileThatCannotGrowKeepsItsBytesWhenAnInsertFails) {
  qvtest::TempFolder folder;
  const auto path = folder.Path() / "part.tap";
  OutputFile file;
  ASSERT_TRUE(file.CreateBeside(path));
  {
    qvtest::FileSizeCap cap(12);
    ASSERT_TRUE(file.Append("N10 G1 X1 "));
    // Room for part of the insert only.
    EXPECT_FALSE(file.InsertAt(0, file.Written(), "[x]"));
    EXPECT_EQ(file.Error(), EFBIG);
    EXPECT_FALSE(file.Append("Y2Z"));
    EXPECT_EQ(file.Written(), 12u);
  }
  file.Close();
  EXPECT_EQ(ReadBytes(file.TemporaryPath()), "N10 G1 X1 Y2");
}

// The one safe write every program's saves go through, on the table of
// hostile paths.
TEST(WriteFileSafely, HostilePathsAreRefusedOrReplacedWhole) {
  qvtest::RunHostilePathTable({"part.tap", "N10 G0 X1\r\n"}, [](const std::filesystem::path& target) {
    return qvfile::WriteFileSafely(target, "N10 G0 X1\r\n");
  });
}

// Each refusal says why, naming what stands there; the system's text where
// it says it.
TEST(WriteFileSafely, ARefusalSaysWhy) {
  qvtest::TempFolder folder;
  const auto at = [&](const char* name) { return folder.Path() / name; };
  std::ofstream(at("read-only.tap")) << "kept";
  ::chmod(at("read-only.tap").c_str(), 0444);
  std::filesystem::create_symlink("read-only.tap", at("link.tap"));
  ::mkfifo(at("fifo.tap").c_str(), 0600);
  std::filesystem::create_directory(at("folder.tap"));
  std::filesystem::create_directory_symlink(folder.Path(), at("linked"));
  const struct {
    std::filesystem::path target;
    int error;
    const char* reason;
  } cases[] = {
      {at("read-only.tap"), EACCES, "it is read-only"},
      {at("link.tap"), ELOOP, "it is a symbolic link, which is never written through"},
      {at("fifo.tap"), EINVAL, "it is a FIFO, not a regular file"},
      {at("folder.tap"), EISDIR, ""},
      {at("linked") / "part.tap", ELOOP, "its folder is a symbolic link, which is never written through"},
      {at("missing") / "part.tap", ENOENT, ""},
      {folder.Path() / "", EISDIR, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target.string());
    qvfile::Refusal failure;
    EXPECT_FALSE(qvfile::WriteFileSafely(c.target, "new", &failure));
    EXPECT_EQ(failure.error, c.error);
    EXPECT_EQ(failure.reason, c.reason);
    EXPECT_EQ(failure.Text(), *c.reason ? std::string(c.reason) : std::string(std::strerror(c.error)));
  }
  EXPECT_EQ(ReadBytes(at("read-only.tap")), "kept");
}

// Another file given the temporary's name (in a folder others may write
// to) never takes the target's, and is not removed as the writer's own.
TEST(OutputFile, OnlyTheFileItCreatedTakesTheTargetsName) {
  qvtest::TempFolder folder;
  const auto target = folder.Path() / "part.tap";
  std::ofstream(target) << "earlier";
  OutputFile file;
  ASSERT_TRUE(file.CreateBeside(target));
  ASSERT_TRUE(file.Append("ours"));
  const auto temporary = file.TemporaryPath();
  std::ofstream(folder.Path() / "theirs") << "theirs";
  std::filesystem::rename(folder.Path() / "theirs", temporary);
  EXPECT_FALSE(file.ReplaceTarget());
  EXPECT_EQ(file.Error(), EBUSY);
  EXPECT_EQ(ReadBytes(target), "earlier");
  EXPECT_TRUE(file.RemoveTemporary());
  EXPECT_EQ(ReadBytes(temporary), "theirs");
}

// The temporary is created with the mode it ends with: never readable by
// more users than the file it replaces, at any moment.
TEST(OutputFile, TheTemporaryIsPrivateFromTheStart) {
  qvtest::TempFolder folder;
  const auto target = folder.Path() / "part.tap";
  std::ofstream(target) << "earlier";
  ::chmod(target.c_str(), 0600);
  OutputFile file;
  ASSERT_TRUE(file.CreateBeside(target));
  struct stat made {};
  ASSERT_EQ(::stat(file.TemporaryPath().c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0600u);
  EXPECT_TRUE(file.RemoveTemporary());
}

// A failed run's marked file takes the target's name only where nothing
// stands there: the file at the target is replaced by a finished file alone.
TEST(OutputFile, AMarkedFileNeverReplacesTheFileAtTheTarget) {
  qvtest::TempFolder folder;
  const auto target = folder.Path() / "part.tap";
  enum When { kNever, kBeforeTheLook, kAfterTheLook };
  for (const When there : {kNever, kBeforeTheLook, kAfterTheLook}) {
    SCOPED_TRACE(there);
    std::filesystem::remove(target);
    if (there == kBeforeTheLook) std::ofstream(target) << "earlier";
    OutputFile file;
    ASSERT_TRUE(file.CreateBeside(target));
    ASSERT_TRUE(file.Append("marked"));
    if (there == kAfterTheLook) std::ofstream(target) << "earlier";
    const auto temporary = file.TemporaryPath();
    EXPECT_EQ(file.TakeTargetNameIfFree(), there == kNever);
    EXPECT_EQ(ReadBytes(target), there == kNever ? "marked" : "earlier");
    EXPECT_EQ(std::filesystem::exists(temporary), there != kNever);
    EXPECT_TRUE(file.RemoveTemporary());
  }
}

// Once the program's end has begun no file takes a name, and the end
// learns how many finished files took theirs; a marked file is no
// finished one. The end waits for a rename under way. (In a child: the
// end is the process's.)
TEST(ReplaceGate, NoFileTakesItsNameOnceTheEndHasBegun) {
  qvtest::TempFolder folder;
  const auto target = folder.Path() / "part.tap";
  EXPECT_EXIT(
      {
        namespace gate = qvfile::replace_gate;
        std::ofstream(target) << "earlier";
        const std::uint64_t before = gate::Finished();
        OutputFile marked;
        const bool markedRenamed =
            marked.CreateBeside(target) && marked.Append("marked") && marked.RenameBesideTo("part.err");
        OutputFile finished;
        const bool finishedRenamed =
            finished.CreateBeside(target) && finished.Append("new") && finished.ReplaceTarget();
        const bool counted = gate::Finished() == before + 1;
        // A rename under way when the end begins is waited for.
        ASSERT_TRUE(gate::Enter());
        std::uint64_t seenByTheEnd = 0;
        std::thread ending([&] { seenByTheEnd = gate::ClaimEnd(); });
        ::usleep(100000);
        gate::Leave(true);
        ending.join();
        OutputFile late;
        const bool lateRefused =
            late.CreateBeside(target) && late.Append("late") && !late.ReplaceTarget() && late.Error() == EINTR;
        late.RemoveTemporary();
        const bool ok = markedRenamed && finishedRenamed && counted && seenByTheEnd == before + 2 && lateRefused &&
                        ReadBytes(target) == "new" && ReadBytes(folder.Path() / "part.err") == "marked";
        std::fprintf(stderr, "%s", ok ? "held" : "broken");
        ::_exit(0);
      },
      ::testing::ExitedWithCode(0), "^held$");
}

}  // namespace
