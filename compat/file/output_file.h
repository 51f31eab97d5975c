#pragma once
// A file that one writer fills front to back and may finally mark: bytes
// inserted near its start after the fact. Every failure is returned, with
// its errno in Error(), so that a full disk never passes unnoticed.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace qvfile {

// Writes all of `bytes` at the descriptor's position, retrying short writes
// and interruptions. `written` (optional) gets the bytes that reached the file.
bool WriteAll(int fd, std::string_view bytes, std::size_t* written = nullptr);

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { Close(); }

  // Creates the file, or empties an existing one, for reading and writing;
  // a file still open here is closed first. A symbolic link at `file` is
  // refused (ELOOP), never followed.
  bool Create(const std::filesystem::path& file);
  // Creates a new file beside `target`, in its folder, that takes the
  // target's name only through RenameTo: "<name>.XXXXXX.incomplete", a name
  // no reader takes for the target's kind of file. It gets the permissions
  // of a regular file already at `target`.
  bool CreateBeside(const std::filesystem::path& target);
  // The path CreateBeside gave the file; empty after Create, and once the
  // file has been renamed or removed.
  const std::filesystem::path& TemporaryPath() const { return temporary_; }
  // Gives the file CreateBeside made the name `path`, replacing what is
  // there, and waits until the folder holds the new name.
  bool RenameTo(const std::filesystem::path& path);
  // Closes the file and removes the file CreateBeside made.
  bool RemoveTemporary();
  bool IsOpen() const { return fd_ >= 0; }

  // Appends at the end of what was written so far.
  bool Append(std::string_view bytes);
  // Bytes that reached the file through Append since Create.
  std::uint64_t Written() const { return written_; }

  // Moves the bytes from `offset` up to `end` forward by the length of
  // `bytes` and writes `bytes` at `offset`. A file that cannot grow fails
  // with its bytes as they were.
  bool InsertAt(std::uint64_t offset, std::uint64_t end, std::string_view bytes);

  // Waits until the data is on the disk: errors that the file system only
  // finds while writing back (a full disk, a failing device) show here.
  bool Sync();
  void Close();

  int Error() const { return error_; }

 private:
  bool Fail();

  int fd_ = -1;
  std::filesystem::path temporary_;
  std::uint64_t written_ = 0;
  int error_ = 0;
};

}  // namespace qvfile
