#pragma once
// The batch program's server mode: one automation object served over a
// line protocol (qvlServerProtocol.h). A reader takes the request lines as
// they come; an executor answers them one after another, in order, Process
// too. Terminate is served by the reader at once, so it reaches a Process
// however many requests wait behind it, and so does the end of input. The
// object's events are written as they come. End of input stops a run still
// going, as Terminate does, and ends the server once the requests read have
// been answered and the last run, asynchronous ones too, has completed.
//
// A run asked to stop (Terminate, the end of input) that has not ended
// within the hard stop's grace ends with the server: its unfinished NC file
// is removed, the replies and events still due are written, each saying
// why (also to the requests that came meanwhile and were not read), and
// the process exits with 1. Terminate is answered only once the run has
// ended, so that an "ok" always means a stopped run.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <istream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "batch/qvlQuorvelProcessor.h"
#include "batch/qvlServerProtocol.h"

class qvlServer {
 public:
  // Receives each reply or event line without its line end.
  using LineWriter = std::function<void(std::string_view line)>;

  // `programPath`: as for qvlQuorvelProcessorBase.
  qvlServer(LineWriter writer, std::string programPath = {});
  ~qvlServer();
  qvlServer(const qvlServer&) = delete;
  qvlServer& operator=(const qvlServer&) = delete;

  // Serves the requests of `in` until its end; then stops a running run.
  void Serve(std::istream& in);
  // Takes one request line: answered at once (Terminate, a line that is no
  // request) or in its turn.
  void HandleLine(std::string_view line);
  // Waits until every request taken has been answered.
  void WaitForProcess();
  // Waits also for an asynchronous run to report its completion.
  void WaitForRunEnd();

 private:
  class EventSink;

  void Execute(const qvlServerRequest& request);
  // Runs the request and gives its reply line.
  std::string Answer(const qvlServerRequest& request);
  void Write(std::string_view line);
  // A Process call, or an asynchronous run it started, has not ended.
  bool RunGoing();
  // Asks the running run to stop until it has ended; past the grace since
  // the first ask, ends the server (`terminateAsked`: a Terminate request
  // waits for its answer too).
  void StopRun(bool terminateAsked);
  [[noreturn]] void EndWithTheRun(bool terminateAsked);

  std::mutex writeMutex_;
  LineWriter writer_;
  qvcom::ComPtr<qvlQuorvelProcessor> object_;
  qvcom::ComPtr<qvcom::IDispatch> sink_;
  std::uint32_t cookie_ = 0;
  // The executor's side: requests in the order they came, each answered in
  // its turn (a line that was no request carries its reply).
  struct Pending {
    qvlServerRequest request;
    std::string reply;  // set: written as it stands
    bool isProcess = false;
  };
  void ExecuteInTurn();
  void Enqueue(Pending pending);

  std::mutex queueMutex_;
  std::condition_variable queueChanged_;
  std::deque<Pending> queue_;
  bool executing_ = false;  // the executor answers a request
  bool closing_ = false;
  std::thread executor_;
  // Process calls taken and not yet answered; each that starts counts a run.
  std::atomic<int> processesPending_{0};
  std::atomic<bool> processRunning_{false};  // the executor is in a Process call
  std::atomic<unsigned> processesStarted_{0};
  std::optional<std::chrono::steady_clock::time_point> stopAskedAt_;  // reader only
  unsigned stopAskedOfRun_ = 0;                                       // the run stopAskedAt_ counts for
  // The finished files the process had renamed when the last run began.
  std::atomic<std::uint64_t> finishedBeforeRun_{0};
  // The input being served, for the requests still unread when the server ends.
  std::istream* input_ = nullptr;
  // The whole lines of the input that have come and are not read yet.
  std::vector<std::string> ReadWaitingLines();
};

// Keeps standard output for the protocol and turns everything else the
// program writes there to standard error, so that the output carries the
// protocol alone. Returns the protocol's descriptor, or -1.
int DivertStandardOutput();
// Serves the object on standard input and on `protocolFd` (closed at the
// end). The program's exit code.
int RunServerMode(int protocolFd);
