#pragma once
// A file read through a window of memory of its own, for readers that walk a
// large file's bytes in place (CLDATA). The file's whole length is reserved
// as anonymous memory at one address, so pointers into it stay valid; only
// the window's part holds the file's bytes, read with pread when a reader
// asks for them. Everything outside the window reads as zero bytes.
//
// A mapping of the file itself would turn a file that shrinks while it is
// read (a CAM system writing it again, a file on a share) into a fault on
// the next page touched. Here the read comes back short, and Ensure says so.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "compat/file/input_file.h"

namespace qvfile {

class WindowedFile {
 public:
  enum class Status {
    kClosed,          // nothing opened yet, or closed again
    kOpen,            // the file is open and its length reserved
    kCannotOpen,      // the file could not be opened: SystemError() says why
    kNothingToRead,   // opened, but empty, or a folder
    kNotRegularFile,  // a FIFO, a device, a socket, a file of /proc or /sys: never read
  };
  enum class Failure {
    kNone,
    kShortened,  // the file gave fewer bytes than it had when opened
    kReadError,  // a read failed: SystemError() says why
  };

  WindowedFile() = default;
  WindowedFile(const WindowedFile&) = delete;
  WindowedFile& operator=(const WindowedFile&) = delete;
  ~WindowedFile() { Close(); }

  // Opens the file without waiting (qvfile::OpenInput) and reserves its
  // length; no byte is read yet.
  Status Open(const std::filesystem::path& file, LinkAtName link = LinkAtName::kFollowed);
  void Close();

  Status GetStatus() const { return status_; }
  bool IsOpen() const { return status_ == Status::kOpen; }
  const std::filesystem::path& Path() const { return path_; }
  // The whole length as it was at opening; only the window holds the file.
  std::string_view Bytes() const { return {data_, size_}; }
  // The errno of a failed open or read; 0 otherwise.
  int SystemError() const { return systemError_; }
  Failure GetFailure() const { return failure_; }

  // Makes the bytes [offset, offset + length), cut at the end, hold the
  // file's content; the window may take more around them. False when the
  // file cannot give them (GetFailure says why); every later call is false too.
  bool Ensure(std::size_t offset, std::size_t length);
  // Makes the bytes before `offset`, as many as one read brings in, hold the
  // file's content: for readers that walk backwards.
  bool EnsureBefore(std::size_t offset);
  // False when the file at the path is no longer the one opened, or has been
  // written since (its length, modification time or status change time
  // differ); an empty file counts as opened.
  bool UnchangedSinceOpen() const;
  // After a reading failed (or found the file empty): true when the file was
  // written since it was opened, or is within a moment of watching one
  // written in the last second (qvfile::ChangesOnAWatch).
  bool ChangedOnAWatch() const;
  // The window, as offsets into Bytes().
  std::size_t WindowBegin() const { return begin_; }
  std::size_t WindowEnd() const { return end_; }

 private:
  // Reads [from, to) into place; false on a short read or an error.
  bool ReadRange(std::size_t from, std::size_t to);
  // Gives the whole pages of [from, to) back: they read as zero again.
  void Release(std::size_t from, std::size_t to);
  std::size_t PageFloor(std::size_t offset) const { return offset / page_ * page_; }

  std::filesystem::path path_;
  int fd_ = -1;
  char* mapping_ = nullptr;  // the reservation; data_ starts in it on a huge page
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t reserved_ = 0;
  std::size_t page_ = 4096;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  Status status_ = Status::kClosed;
  Failure failure_ = Failure::kNone;
  int systemError_ = 0;
  // The file as it was opened, when it was a regular file (empty too).
  bool identified_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  struct timespec modified_ {};
  struct timespec changed_ {};
};

}  // namespace qvfile
