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
#include "compat/text/path_text.h"

namespace {

// Where the NC file of a stopped run is: the engine marks it and gives it
// the error name, or leaves it marked under its own name when it cannot
// rename it. A marked file that was there before the run is not this run's.
void ReportInterruptedRun(const std::u16string& output, const std::optional<qvlFileIdentity>& earlierMarked) {
  const std::u16string marked = MarkedOutputPath(output);
  const std::optional<qvlFileIdentity> now = FileIdentityOf(marked);
  if (now && now != earlierMarked) {
    PrintConsole(kInterruptedFormat, qvtext::PathForMessage(marked));
  } else if (!output.empty() && FileIdentityOf(output) && IsMarkedAsFailed(output)) {
    PrintConsole(kInterruptedFormat, qvtext::PathForMessage(output));
  } else {
    PrintConsole(kInterruptedNoFile);
  }
}

}  // namespace

qvcom::HRESULT ProcessOneFile(const std::u16string& deltaWorkplaneFile, const std::u16string& optionFile,
                              const std::u16string& input, const std::u16string& output,
                              std::int32_t requestedAccess, const std::string& programPath, qvlInputOrigin origin) {
  PrintConsole(kReadingRecords);
  qvlQuorvelProcessorBase processor(programPath);
  processor.SetOptionFilePath(optionFile);
  processor.SetSourceFilePath(input);
  processor.SetSourceLinkFollowed(origin == qvlInputOrigin::kNamed);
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
  // The command line's names hold no NUL: each is a name.
  const std::u16string optionFile = FullPath(commandLine.optionFile).value_or(commandLine.optionFile);
  const std::u16string deltaWorkplaneFile =
      FullPath(commandLine.deltaWorkplaneFile).value_or(commandLine.deltaWorkplaneFile);
  const std::u16string inputFolder = FullPath(commandLine.input).value_or(commandLine.input);
  const std::u16string outputFolder =
      commandLine.output.empty() ? inputFolder : FullPath(commandLine.output).value_or(commandLine.output);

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
    return kNoInputFolder;
  }
  if (const std::optional<std::string> folder = qvtext::PathToBytes(outputFolder)) {
    std::error_code ec;
    std::filesystem::create_directory(*folder, ec);
  }
  if (entries->empty()) {
    PrintConsole(kNoInputFiles);
    return 0;
  }

  int failed = 0;
  qvlOutputClaims claims;
  for (const qvlInputEntry& entry : *entries) {
    if (qvlInterrupt::Requested()) break;
    const std::u16string input = FileInFolder(inputFolder, entry.name);
    if (entry.link) {
      PrintConsole(kSkippedLinkFormat, qvtext::PathForMessage(input));
      ++failed;
      continue;
    }
    const std::u16string output = OutputFileInFolder(outputFolder, entry.name);
    const std::optional<std::u16string> earlier = claims.Claim(input, output);
    qvcom::HRESULT hr = qvcom::E_FAIL;
    if (!earlier)
      hr = ProcessOneFile(deltaWorkplaneFile, optionFile, input, output, commandLine.requestedAccess, programPath,
                          qvlInputOrigin::kListed);
    else
      PrintConsole(kSameOutputFormat, qvtext::PathForMessage(input), qvtext::PathForMessage(*earlier));
    if (qvcom::Failed(hr)) {
      ++failed;
      // The run's messages do not name the file: among many, say which.
      if (!earlier && !qvlInterrupt::Requested()) PrintConsole(kFileFailedFormat, qvtext::PathForMessage(input));
    }
    qvlConsole::Process().Write("\n");
  }
  return failed;
}

int RunConsoleJob(const qvlCommandLine& commandLine, const std::string& programPath) {
  PrintConsole(kBannerFormat, GetModuleProductVersion());
  PrintConsole(kOptionFileFormat, qvtext::PathForMessage(commandLine.optionFile));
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
