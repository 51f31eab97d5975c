#pragma once
// The failure whose message has been filed already. Code that has reported
// an error (`Error` on its message output) and cannot go on throws this; the
// catch at the call's boundary turns it into the failing result, and files
// "Unexpected error" only when the thrower filed nothing. Any other exception
// that reaches such a catch was foreseen by nobody, and is reported as the
// internal error it is (utlInfoOutput::ReportCaughtError).
//
//   output.Error(1, 212, u"Invalid parameter in function %1", member);
//   throw utlReportedError();
//
// Deliberately no std::exception: a handler for the library's exceptions
// never takes it for one of theirs.
class utlReportedError {
 public:
  // Who filed the message. The thrower itself, mostly; a component it
  // called (a script's advanced function, the multi-axis transformer) files
  // its own, and a reader feeding the engine raises the engine's own stop
  // (trdStreamWriter::kEngineStopped) that the engine has reported.
  static constexpr int kByThrower = 0;
  static constexpr int kByCallee = 1;

  constexpr utlReportedError() noexcept = default;
  constexpr explicit utlReportedError(int filedBy) noexcept : filedBy_(filedBy) {}
  constexpr int FiledBy() const noexcept { return filedBy_; }

 private:
  int filedBy_ = kByThrower;
};

// In an exception handler: whether the exception it handles is a
// utlReportedError.
inline bool utlHandlingReportedError() noexcept {
  try {
    throw;
  } catch (const utlReportedError&) {
    return true;
  } catch (...) {
    return false;
  }
}
