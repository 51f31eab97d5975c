/* qvlBatch: takes the signals that end a run before anything else is
 * loaded, then loads the program itself (<root>/sys/ocx/qvlBatchProgram.so)
 * and runs it. The program links libraries whose loading takes a tenth of a
 * second on a loaded machine; a signal that came meanwhile would end it by
 * its default action, before it had a word. Here only the C library is
 * loaded first.
 *
 * SIGINT, SIGTERM and SIGHUP stay blocked in every thread, for the program's
 * own thread that waits for them. SIGPIPE and SIGXFSZ are ignored: a console
 * that can no longer be written does not end a run, and a write past the
 * file-size limit fails as a full disk does, with its message.
 *
 * A standard stream that the caller closed is opened on the null device
 * first: otherwise the first file the program opens (the NC file) takes its
 * number and receives the console's lines. */
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static const char kProgramLibrary[] = "qvlBatchProgram.so";
static const char kProgramEntry[] = "QvBatchMain";

/* Status of a start whose standard streams cannot be made safe. */
enum { kExitFailed = 1 };

/* Opens the null device on each of descriptors 0-2 that is closed: open()
 * gives the lowest free number, so each closed one is filled in order. */
static void OpenClosedStandardStreams(void) {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", O_RDWR);
    /* No null device: nothing can be told, and no file may take the number. */
    if (opened != fd) _exit(kExitFailed);
  }
}

static void TakeSignals(int argc, char** argv, char** environment) {
  (void)argc;
  (void)argv;
  (void)environment;
  OpenClosedStandardStreams();
  sigset_t interrupts;
  sigemptyset(&interrupts);
  sigaddset(&interrupts, SIGINT);
  sigaddset(&interrupts, SIGTERM);
  sigaddset(&interrupts, SIGHUP);
  sigprocmask(SIG_BLOCK, &interrupts, NULL);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

/* Before the C library's own start-up is over: its constructors are the
 * only code that runs earlier. */
__attribute__((used, section(".preinit_array"))) static void (*const kTakeSignalsFirst)(int, char**,
                                                                                        char**) = TakeSignals;

/* <folder of the program>/../ocx/<library>, in `path`; 0 when it does not fit. */
static int ProgramLibraryPath(char* path, size_t size) {
  char program[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  if (length <= 0) return 0;
  program[length] = '\0';
  char* separator = strrchr(program, '/');
  if (!separator) return 0;
  *separator = '\0';
  const int written = snprintf(path, size, "%s/../ocx/%s", program, kProgramLibrary);
  return written > 0 && (size_t)written < size;
}

int main(int argc, char** argv) {
  char path[PATH_MAX];
  if (!ProgramLibraryPath(path, sizeof path)) {
    fprintf(stderr, "Library '%s' cannot be loaded: the program's own folder is unknown\n", kProgramLibrary);
    return 1;
  }
  void* program = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!program) {
    const char* why = dlerror();
    fprintf(stderr, "Library '%s' cannot be loaded: %s\n", kProgramLibrary, why ? why : path);
    return 1;
  }
  int (*entry)(int, char**) = 0;
  *(void**)&entry = dlsym(program, kProgramEntry);
  if (!entry) {
    fprintf(stderr, "Library '%s' cannot be loaded: it has no entry %s\n", kProgramLibrary, kProgramEntry);
    return 1;
  }
  return entry(argc, argv);
}
