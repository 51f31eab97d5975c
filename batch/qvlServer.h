#pragma once
// The batch program's server mode: one automation object served over a
// line protocol (qvlServerProtocol.h). Requests are read one line at a time
// and answered in order; Process runs beside the reader, so that Terminate
// can stop it: every other request waits until the running Process has
// ended. The object's events are written as they come. End of input stops
// a run still going, as Terminate does, and ends the server once the last
// run, asynchronous ones too, has completed.
//
// A run asked to stop (Terminate, the end of input) that has not ended
// within the hard stop's grace ends with the server: its unfinished NC file
// is removed, the replies and events still due are written, each saying
// why, and the process exits with 1. Terminate is answered only once the
// run has ended, so that an "ok" always means a stopped run.
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <istream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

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
  // Answers one request line.
  void HandleLine(std::string_view line);
  // Waits for a running Process to end.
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
  std::thread process_;
  std::atomic<bool> processRunning_{false};  // a Process call has not been answered
  std::optional<std::chrono::steady_clock::time_point> stopAskedAt_;  // for the run going
};

// Keeps standard output for the protocol and turns everything else the
// program writes there to standard error, so that the output carries the
// protocol alone. Returns the protocol's descriptor, or -1.
int DivertStandardOutput();
// Serves the object on standard input and on `protocolFd` (closed at the
// end). The program's exit code.
int RunServerMode(int protocolFd);
