#pragma once
// Which file a path names, as the file system knows it: two paths name the
// same file when they reach the same device and inode, whatever links or
// spellings lead there. A run compares its output with its inputs this way
// before anything is opened, and tells an NC file of an earlier run from one
// it wrote itself.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "compat/file/input_file.h"

struct qvlFileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t modifiedNs = 0;  // last modification, nanoseconds since 1970
  // Last status change, which no one can set back as they can the
  // modification time: a file written and its time put back differs here.
  std::int64_t changedNs = 0;
  std::int64_t size = 0;
  bool regularFile = false;

  // The same file, whatever has happened to it since.
  bool SameFileAs(const qvlFileIdentity& other) const { return device == other.device && inode == other.inode; }
  // The same file, not written to since.
  bool operator==(const qvlFileIdentity&) const = default;
};

// The file that `path` names, links followed; nothing when there is none
// (or no file can have that name). Paths hold their names' bytes as
// qvtext::PathToUtf16 gives them, here and below.
std::optional<qvlFileIdentity> FileIdentityOf(std::u16string_view path);

// True when the file that `path` names is not `before` any more. With
// `confirm` (a failure read from the file is about to be told), a file
// written within the last second that still looks as `before` is looked at
// again for a moment: an editor saving it (cut to nothing, then written)
// holds still for milliseconds between its writes, and what a reader took
// from such a state is no mistake of the file.
bool ChangedSince(std::u16string_view path, const std::optional<qvlFileIdentity>& before, bool confirm);

// True when the last element of `path` is a symbolic link.
bool IsSymbolicLink(std::u16string_view path);

// True when both paths name one existing file.
bool NameSameFile(std::u16string_view first, std::u16string_view second);

// True when the file at `path` begins with the banner the engine puts in
// front of an NC program that was processed with errors (or of a debug
// listing, after its head).
bool IsMarkedAsFailed(std::u16string_view path);

// 0 when `path` is a regular file that can be opened for reading; else the
// system's reason (EISDIR for a folder), or kNotRegularFile for a FIFO, a
// device, a socket or a file of /proc or /sys, which no run reads. Opening
// never waits (qvfile::OpenInput). With `link` kRefused a symbolic link at
// the name is ELOOP.
int ReadingError(std::u16string_view path, qvfile::LinkAtName link = qvfile::LinkAtName::kFollowed);
inline constexpr int kNotRegularFile = -1;
