#pragma once
// Opening a file that the system reads as input. Only a regular file is an
// input: a FIFO would hold the run in open() or read() for as long as no
// one writes to it, a device such as /dev/zero never ends, and the files of
// /proc and /sys claim to be empty or change as they are read. The file is
// opened without waiting, so that none of these can hold the caller.
#include <filesystem>

namespace qvfile {

enum class InputKind {
  kRegular,     // an ordinary file: the descriptor is open for reading
  kFolder,      // a folder; the descriptor is closed
  kNotRegular,  // anything else (FIFO, device, socket, /proc or /sys); closed
  kCannotOpen,  // open() failed; errno says why
};

// Whether a symbolic link at the name itself is followed: it is where the
// user named the file; a name a folder listing gave is read only as the
// regular file it was listed as (ELOOP when a link stands there now).
enum class LinkAtName { kFollowed, kRefused };

// Opens `path` for reading (close-on-exec). `fd` receives the descriptor of
// a regular file, and -1 otherwise.
InputKind OpenInput(const std::filesystem::path& path, int* fd, LinkAtName link = LinkAtName::kFollowed);

}  // namespace qvfile
