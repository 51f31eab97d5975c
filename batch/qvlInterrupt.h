#pragma once
// Interrupts. SIGINT, SIGTERM and SIGHUP are taken by a thread of their own.
// In a console run it asks the running processor to stop; the run then ends
// through the engine's error handling, so the NC file it was writing is
// marked as failed, and the program exits with 130. A run that has not
// ended within the hard stop's grace (qvlHardStop.h) ends with the process,
// its unfinished NC file removed. An earlier NC file at the output path
// stays either way. A server has no run of its own to stop: a signal ends
// it at once, as the hard stop does. The program's file blocks the signals
// before it loads anything (qvlBatchLauncher.c): one that comes before
// Install waits for it.
class qvlQuorvelProcessorBase;

class qvlInterrupt {
 public:
  enum class Mode { kConsoleRun, kServer };
  // Blocks the three signals in the calling thread (call before any other
  // thread starts, so that all inherit the mask) and starts the thread that
  // waits for them.
  static void Install(Mode mode = Mode::kConsoleRun);
  // True once any of the signals arrived.
  static bool Requested();
  // The processor a signal stops; null between runs. A signal that arrives
  // while one is set stops it at once.
  static void SetActive(qvlQuorvelProcessorBase* processor);
};
