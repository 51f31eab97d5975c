/*
 * Maps real files from a temporary folder and compares the bytes with what was written. The tests
 * follow a mapping through opening, moving, reopening and closing. An object without a mapping
 * must show empty bytes.
 */
#include "compat/file/mapped_file.h"

#include <cerrno>
#include <fstream>

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"

namespace {

using qvfile::MappedFile;

TEST(MappedFile, MapsAWholeFileOrSaysWhyNot) {
  qvtest::TempFolder folder;
  const auto full = folder.Path() / "full.cut";
  const auto empty = folder.Path() / "empty.cut";
  // The length 3 keeps the zero byte; the temporary stream closes at the end of the statement, so
  // the bytes are written before the mapping.
  std::ofstream(full, std::ios::binary) << std::string("K\0\x81", 3) << "data";
  std::ofstream(empty, std::ios::binary);

  MappedFile mapped(full);
  EXPECT_EQ(mapped.GetStatus(), MappedFile::Status::kMapped);
  // The literal is split because \x81 would otherwise take the d and a of data as further hex
  // digits.
  EXPECT_EQ(mapped.Bytes(), std::string_view("K\0\x81"
                                             "data",
                                             7));

  // A folder opens for reading, so it ends as kNothingToMap with error 0; only the missing file
  // keeps an errno.
  struct Case {
    std::filesystem::path path;
    MappedFile::Status status;
    int error;
  } const cases[] = {
      {empty, MappedFile::Status::kNothingToMap, 0},
      {folder.Path(), MappedFile::Status::kNothingToMap, 0},
      {folder.Path() / "missing.cut", MappedFile::Status::kCannotOpen, ENOENT},
  };
  for (const Case& c : cases) {
    MappedFile file;
    EXPECT_EQ(file.Open(c.path), c.status) << c.path;
    EXPECT_FALSE(file.IsMapped()) << c.path;
    EXPECT_TRUE(file.Bytes().empty()) << c.path;
    EXPECT_EQ(file.SystemError(), c.error) << c.path;
  }
}

TEST(MappedFile, MovingHandsTheMappingOver) {
  qvtest::TempFolder folder;
  const auto path = folder.Path() / "a.cut";
  std::ofstream(path, std::ios::binary) << ";I6;";
  MappedFile first(path);
  MappedFile second(std::move(first));
  EXPECT_FALSE(first.IsMapped());
  EXPECT_EQ(second.Bytes(), ";I6;");
  MappedFile third;
  third = std::move(second);
  EXPECT_EQ(third.Bytes(), ";I6;");
  // Reopening releases the old mapping first.
  EXPECT_EQ(third.Open(folder.Path() / "none"), MappedFile::Status::kCannotOpen);
  EXPECT_TRUE(third.Bytes().empty());
  third.Close();
  EXPECT_EQ(third.GetStatus(), MappedFile::Status::kClosed);
}

// Pages given back are read again from the file: the bytes never change,
// wherever the release ends (inside a page, past the end, on a closed file).
TEST(MappedFile, ReleasedPagesReadTheSameBytes) {
  qvtest::TempFolder folder;
  const auto path = folder.Path() / "large.cut";
  std::string bytes(5 * 4096 + 123, '\0');
  // 23 does not divide 4096, so neighbouring pages differ: byte 0 is 'a', byte 4096 is 'c' (4096 %
  // 23 = 2).
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
  std::ofstream(path, std::ios::binary) << bytes;

  MappedFile mapped(path);
  ASSERT_TRUE(mapped.IsMapped());
  // With 4096-byte pages the released lengths are 0, 0, 4096, 12288, 20480 and 20480: an offset is
  // limited to the file's 20603 bytes, then rounded down to whole pages.
  for (const std::size_t offset : {std::size_t{0}, std::size_t{100}, std::size_t{4096}, std::size_t{3 * 4096 + 7},
                                   bytes.size(), bytes.size() + 4096}) {
    mapped.ReleaseBefore(offset);
    EXPECT_EQ(mapped.Bytes(), bytes) << offset;
  }
  mapped.Close();
  mapped.ReleaseBefore(4096);
  EXPECT_TRUE(mapped.Bytes().empty());
}

}  // namespace
