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

// Opens `path` for reading (close-on-exec). `fd` receives the descriptor of
// a regular file, and -1 otherwise.
InputKind OpenInput(const std::filesystem::path& path, int* fd);

}  // namespace qvfile
