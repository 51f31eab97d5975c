#pragma once
// The translator's message output: the reporting base shared by the readers
// and, through the translator, by its events. Besides the stored error it
// keeps where a run's progress stands and the state of a stop request.
#include <atomic>
#include <cstdint>

#include "engine/foundation/util/utlInfoOutput.h"

class trdInfoOutput : public utlInfoOutput {
 public:
  // The translator's number of "Processing has terminated".
  static constexpr int kProcessingTerminated = 75;

  trdInfoOutput() = default;
  ~trdInfoOutput() override = default;

  // The base reset, and the progress and stop state back to a new run's.
  int Reset() override;
  void Error(int isError, int number, const char16_t* format, const char16_t* a1 = nullptr,
             const char16_t* a2 = nullptr, const char16_t* a3 = nullptr, const char16_t* a4 = nullptr,
             const char16_t* a5 = nullptr, const char16_t* a6 = nullptr, const char16_t* a7 = nullptr) override;
  void ErrorText(int isError, int number, const char16_t* text) override;
  // A warning about one record of the input, with the record's sequence
  // number on a line of its own. In the first pass of a two-pass run the
  // records are read again later: the warning is given once, in the second.
  void RecordWarning(int number, const char16_t* format, std::int32_t record, const char16_t* a1 = nullptr,
                     const char16_t* a2 = nullptr, const char16_t* a3 = nullptr);
  // Keeps the position and total; the translator fires its event on top.
  void fire_on_progress(std::uint32_t position, std::uint32_t total) override;

  // Asks the run to stop at its next record: Terminate (an error for the
  // client) or Break (a quiet stop). Any thread may ask.
  void RequestStop(bool terminateRun);
  // Forgets a stop asked before the run.
  void ResetStopRequest() { stopRequested_.store(false, std::memory_order_release); }
  // Polled by the readers before every record: when a stop was asked,
  // reports "Processing has terminated" and throws.
  virtual void CheckTerminate();
  // The stop is reported as a message (no error flag) when set, as an error otherwise.
  void SetStopIsMessage(bool isMessage) { stopIsMessage_ = isMessage; }

  // Hands a stored error to the error hook once; a stop by Break reported
  // as a message stays quiet.
  void FireReportedError();
  // "Unexpected error", unless the run has reported an error of its own
  // (also one already handed to the error hook).
  void ReportUnexpectedErrorOnce();
  // Marks the run as failed, whatever its stored code: RunResult is E_FAIL.
  void MarkRunFailed() { runFailed_ = true; }
  qvcom::HRESULT RunResult() const { return runFailed_ ? qvcom::E_FAIL : GetResultCode(); }

  std::uint32_t progressPosition = 0;
  std::uint32_t progressTotal = 1;
  std::int32_t stopSeen = 0;
  // 1 after Terminate, 0 after Break.
  std::atomic<std::int32_t> terminate{0};
  // The next progress threshold in percent; raised by 5 per progress report.
  std::int32_t progressStep = 0;
  // Set for both passes of a two-pass run, whose progress spans both passes.
  bool twoPass = false;
  // 0 for a run's only or first pass, 1 for the second.
  std::int32_t pass = 0;

 private:
  // Set by any thread, read before every record: a flag, so that the poll
  // takes no lock.
  std::atomic<bool> stopRequested_{false};
  bool stopIsMessage_ = false;
  bool reportedInRun_ = false;
  bool runFailed_ = false;
};
