#pragma once
// Reading a whole file that another program may rewrite while it is read
// (an option file an editor saves, a delta-workplane file, a mesh, a
// script): read() into memory, never a mapping, whose pages end the process
// with SIGBUS once the file is cut short under them. A file whose length or
// times change while it is read is told as changed, never taken half.
#include <filesystem>
#include <string>

#include "compat/file/input_file.h"

namespace qvfile {

struct WholeFile {
  enum class Outcome {
    kRead,        // `bytes` holds the file
    kCannotOpen,  // open() or read() failed: `error` says why
    kFolder,      // a folder
    kNotRegular,  // a FIFO, a device, a socket, a file of /proc or /sys
    kChanged,     // written, cut short or replaced while it was read
  };
  Outcome outcome = Outcome::kCannotOpen;
  std::string bytes;
  int error = 0;

  bool Read() const { return outcome == Outcome::kRead; }
};

// Opens `path` as qvfile::OpenInput does (without waiting, regular files
// only) and reads it to its end.
WholeFile ReadWholeFile(const std::filesystem::path& path, LinkAtName link = LinkAtName::kFollowed);

}  // namespace qvfile
