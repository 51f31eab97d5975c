// quorvel: the graphical program. It registers itself and its component
// libraries, then shows the user interface's pages in its main window.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/components/cntComponentStartup.h"
#include "compat/gtk/message_box.h"
#include "compat/object/diagnostics.h"
#include "compat/settings/settings_store.h"
#include "compat/text/unicode.h"
#include "compat/webhost/inspector_environment.h"
#include "compat/webhost/web_host.h"
#include "shell/app/cntContIFace.h"
#include "shell/app/cntProcessRunner.h"
#include "shell/app/cntProgramVersion.h"
#include "shell/core/cntCommandLine.h"
#include "shell/core/cntRegistration.h"

namespace {

constexpr int kExitSucceeded = 0;
constexpr int kExitFailed = 1;
constexpr int kExitInterrupted = 130;

// SIGINT, SIGTERM and SIGHUP stop a run going as Stop does, so that it
// leaves what a stopped qvlBatch run leaves, and end the program.
gboolean OnInterrupt(gpointer interrupted) {
  *static_cast<bool*>(interrupted) = true;
  cntProcessRunner::StopAll();
  // Inside a dialog's loop the program would go on: it ends here.
  if (gtk_main_level() != 1) ::_exit(kExitInterrupted);
  gtk_main_quit();
  return G_SOURCE_CONTINUE;
}

// The component libraries, in the order the program registers them: the
// language hub before the window (its menu and messages are translated),
// the others while the page's process starts (only pages create them).
constexpr const char* kWindowLibraries[] = {"langhub.so"};
constexpr const char* kPageLibraries[] = {
    "qvlProjectView.so", "qvlSettingsOutline.so", "qveMacroPad.so", "qvlPopups.so",
    "qvlKinematics.so",  "qvlPathInput.so",       "qvlViewport.so", "qvlEngine.so",
};

std::string ProgramPath() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

// The installation root: the program's path cut at its first "/sys/exec".
std::filesystem::path RootOf(const std::string& programPath) {
  const std::size_t cut = programPath.find("/sys/exec");
  return cut == std::string::npos ? std::filesystem::path() : std::filesystem::path(programPath.substr(0, cut));
}

// The program as started: its path and arguments joined by blanks.
std::u16string StartedAs(int argc, char** argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) line += (i ? " " : "") + std::string(argv[i]);
  return qvtext::Utf8ToUtf16(line);
}

}  // namespace

int main(int argc, char** argv) {
  qvweb::DrawPagesWithoutGpu();
  const std::u16string startedAs = StartedAs(argc, argv);
  gtk_parse_args(&argc, &argv);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::error_code ec;
  const cntCommandLine line = ParseCommandLine(args, std::filesystem::current_path(ec));
  qvweb::ForgetInspectorServers(line.debug);
  const std::string programPath = ProgramPath();
  cntProgramVersion().LoadVersionBlock(programPath);
  const std::filesystem::path programFolder = std::filesystem::path(programPath).parent_path();
  std::filesystem::current_path(programFolder, ec);

  // Every start repairs the registration; its failure changes nothing here.
  qvsettings::SettingsStore store = qvsettings::SettingsStore::User();
  RegisterAtStart(store);
  if (line.debug && qvcom::Succeeded(RegisterScriptDebugging(store))) RegisterProgram(store);
  if (line.action == cntCommandLine::Action::kUnregServer)
    return qvcom::Failed(UnregisterProgram(store)) ? kExitFailed : kExitSucceeded;
  if (line.action == cntCommandLine::Action::kRegServer)
    return qvcom::Failed(RegisterProgram(store)) ? kExitFailed : kExitSucceeded;

  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "quorvel: cannot open the display\n");
    return kExitFailed;
  }
  // Every component's default notices become message boxes.
  qvcom::SetNoticeSink(&qvgtk::ShowNoticeBox);

  if (!line.refusedFileText.empty()) qvcom::ShowNotice(u"Quorvel", line.refusedFileText);

  ComponentHandleList handles;
  int status = kExitSucceeded;
  if (!RegisterComponentLibraries(handles, SysFolderOf(programPath), kWindowLibraries)) {
    status = kExitFailed;
  } else {
    cntStartInfo start{line.fileText, line.debug, programPath, RootOf(programPath), startedAs};
    auto shell = qvcom::MakeObject<cntContIFace>(std::move(start));
    bool interrupted = false;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) g_unix_signal_add(signal, &OnInterrupt, &interrupted);
    shell->Run();
    // The page asks for its objects once the main loop runs, after this.
    const bool registered = RegisterComponentLibraries(handles, SysFolderOf(programPath), kPageLibraries);
    if (!registered) {
      status = kExitFailed;
      if (shell->MainWindow()) gtk_widget_destroy(shell->MainWindow());
    }
    if (registered && shell->MainWindow()) gtk_main();
    // A run still going when the window closed is stopped, not left behind.
    cntProcessRunner::StopAll();
    if (shell->RunFailed()) status = kExitFailed;
    if (interrupted) status = kExitInterrupted;
  }
  FreeComponentLibraries(handles);
  return status;
}
