#pragma once
// The console job: one input file, or every input file of a folder, run
// through a processor of its own with the option file of the command line.
#include <string>

#include "batch/qvlCommandLine.h"
#include "compat/object/hresult.h"

// How a run ended, decided once it has: a run stopped by an interrupt is
// kStopped whatever it left (its NC file may have taken its name before
// the stop reached it; the console says so).
enum class qvlRunOutcome { kSucceeded, kFailed, kStopped };

// Where an input's name came from: the user named it (a link there is
// followed, as the user's own naming), or a folder listing gave it (a link
// put at the name since is refused: a listed file is read only as the
// regular file it was).
enum class qvlInputOrigin { kNamed, kListed };

// Runs one file. `programPath` names the installation (empty: the running
// program). Prints "Reading cutfile records" before, and the two asterisk
// lines after a run that succeeded; after one that failed or was stopped,
// what it left: its marked file, and the earlier file at the output path,
// which it never changes.
qvlRunOutcome ProcessOneFile(const std::u16string& deltaWorkplaneFile, const std::u16string& optionFile,
                             const std::u16string& input, const std::u16string& output, std::int32_t requestedAccess,
                             const std::string& programPath = {}, qvlInputOrigin origin = qvlInputOrigin::kNamed);

// Runs every input file of the command line's input folder into its output
// folder (the input folder when none is given; created when missing). A
// symbolic link there is named and skipped ("Input file ... is a symbolic
// link, which is not followed"), and counts as failed.
// kFailed when any file failed, or the input folder cannot be listed
// ("Directory <folder> does not exist" when it is not there); prints
// "Directory doesn't contain input files" when there is no input file. An
// input file whose output file is that of an input run before it is not
// run, and counts as failed. A stop ends it after the file being run.
qvlRunOutcome ProcessDirectory(const qvlCommandLine& commandLine, const std::string& programPath = {});

// The console run of a command line: banner, option file, then the file or
// folder. The program's exit code.
int RunConsoleJob(const qvlCommandLine& commandLine, const std::string& programPath = {});
