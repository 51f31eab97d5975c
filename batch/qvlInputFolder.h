#pragma once
// The input files of a directory run: the regular files of one folder whose
// extension is exactly "cut", "xml" or "cxm" (case counts), in name order,
// each with the NC file it is run to. A symbolic link with such a name is
// listed too, to be named and skipped: in a folder others may write to, it
// may lead to a file the user never meant to process (and that its maker
// could not read), so it is never followed. Anything else (a folder, a FIFO,
// a device) is no input file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// True for a file name with one of the three extensions.
bool IsInputFileName(std::u16string_view name);

struct qvlInputEntry {
  std::u16string name;  // as the folder holds it, byte for byte (qvtext::PathToUtf16)
  bool link = false;    // a symbolic link: named, never run

  bool operator==(const qvlInputEntry&) const = default;
};

// The input files of `folder`, sorted by the bytes of their names; nothing
// when the folder cannot be listed.
std::optional<std::vector<qvlInputEntry>> ListInputFiles(std::u16string_view folder);

// True when `folder`, as the user names it, passes through a symbolic link
// (the folder itself, or any on the way to it, as the system follows them)
// that another user may have put there: its link stands in a folder that
// others may write to (a team folder), or, in a sticky folder such as
// /tmp, it is another user's. Such a link may lead to a folder its maker
// could not read, whose files would be run into NC files they can read; it
// is not followed. A link in a folder only the user may change is theirs.
bool InputFolderIsOthersLink(std::u16string_view folder);

// `folder` and `name` joined by one '/'.
std::u16string FileInFolder(std::u16string_view folder, std::u16string_view name);

// The NC file of an input file in `outputFolder`: its name up to the last
// '.', with ".tap".
std::u16string OutputFileInFolder(std::u16string_view outputFolder, std::u16string_view inputName);
