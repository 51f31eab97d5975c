#include "batch/qvlBatchJob.h"

#include <filesystem>
#include <optional>
#include <string>

#include "batch/qvlBatchPaths.h"
#include "batch/qvlConsole.h"
#include "batch/qvlConsoleTexts.h"
#include "batch/qvlHardStop.h"
#include "batch/qvlInputFolder.h"
#include "batch/qvlInterrupt.h"
#include "batch/qvlOutputClaims.h"
#include "batch/qvlOutputWatch.h"
#include "batch/qvlProductVersion.h"
#include "batch/qvlQuorvelProcessorBase.h"
#include "compat/text/path_text.h"
#include "compat/text/unicode.h"

namespace {

// What the process's end says should it come while the run goes (the hard
// stop): nothing of the run is left, or its NC file took its name just
// before. The earlier file is known before the run.
void TellTheHardStop(const qvlOutputWatch& watch) {
  std::string notWritten = qvtext::Utf16ToUtf8(kInterruptedNoFile);
  if (const std::u16string kept = watch.EarlierKeptText(); !kept.empty())
    notWritten += "\n" + qvtext::Utf16ToUtf8(kept) + "\n";
  std::u16string written = kInterruptedAfterWritingFormat;
  written.replace(written.find(u"%s"), 2, qvtext::PathForMessage(watch.Output()));
  qvlHardStop::ForRun({{2, notWritten}}, {{2, qvtext::Utf16ToUtf8(written)}});
}

}  // namespace

qvlRunOutcome ProcessOneFile(const std::u16string& deltaWorkplaneFile, const std::u16string& optionFile,
                             const std::u16string& input, const std::u16string& output, std::int32_t requestedAccess,
                             const std::string& programPath, qvlInputOrigin origin) {
  PrintConsole(kReadingRecords);
  qvlQuorvelProcessorBase processor(programPath);
  processor.SetOptionFilePath(optionFile);
  processor.SetSourceFilePath(input);
  processor.SetSourceLinkFollowed(origin == qvlInputOrigin::kNamed);
  processor.SetOutputFilePath(output);
  const std::u16string deltaWorkplanePath = FullPath(deltaWorkplaneFile).value_or(deltaWorkplaneFile);
  const qvlOutputWatch watch(processor.OutputPathOfRun(),
                             {processor.SourceFilePath(), processor.OptionFilePath(), deltaWorkplanePath});
  TellTheHardStop(watch);
  qvcom::HRESULT hr = qvcom::S_OK;
  if (!deltaWorkplaneFile.empty()) hr = processor.SetDeltaWorkplaneFile(deltaWorkplaneFile);
  if (qvcom::Succeeded(hr)) {
    qvlInterrupt::SetActive(&processor);
    hr = processor.Process(requestedAccess);
    qvlInterrupt::SetActive(nullptr);
  }
  // Decided once the run has ended, from what stands at the output path: a
  // stop that comes later changes nothing of this run. A run stopped by an
  // interrupt is no success, whatever it returned, but its NC file may
  // have taken its name before the stop reached it.
  const bool stopped = qvlInterrupt::Requested();
  const bool written = watch.NcFileWritten();
  qvlRunOutcome outcome = qvlRunOutcome::kFailed;
  if (stopped) {
    outcome = qvlRunOutcome::kStopped;
    const std::u16string marked = written ? std::u16string() : watch.MarkedFile();
    if (written) PrintConsole(kInterruptedAfterWritingFormat, qvtext::PathForMessage(watch.Output()));
    else if (!marked.empty())
      PrintConsole(kInterruptedFormat, qvtext::PathForMessage(marked));
    else
      PrintConsole(kInterruptedNoFile);
  } else if (qvcom::Succeeded(hr)) {
    outcome = qvlRunOutcome::kSucceeded;
    PrintConsole(kFileSucceeded);
  }
  if (outcome != qvlRunOutcome::kSucceeded && !written && !processor.OutputIsAnInput())
    if (const std::u16string kept = watch.EarlierKeptText(); !kept.empty()) PrintConsole(kErrorFormat, kept);
  // The run has said how it ended; what is left of the process's end stays
  // bounded by the hard stop.
  qvlHardStop::Silence();
  return outcome;
}

