#include "batch/qvlBatchJob.h"

#include <filesystem>
#include <optional>

#include "batch/qvlBatchPaths.h"
#include "batch/qvlConsole.h"
#include "batch/qvlConsoleTexts.h"
#include "batch/qvlFileIdentity.h"
#include "batch/qvlHardStop.h"
#include "batch/qvlInputFolder.h"
#include "batch/qvlInterrupt.h"
#include "batch/qvlOutputClaims.h"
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

// Where the NC file of a stopped run is: the engine marks it and gives it
// the error name, or leaves it marked under its own name when it cannot
// rename it. A marked file that was there before the run is not this run's.
void ReportInterruptedRun(const std::u16string& output, const std::optional<qvlFileIdentity>& earlierMarked) {
  const std::u16string marked = MarkedOutputPath(output);
  const std::optional<qvlFileIdentity> now = FileIdentityOf(marked);
  if (now && now != earlierMarked) {
    PrintConsole(kInterruptedFormat, marked);
  } else if (!output.empty() && FileIdentityOf(output) && IsMarkedAsFailed(output)) {
    PrintConsole(kInterruptedFormat, output);
  } else {
    PrintConsole(kInterruptedNoFile);
  }
}

}  // namespace

qvcom::HRESULT ProcessOneFile(const std::u16string& deltaWorkplaneFile, const std::u16string& optionFile,
                              const std::u16string& input, const std::u16string& output,
                              std::int32_t requestedAccess, const std::string& programPath) {
  PrintConsole(kReadingRecords);
  qvlQuorvelProcessorBase processor(programPath);
  processor.SetOptionFilePath(optionFile);
  processor.SetSourceFilePath(input);
  processor.SetOutputFilePath(output);
  qvcom::HRESULT hr = qvcom::S_OK;
  if (!deltaWorkplaneFile.empty()) hr = processor.SetDeltaWorkplaneFile(deltaWorkplaneFile);
  std::optional<qvlFileIdentity> earlierMarked;
  if (qvcom::Failed(hr)) {
    processor.RemoveOutputWithoutRun();
  } else {
    const std::u16string& given = processor.OutputPath();
    earlierMarked = FileIdentityOf(MarkedOutputPath(given.empty() ? DefaultOutputPath(processor.SourceFilePath()) : given));
    qvlInterrupt::SetActive(&processor);
    hr = processor.Process(requestedAccess);
    qvlInterrupt::SetActive(nullptr);
  }
  // A run stopped by an interrupt is not a success, whatever it returned.
  if (qvlInterrupt::Requested()) {
    ReportInterruptedRun(processor.OutputPath(), earlierMarked);
    // The run has said how it ended; what is left of the process's end
    // stays bounded by the hard stop.
    qvlHardStop::Silence();
    return qvcom::E_ABORT;
  }
  if (qvcom::Succeeded(hr)) PrintConsole(kFileSucceeded);
  return hr;
}

int ProcessDirectory(const qvlCommandLine& commandLine, const std::string& programPath) {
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
    return kNoInputFolder;
  }
  std::error_code ec;
  std::filesystem::create_directory(qvtext::Utf16ToUtf8(outputFolder), ec);
  if (names->empty()) {
    PrintConsole(kNoInputFiles);
    return 0;
  }

  int failed = 0;
  qvlOutputClaims claims;
  for (const std::u16string& name : *names) {
    if (qvlInterrupt::Requested()) break;
    const std::u16string input = FileInFolder(inputFolder, name);
    const std::u16string output = OutputFileInFolder(outputFolder, name);
    const std::optional<std::u16string> earlier = claims.Claim(input, output);
    qvcom::HRESULT hr = qvcom::E_FAIL;
    if (!earlier)
      hr = ProcessOneFile(deltaWorkplaneFile, optionFile, input, output, commandLine.requestedAccess, programPath);
    else
      PrintConsole(kSameOutputFormat, input, *earlier);
    if (qvcom::Failed(hr)) {
      ++failed;
      // The run's messages do not name the file: among many, say which.
      if (!earlier && !qvlInterrupt::Requested()) PrintConsole(kFileFailedFormat, input);
    }
    qvlConsole::Process().Write("\n");
  }
  return failed;
}

int RunConsoleJob(const qvlCommandLine& commandLine, const std::string& programPath) {
  PrintConsole(kBannerFormat, GetModuleProductVersion());
  PrintConsole(kOptionFileFormat, commandLine.optionFile);
  bool failed = false;
  if (commandLine.directoryMode) {
    failed = ProcessDirectory(commandLine, programPath) != 0;
  } else {
    failed = qvcom::Failed(ProcessOneFile(commandLine.deltaWorkplaneFile, commandLine.optionFile,
                                          commandLine.input, commandLine.output, commandLine.requestedAccess,
                                          programPath));
  }
  if (qvlInterrupt::Requested()) return kExitInterrupted;
  return failed ? kExitFailed : kExitSucceeded;
}
