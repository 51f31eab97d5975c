#pragma once
// A file that one writer fills front to back and may finally mark: bytes
// inserted near its start after the fact. Every failure is returned, with
// its errno in Error(), so that a full disk never passes unnoticed. Every
// file the programs write (NC file, marked file, debug listing, option
// file, settings) is written beside its target and replaces it whole.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "compat/file/replace_check.h"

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

  // Prepares to replace `target` whole. Its folder is opened once, and what
  // stands at its name is checked (CheckReplaceable): a refusal leaves
  // everything as it was, with Error() and Reason(). For nothing or a
  // regular file, a new private file is created beside it,
  // "<name>.XXXXXX.incomplete", with the mode the file it replaces has (else
  // `newFileMode` under the umask; never wider at any moment) and, where
  // the user may give them, its owner and group; not those of another
  // user's file in a folder others may write to, whose owner and mode its
  // planter may have chosen (TargetStatus::mayBePlanted). It takes the target's name
  // only through ReplaceTarget. A character device is opened and written
  // directly (Replacing() is false).
  bool CreateBeside(const std::filesystem::path& target, mode_t newFileMode = 0666);
  // True while the file is a temporary that is to replace its target.
  bool Replacing() const { return !temporaryName_.empty(); }
  // The path CreateBeside gave the file; empty for a device, and once the
  // file has been renamed or removed.
  std::filesystem::path TemporaryPath() const;
  // Gives the finished temporary the target's name, when what is at the
  // temporary's name is still the file written here and the target may
  // still be replaced; then waits until the folder holds the new name. The
  // one way a file at the target's name is ever replaced.
  bool ReplaceTarget();
  // The same for another name in the target's folder (a failed run's
  // marked file): what stands there is checked as the target was.
  bool RenameBesideTo(const std::string& name);
  // Gives the temporary (a failed run's marked file) the target's name only
  // where nothing stands at it: an earlier file there is never replaced.
  bool TakeTargetNameIfFree();
  // Closes the file and removes the file CreateBeside made.
  bool RemoveTemporary();
  bool IsOpen() const { return fd_ >= 0; }

  // Appends at the end of what was written so far.
  bool Append(std::string_view bytes);
  // Bytes that reached the file through Append since CreateBeside.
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
  // Our reason for a refusal (English), or empty: the system's text of Error().
  const std::string& Reason() const { return reason_; }

 private:
  bool Fail();
  bool Refuse(const Refusal& refusal);
  bool CreateTemporary(const TargetStatus& earlier, mode_t newFileMode);
  bool OpenDevice(const std::string& name);
  enum class Renaming { kFinished, kMarkedBeside, kMarkedIfFree };
  bool RenameTemporary(const std::string& name, Renaming how);

  int fd_ = -1;
  TargetFolder folder_;
  std::string targetName_;
  std::string temporaryName_;
  TargetStatus earlier_;  // what stood at the target's name when CreateBeside looked
  struct stat own_ {};    // the temporary as it was created
  std::uint64_t written_ = 0;
  int error_ = 0;
  std::string reason_;
};

// Writes `bytes` as the whole new content of `target`, as CreateBeside and
// ReplaceTarget do (a character device is written directly): every program
// that saves a file goes through here. False with `failure` set when it
// was refused or failed; the target is then as it was.
bool WriteFileSafely(const std::filesystem::path& target, std::string_view bytes, Refusal* failure = nullptr,
                     mode_t newFileMode = 0666);

}  // namespace qvfile
