#pragma once
// The command line of the graphical program, after GTK took its own
// options: the switches RegServer, UnregServer and Debug (a whole argument,
// "-" or "/" then the word in any case), walked in order until RegServer or
// UnregServer ends the walk; every other argument belongs to the one file
// path offered to the pages.
#include <filesystem>
#include <span>
#include <string>

struct cntCommandLine {
  enum class Action { kRun, kRegServer, kUnregServer };
  Action action = Action::kRun;
  // Debug was seen before the walk ended.
  bool debug = false;
  // The other arguments joined with blanks and trimmed; absolute when it
  // names an existing file or folder from the starting folder.
  std::u16string fileText;
  // For a file text that is no UTF-8 text, what the program says of it: the
  // pages hold text alone, so it is not offered (never as the name the text
  // resembles); empty otherwise.
  std::u16string refusedFileText;
};

// `args` without the program's own path.
cntCommandLine ParseCommandLine(std::span<const std::string> args, const std::filesystem::path& startFolder);
