#pragma once
// Whether a writer may replace what stands at a name, decided before
// anything is created: looked at without following a link, and by the
// file's mode (its owner's write bit off refuses the superuser too). Every
// writer of the programs asks this, through OutputFile, so that a refused
// file is never opened, emptied, renamed over or removed.
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace qvfile {

// Why a name cannot be written: the system's error, and, where the
// system's text alone would mislead, a reason of our own (English).
struct Refusal {
  int error = 0;
  std::string reason;

  explicit operator bool() const { return error != 0; }
  // The reason, or the system's text of the error.
  std::string Text() const;
};

// The folder of a target, opened once: the writer then works relative to
// it, so a folder swapped for a link during the run is never followed.
class TargetFolder {
 public:
  TargetFolder() = default;
  TargetFolder(const TargetFolder&) = delete;
  TargetFolder& operator=(const TargetFolder&) = delete;
  TargetFolder(TargetFolder&& other) noexcept;
  TargetFolder& operator=(TargetFolder&& other) noexcept;
  ~TargetFolder() { Close(); }

  // Opens the folder `target` is in. A symbolic link as the folder's own
  // last element is refused (links further up are the way the user named
  // it, followed once here).
  Refusal Open(const std::filesystem::path& target);
  void Close();
  int Fd() const { return fd_; }
  const std::filesystem::path& Path() const { return path_; }
  const struct stat& Status() const { return status_; }

 private:
  int fd_ = -1;
  std::filesystem::path path_;
  struct stat status_ {};
};

// What stands at `name` in the folder, when a writer looked.
struct TargetStatus {
  bool exists = false;
  bool characterDevice = false;  // written directly, never replaced
  // Another user's file in a folder others may write to: the new file
  // takes neither its owner nor its mode, which its planter chose.
  bool mayBePlanted = false;
  struct stat status {};
};

// Checks `name` in `folder` for replacement: nothing there, a regular file
// this user may write by its mode (in a sticky folder only their own), or
// a character device, which is written directly. Refused: a symbolic link,
// a folder, a FIFO, socket or block device, a file its mode keeps from
// this user, another user's file in a sticky folder (for the superuser and
// the folder's owner too).
Refusal CheckReplaceable(const TargetFolder& folder, const std::string& name, TargetStatus* found);

}  // namespace qvfile
