#include "batch/qvlBatchJob.h"

#include <filesystem>

#include "batch/qvlBatchPaths.h"
#include "batch/qvlConsole.h"
#include "batch/qvlConsoleTexts.h"
#include "batch/qvlInputFolder.h"
#include "batch/qvlInterrupt.h"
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
  if (qvcom::Succeeded(hr)) {
    qvlInterrupt::SetActive(&processor);
    hr = processor.Process(requestedAccess);
    qvlInterrupt::SetActive(nullptr);
  }
  // A run stopped by an interrupt is not a success, whatever it returned.
  if (qvlInterrupt::Requested()) hr = qvcom::E_ABORT;
  if (qvcom::Succeeded(hr)) PrintConsole(kFileSucceeded);
  return hr;
}

int ProcessDirectory(const qvlCommandLine& commandLine, const std::string& programPath) {
  const std::u16string optionFile = FullPath(commandLine.optionFile);
  const std::u16string deltaWorkplaneFile = FullPath(commandLine.deltaWorkplaneFile);
  const std::u16string inputFolder = FullPath(commandLine.input);
  std::u16string outputFolder = commandLine.output.empty() ? inputFolder : FullPath(commandLine.output);

  const std::optional<std::vector<std::u16string>> names = ListInputFiles(inputFolder);
  if (!names || names->empty()) {
    PrintConsole(kNoInputFiles);
    return 0;
  }
  std::error_code ec;
  std::filesystem::create_directory(qvtext::Utf16ToUtf8(outputFolder), ec);

  int failed = 0;
  for (const std::u16string& name : *names) {
    if (qvlInterrupt::Requested()) break;
    const qvcom::HRESULT hr =
        ProcessOneFile(deltaWorkplaneFile, optionFile, FileInFolder(inputFolder, name),
                       OutputFileInFolder(outputFolder, name), commandLine.requestedAccess, programPath);
    if (qvcom::Failed(hr)) ++failed;
    qvlConsole::Process().Write("\n");
  }
  return failed;
}

int RunConsoleJob(const qvlCommandLine& commandLine, const std::string& programPath) {
  PrintConsole(kBannerFormat, GetModuleProductVersion());
  PrintConsole(kOptionFileFormat, commandLine.optionFile);
  bool failed = false;
  if (commandLine.directoryMode) {
    failed = ProcessDirectory(commandLine, programPath) > 0;
  } else {
    failed = qvcom::Failed(ProcessOneFile(commandLine.deltaWorkplaneFile, commandLine.optionFile,
                                          commandLine.input, commandLine.output, commandLine.requestedAccess,
                                          programPath));
  }
  if (qvlInterrupt::Requested()) return kExitInterrupted;
  return failed ? kExitFailed : kExitSucceeded;
}
