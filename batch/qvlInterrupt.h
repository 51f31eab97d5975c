#pragma once
// Interrupts of a console run. SIGINT, SIGTERM and SIGHUP are taken by a
// thread of their own, which asks the running processor to stop; the run
// then ends through the engine's error handling, so the NC file it was
// writing is marked as failed, and the program exits with 130.
class qvlQuorvelProcessorBase;

class qvlInterrupt {
 public:
  // Blocks the three signals in the calling thread (call before any other
  // thread starts, so that all inherit the mask) and starts the thread that
  // waits for them.
  static void Install();
  // True once any of the signals arrived.
  static bool Requested();
  // The processor a signal stops; null between runs. A signal that arrives
  // while one is set stops it at once.
  static void SetActive(qvlQuorvelProcessorBase* processor);
};
