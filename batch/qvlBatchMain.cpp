// qvlBatch: post-processes a CLDATA or XML-CLDATA file, or every such file
// of a folder, into NC files with a machine option file. The program's
// file (qvlBatchLauncher.c) loads this library once it has taken the
// signals, and calls QvBatchMain.
#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/qvlBatchJob.h"
#include "batch/qvlCommandLine.h"
#include "batch/qvlComponentStartup.h"
#include "batch/qvlConsole.h"
#include "batch/qvlConsoleTexts.h"
#include "batch/qvlInterrupt.h"
#include "batch/qvlProductVersion.h"
#include "batch/qvlServer.h"
#include "compat/object/worker.h"
#include "compat/text/path_text.h"

namespace {

std::string ProgramPath() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

int Register(const std::string& sysFolder, bool doRegister) {
  const qvcom::HRESULT hr = RegisterMultiaxisProgID(sysFolder, doRegister);
  return qvcom::Failed(hr) ? kExitFailed : kExitSucceeded;
}

// Every component's worker thread ends before the libraries' static objects
// do: a run started asynchronously may still be releasing its components
// when the server's last request has been answered. A worker that does not
// end within this time is stuck, and waiting longer would only hang the exit.
constexpr long kWorkerEndWaitMs = 60000;

int Run(const qvlCommandLine& commandLine, const std::string& sysFolder, int protocolFd) {
  switch (commandLine.action) {
    case qvlCommandLine::Action::kRegisterServer: return Register(sysFolder, true);
    case qvlCommandLine::Action::kUnregisterServer: return Register(sysFolder, false);
    default: break;
  }

  if (!RunConsoleStartupChecks(sysFolder)) return kExitFailed;

  switch (commandLine.action) {
    case qvlCommandLine::Action::kUsage:
      if (!commandLine.refusal.empty()) PrintConsole(kRefusalFormat, commandLine.refusal);
      PrintConsole(kUsageFormat, GetModuleProductVersion(), qvtext::PathForMessage(commandLine.programName));
      return commandLine.usageExitCode;
    case qvlCommandLine::Action::kConsoleRun:
      // Silent when it fails: a 4- or 5-axis run then reports the missing class itself.
      RegisterMultiaxisProgID(sysFolder, true);
      return RunConsoleJob(commandLine);
    case qvlCommandLine::Action::kServer: return RunServerMode(protocolFd);
    default: return kExitFailed;
  }
}

}  // namespace

extern "C" [[gnu::visibility("default")]] int QvBatchMain(int argc, char** argv) {
  const qvlCommandLine commandLine = qvlCommandLine::Parse(argc, argv);
  const std::string sysFolder = SysFolderOf(ProgramPath());
  // Every thread started from here on inherits the blocked interrupt
  // signals (blocked again here for a caller that has not).
  const bool server = commandLine.action == qvlCommandLine::Action::kServer;
  qvlInterrupt::Install(server ? qvlInterrupt::Mode::kServer : qvlInterrupt::Mode::kConsoleRun);
  // Before anything can print: the server's standard output is its protocol.
  const int protocolFd = server ? DivertStandardOutput() : -1;

  const int exitCode = Run(commandLine, sysFolder, protocolFd);
  qvcom::WaitForWorkerThreads(kWorkerEndWaitMs);
  return exitCode;
}