qvlRunOutcome ProcessDirectory(const qvlCommandLine& commandLine, const std::string& programPath) {
  // The command line's names hold no NUL: each is a name.
  const std::u16string optionFile = FullPath(commandLine.optionFile).value_or(commandLine.optionFile);
  const std::u16string deltaWorkplaneFile =
      FullPath(commandLine.deltaWorkplaneFile).value_or(commandLine.deltaWorkplaneFile);
  const std::u16string inputFolder = FullPath(commandLine.input).value_or(commandLine.input);
  const std::u16string outputFolder =
      commandLine.output.empty() ? inputFolder : FullPath(commandLine.output).value_or(commandLine.output);

  // The name as given: the full one has the links before a ".." resolved.
  if (InputFolderIsOthersLink(commandLine.input)) {
    PrintConsole(kInputFolderLinkFormat, qvtext::PathForMessage(commandLine.input));
    return qvlRunOutcome::kFailed;
  }
  const std::optional<std::vector<qvlInputEntry>> entries = ListInputFiles(inputFolder);
  if (!entries) {
    // A folder that cannot be listed is a failed start; one that is not
    // there at all is told as such.
    const std::optional<std::string> folder = qvtext::PathToBytes(inputFolder);
    std::error_code missing;
    if (folder && !std::filesystem::exists(*folder, missing) && !missing)
      PrintConsole(kNoInputFolderFormat, qvtext::PathForMessage(commandLine.input));
    else
      PrintConsole(kNoInputFiles);
    return qvlRunOutcome::kFailed;
  }
  if (const std::optional<std::string> folder = qvtext::PathToBytes(outputFolder)) {
    std::error_code ec;
    std::filesystem::create_directory(*folder, ec);
  }
  if (entries->empty()) {
    PrintConsole(kNoInputFiles);
    return qvlRunOutcome::kSucceeded;
  }

  bool failed = false;
  qvlOutputClaims claims;
  for (const qvlInputEntry& entry : *entries) {
    const std::u16string input = FileInFolder(inputFolder, entry.name);
    if (qvlInterrupt::Requested()) {
      PrintConsole(kInterruptedBeforeFileFormat, qvtext::PathForMessage(input));
      return qvlRunOutcome::kStopped;
    }
    if (entry.link) {
      PrintConsole(kSkippedLinkFormat, qvtext::PathForMessage(input));
      failed = true;
      continue;
    }
    // Each file is opened through the folder's name: a link put there
    // meanwhile is no more followed than one that stood there at the start.
    if (InputFolderIsOthersLink(commandLine.input)) {
      PrintConsole(kInputFolderBecameLinkFormat, qvtext::PathForMessage(commandLine.input),
                   qvtext::PathForMessage(input));
      return qvlRunOutcome::kFailed;
    }
    const std::u16string output = OutputFileInFolder(outputFolder, entry.name);
    const std::optional<std::u16string> earlier = claims.Claim(input, output);
    qvlRunOutcome outcome = qvlRunOutcome::kFailed;
    if (!earlier)
      outcome = ProcessOneFile(deltaWorkplaneFile, optionFile, input, output, commandLine.requestedAccess, programPath,
                               qvlInputOrigin::kListed);
    else
      PrintConsole(kSameOutputFormat, qvtext::PathForMessage(input), qvtext::PathForMessage(*earlier));
    if (outcome == qvlRunOutcome::kStopped) return outcome;
    if (outcome == qvlRunOutcome::kFailed) {
      failed = true;
      // The run's messages do not name the file: among many, say which.
      if (!earlier) PrintConsole(kFileFailedFormat, qvtext::PathForMessage(input));
    }
    qvlConsole::Process().Write("\n");
  }
  return failed ? qvlRunOutcome::kFailed : qvlRunOutcome::kSucceeded;
}

int RunConsoleJob(const qvlCommandLine& commandLine, const std::string& programPath) {
  PrintConsole(kBannerFormat, GetModuleProductVersion());
  PrintConsole(kOptionFileFormat, qvtext::PathForMessage(commandLine.optionFile));
  const qvlRunOutcome outcome =
      commandLine.directoryMode
          ? ProcessDirectory(commandLine, programPath)
          : ProcessOneFile(commandLine.deltaWorkplaneFile, commandLine.optionFile, commandLine.input,
                           commandLine.output, commandLine.requestedAccess, programPath);
  // What the runs told holds for the exit status too: a stop that comes
  // from here on ends nothing that has not ended.
  const int exitCode = outcome == qvlRunOutcome::kStopped  ? kExitInterrupted
                       : outcome == qvlRunOutcome::kFailed ? kExitFailed
                                                           : kExitSucceeded;
  qvlHardStop::Settle(exitCode);
  return exitCode;
}
