#pragma once
// The stop that no run can ignore. A stop is asked cooperatively first (the
// engine, the translator and the script look at it); a run that has not
// ended within the grace is ended with the process: the NC file it was
// writing beside its output (the run's ".incomplete" file) is removed, so
// that an NC file of an earlier run stays as it was, the last words are
// written, and the process exits at once. No file takes its name once the
// end has begun, and the words say whether the run's NC file took its
// name before (qvfile::replace_gate).
//
// The ending runs on a thread of its own and uses only system calls: the
// thread that does not stop may hold any lock, the allocator's too.
#include <chrono>
#include <string>
#include <vector>

namespace qvlHardStop {

// How long a run asked to stop may take to end by itself.
inline constexpr std::chrono::milliseconds kGrace{2000};

// A text written when the process ends, and the descriptor it goes to.
struct LastWords {
  int fd = 2;
  std::string text;
};

// Ends the process with `exitCode` after `grace`, unless Disarm comes first;
// arming again keeps the earlier deadline and takes the new words.
void Arm(std::vector<LastWords> words, int exitCode, std::chrono::milliseconds grace = kGrace);
// The run going from now on: an end that comes while it goes says
// `notWritten` when its NC file has not taken the output's name, and
// `written` when it has (in place of the armed words).
void ForRun(std::vector<LastWords> notWritten, std::vector<LastWords> written);
// Keeps the deadline and the exit code but drops every word: the run has
// said for itself how it ended, and only the process's end is left.
void Silence();
// The program's outcome is decided and told: an end from now on, armed
// before or after, says nothing and exits with `exitCode`.
void Settle(int exitCode);
void Disarm();

// Ends the process now, as the deadline would.
[[noreturn]] void EndNow(const std::vector<LastWords>& words, int exitCode);

// Removes every file of this process's open descriptors whose name ends in
// ".incomplete": what the runs were writing. System calls only.
void RemoveOpenTemporaries();

// Whether `path` (of `length` bytes) has the name the safe write gives its
// unfinished file: "<name>.XXXXXX.incomplete".
bool IsTemporaryName(const char* path, std::size_t length);

}  // namespace qvlHardStop
