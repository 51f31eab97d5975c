#pragma once
// The batch program's console texts, as users and the scripts that watch
// its output know them.
#include <cstdint>
#include <string>
#include <string_view>

// Printed with the product version and the program's name.
inline constexpr char16_t kUsageFormat[] =
    u"Astrane postprocessor (Orvanta)\n"
    u"ver. %s\n"
    u"\n"
    u"%s {optfile.qvopt} {input} [output] [keys]\n"
    u"\n"
    u"optfile.qvopt -- option file for your machine\n"
    u"input -- program file in ASCII or BINARY CLDATA (*.cut),\n"
    u"\t  XML-CLDATA (*.xml) or Cormica XML-CLDATA (*.cxm)\n"
    u"\t  format or folder with files.\n"
    u"output -- destination file to output CNC-program or folder name in directory\n"
    u"\t  mode. If no output specified then generated files will be placed\n"
    u"\t  in the directory containing CLDATA (XML-CLDATA) files\n"
    u"Keys:\n"
    u"  -d -- directory mode. You should specify input and output\n"
    u"        as folder names\n"
    u"  -t tapefile -- output file\n"
    u"  -w deltafile -- replace output workplane as specified in the file\n"
    u"  -performance:sax -- disable access to XML model (recommended)\n"
    u"  -performance:dom -- enable access to XML model\n"
    u"  -h -- show this help\n";

// A refused command line, before the usage text: a key the program does not
// know (the key follows), an output given both as an argument and with -t,
// a key named twice, and -t or -w without the name that must follow (the
// key follows).
inline constexpr char16_t kUnknownKeyText[] = u"Unknown key: ";
inline constexpr char16_t kOutputTwiceText[] = u"The output is named twice: as an argument and with -t";
inline constexpr char16_t kOutputKeyTwiceText[] = u"The output is named twice with -t";
inline constexpr char16_t kDeltaWorkplaneTwiceText[] = u"The delta-workplane file is named twice with -w";
inline constexpr char16_t kKeyWithoutNameText[] = u"A file name must follow the key ";
inline constexpr char16_t kRefusalFormat[] = u"%s\n\n";

// Before a console run: the product version, then the option file as given.
inline constexpr char16_t kBannerFormat[] = u"Quorvel Version %s\n\n";
inline constexpr char16_t kOptionFileFormat[] = u"Using option file %s\n";

// Before each file; the progress output follows on the same line.
inline constexpr char16_t kReadingRecords[] = u"Reading cutfile records";
// After a file that was processed without failure.
inline constexpr char16_t kFileSucceeded[] =
    u"\n"
    u"*****************************************\n"
    u"*****************************************\n";
// A folder that cannot be listed or holds no input file.
inline constexpr char16_t kNoInputFiles[] = u"Directory doesn't contain input files\n";
// Directory mode: the input folder as given does not exist.
inline constexpr char16_t kNoInputFolderFormat[] = u"Directory %s does not exist\n";
// Directory mode: the input folder is, or is reached through, a symbolic
// link another user may have put there (qvlInputFolder.h), not followed.
inline constexpr char16_t kInputFolderLinkFormat[] =
    u"Directory %s passes through a symbolic link in a folder other users may write to, which is not followed: "
    u"nothing was processed\n";
// The same, become so while the folder's files were run (the folder, the
// first input file not run).
inline constexpr char16_t kInputFolderBecameLinkFormat[] =
    u"Directory %s has come to pass through a symbolic link in a folder other users may write to, which is not "
    u"followed: input file %s and those after it were not processed\n";
// Directory mode: an input file whose NC file would replace that of an
// input run before it (this input, the earlier one).
inline constexpr char16_t kSameOutputFormat[] =
    u"Input file %s is not processed: its output file is that of input file %s\n";
// Directory mode: a symbolic link with an input file's name, not followed.
inline constexpr char16_t kSkippedLinkFormat[] =
    u"Input file %s is a symbolic link, which is not followed: it was not processed\n";
// Directory mode: an input file whose run failed.
inline constexpr char16_t kFileFailedFormat[] = u"Input file %s was not processed: its run failed\n";
// After SIGINT, SIGTERM or SIGHUP, with the NC file the engine marked as
// failed; before any; after the run's NC file took the output's name (the
// stop came too late to keep it from being written).
inline constexpr char16_t kInterruptedFormat[] = u"\nThe run was interrupted; the NC file written so far is %s\n";
inline constexpr char16_t kInterruptedNoFile[] = u"\nThe run was interrupted before an NC file was written\n";
inline constexpr char16_t kInterruptedAfterWritingFormat[] =
    u"\nThe run was interrupted after its NC file was written: %s\n";
// Directory mode: a stop between two files (the input file not run).
inline constexpr char16_t kInterruptedBeforeFileFormat[] =
    u"\nThe run was interrupted: input file %s and those after it were not processed\n";
// After a run that failed or was stopped, when a file stood at the output
// path before it: the file's name. That file is never replaced but by a
// whole new NC file.
inline constexpr char16_t kEarlierKeptFormat[] = u"The earlier %s is unchanged";

// An error or warning of the engine, the translator or the run, with its text.
inline constexpr char16_t kErrorFormat[] = u"\n%s\n";
// After a run's hundredth warning, once.
inline constexpr char16_t kMoreWarnings[] = u"\nFurther warnings of this run are not shown\n";

// A message's text as the console shows it: the marks of a command code
// (%br(CD)%) and of a parameter code (%pr(X)%), which the graphical program
// turns into links, become the code alone.
std::u16string ConsoleMessageText(std::u16string_view text);
// Printed while a model is built, and by the ticker while a run is active.
inline constexpr char kProgressDot[] = ".";

// "\n<step> Records Processed (<percent> percent complete)." with the whole
// percentage; empty when step or total is 0.
std::string ProgressLine(std::uint32_t step, std::uint32_t total);
