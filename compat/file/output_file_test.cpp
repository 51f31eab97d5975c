#include "compat/file/output_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "compat/testing/file_size_cap.h"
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
    ASSERT_TRUE(file.RenameTo(target));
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
  ASSERT_TRUE(file.Create(path));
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
  EXPECT_EQ(ReadBytes(path), "HEAD[banner]\r\n" + tail);
}

TEST(OutputFile, FailuresCarryTheSystemError) {
  qvtest::TempFolder folder;
  OutputFile file;
  EXPECT_FALSE(file.Create(folder.Path() / "missing" / "part.tap"));
  EXPECT_EQ(file.Error(), ENOENT);
  EXPECT_FALSE(file.Append("N10"));
  EXPECT_EQ(file.Error(), EBADF);

  // A full device: nothing reaches it, and the count says so.
  ASSERT_TRUE(file.Create("/dev/full"));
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
    EXPECT_FALSE(file.Create(link));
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
  ASSERT_TRUE(file.Create(path));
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
  EXPECT_EQ(ReadBytes(path), "N10 G1 X1 Y2");
}

}  // namespace
