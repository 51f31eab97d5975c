#pragma once
// File operations of the settings store: reading the whole file, an advisory
// lock shared by every process of the user, atomic replacement, and keeping
// a damaged file aside before it is replaced. None follows a link at the
// name or waits on a FIFO there.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qvsettings {

struct FileContent {
  enum class Status { kMissing, kRead, kUnreadable };
  Status status = Status::kMissing;
  std::string bytes;
  std::string stamp;  // tells one version of the file from another (inode, size, time)
  int error = 0;      // errno when unreadable
};

FileContent ReadWholeFile(const std::filesystem::path& file);

// An exclusive flock on `lockFile` (created when missing), held while the object lives.
class FileLock {
 public:
  static std::optional<FileLock> Acquire(const std::filesystem::path& lockFile, int* error);
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&&) = delete;
  ~FileLock();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_;
};

// Writes `bytes` beside `file` (never through a link), flushes them to disk
// and renames them over `file`, so that readers see either the old or the
// new content; a new file is the user's alone (0600).
bool ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes, int* error);

// Creates `folder` and the folders above it that are missing, each 0700.
bool CreatePrivateFolder(const std::filesystem::path& folder, int* error);

// Keeps the present `file` under the first free name "<file>.damaged",
// "<file>.damaged.2", ... and returns that name.
std::optional<std::filesystem::path> KeepDamagedCopy(const std::filesystem::path& file, int* error);

}  // namespace qvsettings
