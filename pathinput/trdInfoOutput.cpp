/*
 * Extends the base reporter with a memory of whether the run has reported an error, and with a
 * stop that another thread can ask for. RequestStop only raises a flag; the run meets it in
 * CheckTerminate, which reports through Error and throws, and FireReportedError then passes the
 * stored error on or stays quiet. Reset leaves a pending stop request in place; ResetStopRequest
 * withdraws it.
 */
#include "pathinput/trdInfoOutput.h"

#include "engine/foundation/util/utlReportedError.h"

int trdInfoOutput::Reset() {
  utlInfoOutput::Reset();
  progressPosition = 0;
  progressTotal = 1;
  stopSeen = 0;
  terminate = 0;
  progressStep = 0;
  twoPass = false;
  pass = 0;
  reportedInRun_ = false;
  runFailed_ = false;
  return 0;
}

void trdInfoOutput::Error(int isError, int number, const char16_t* format, const char16_t* a1, const char16_t* a2,
                          const char16_t* a3, const char16_t* a4, const char16_t* a5, const char16_t* a6,
                          const char16_t* a7) {
  reportedInRun_ = true;
  utlInfoOutput::Error(isError, number, format, a1, a2, a3, a4, a5, a6, a7);
}

void trdInfoOutput::ErrorText(int isError, int number, const char16_t* text) {
  reportedInRun_ = true;
  utlInfoOutput::ErrorText(isError, number, text);
}

void trdInfoOutput::RecordWarning(int number, const char16_t* format, std::int32_t record, const char16_t* a1,
                                  const char16_t* a2, const char16_t* a3) {
  // A single-pass run also has pass 0, so without the twoPass test its warnings would be lost.
  if (twoPass && pass == 0) return;
  utlBstring text = ComposeMessage(kWarningKind, format, a1, a2, a3, nullptr, nullptr, nullptr, nullptr);
  text += u"\n";
  text += FormatLocalized(u"CLDATA record:");
  text += u" ";
  text += utlBstring::FromInt(record);
  // This bypasses Error, so a warning does not keep ReportUnexpectedErrorOnce silent.
  fire_on_message(kWarningKind | number, text);
}

void trdInfoOutput::fire_on_progress(std::uint32_t position, std::uint32_t total) {
  progressPosition = position;
  progressTotal = total;
}

void trdInfoOutput::RequestStop(bool terminateRun) {
  // Must precede the release store: a thread that sees the flag then also sees which kind of stop
  // was asked.
  terminate = terminateRun ? 1 : 0;
  stopRequested_.store(true, std::memory_order_release);
}

void trdInfoOutput::CheckTerminate() {
  if (!stopRequested_.load(std::memory_order_acquire)) return;
  stopSeen = 1;
  Error(stopIsMessage_ ? 0 : 1, kProcessingTerminated, u"Processing has terminated");
  throw utlReportedError();
}

void trdInfoOutput::FireReportedError() {
  // The low ten bits of the stored code: the quiet Break is a positive 75.
  if ((GetStoredCode() & 0x3FF) == kProcessingTerminated && terminate == 0) return;
  if (!IsReported()) return;
  fire_on_error(GetStoredCode(), LastMsgText());
  ForgetReported();
}

void trdInfoOutput::ReportUnexpectedErrorOnce() {
  if (!reportedInRun_) ReportUnexpectedError();
}
