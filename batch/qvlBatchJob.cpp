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
#include "compat/text/unicode.h"

namespace {

std::u16string FullPath(const std::u16string& path) {
  if (path.empty()) return {};
  std::error_code ec;
  const auto full = std::filesystem::absolute(qvtext::Utf16ToUtf8(path), ec);
  return ec ? path : qvtext::Utf8ToUtf16(full.lexically_normal().string());
}

// What the process's end says should it come while the run goes (the hard
// stop): nothing of the run is left, or its NC file took its name just
// before. The earlier file is known before the run.
void TellTheHardStop(const qvlOutputWatch& watch) {
  std::string notWritten = qvtext::Utf16ToUtf8(kInterruptedNoFile);
  if (const std::u16string kept = watch.EarlierKeptText(); !kept.empty())
    notWritten += "\n" + qvtext::Utf16ToUtf8(kept) + "\n";
  std::u16string written = kInterruptedAfterWritingFormat;
  written.replace(written.find(u"%s"), 2, watch.Output());
  qvlHardStop::ForRun({{2, notWritten}}, {{2, qvtext::Utf16ToUtf8(written)}});
}

}  // namespace

qvlRunOutcome ProcessOneFile(const std::u16string& deltaWorkplaneFile, const std::u16string& optionFile,
                             const std::u16string& input, const std::u16string& output,
                             std::int32_t requestedAccess, const std::string& programPath) {
  PrintConsole(kReadingRecords);
  qvlQuorvelProcessorBase processor(programPath);
  processor.SetOptionFilePath(optionFile);
  processor.SetSourceFilePath(input);
  processor.SetOutputFilePath(output);
  const qvlOutputWatch watch(processor.OutputPathOfRun(),
                             {processor.SourceFilePath(), processor.OptionFilePath(), FullPath(deltaWorkplaneFile)});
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
    if (written)
      PrintConsole(kInterruptedAfterWritingFormat, watch.Output());
    else if (!marked.empty())
      PrintConsole(kInterruptedFormat, marked);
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
  const std::u16string optionFile = FullPath(commandLine.optionFile);
  const std::u16string deltaWorkplaneFile = FullPath(commandLine.deltaWorkplaneFile);
  const std::u16string inputFolder = FullPath(commandLine.input);
  std::u16string outputFolder = commandLine.output.empty() ? inputFolder : FullPath(commandLine.output);

  const std::optional<std::vector<std::u16string>> names = ListInputFiles(inputFolder);
  if (!names) {
    // A folder that cannot be listed is a failed start; one that is not
    // there at all is told as such.
    std::error_code missing;
    if (!std::filesystem::exists(qvtext::Utf16ToUtf8(inputFolder), missing) && !missing)
      PrintConsole(kNoInputFolderFormat, commandLine.input);
    else
      PrintConsole(kNoInputFiles);
    return qvlRunOutcome::kFailed;
  }
  std::error_code ec;
  std::filesystem::create_directory(qvtext::Utf16ToUtf8(outputFolder), ec);
  if (names->empty()) {
    PrintConsole(kNoInputFiles);
    return qvlRunOutcome::kSucceeded;
  }

  bool failed = false;
  qvlOutputClaims claims;
  for (const std::u16string& name : *names) {
    const std::u16string input = FileInFolder(inputFolder, name);
    if (qvlInterrupt::Requested()) {
      PrintConsole(kInterruptedBeforeFileFormat, input);
      return qvlRunOutcome::kStopped;
    }
    const std::u16string output = OutputFileInFolder(outputFolder, name);
    const std::optional<std::u16string> earlier = claims.Claim(input, output);
    qvlRunOutcome outcome = qvlRunOutcome::kFailed;
    if (!earlier)
      outcome = ProcessOneFile(deltaWorkplaneFile, optionFile, input, output, commandLine.requestedAccess, programPath);
    else
      PrintConsole(kSameOutputFormat, input, *earlier);
    if (outcome == qvlRunOutcome::kStopped) return outcome;
    if (outcome == qvlRunOutcome::kFailed) {
      failed = true;
      // The run's messages do not name the file: among many, say which.
      if (!earlier) PrintConsole(kFileFailedFormat, input);
    }
    qvlConsole::Process().Write("\n");
  }
  return failed ? qvlRunOutcome::kFailed : qvlRunOutcome::kSucceeded;
}

int RunConsoleJob(const qvlCommandLine& commandLine, const std::string& programPath) {
  PrintConsole(kBannerFormat, GetModuleProductVersion());
  PrintConsole(kOptionFileFormat, commandLine.optionFile);
  const qvlRunOutcome outcome =
      commandLine.directoryMode
          ? ProcessDirectory(commandLine, programPath)
          : ProcessOneFile(commandLine.deltaWorkplaneFile, commandLine.optionFile, commandLine.input,
                           commandLine.output, commandLine.requestedAccess, programPath);
  // What the runs told holds for the exit status too: a stop that comes
  // from here on ends nothing that has not ended.
  const int exitCode = outcome == qvlRunOutcome::kStopped   ? kExitInterrupted
                       : outcome == qvlRunOutcome::kFailed ? kExitFailed
                                                           : kExitSucceeded;
  qvlHardStop::Settle(exitCode);
  return exitCode;
}
