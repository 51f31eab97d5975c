/*
 * Hands out a running number: a read through GetReal returns the current value and moves on by the
 * step, going back to the start once the end is passed. SetNumbering has to come before the first
 * read, since the step is 0 until then. SetDecimals restarts the count.
 */
#include "engine/foundation/registers/corRegFrameNum.h"

corRegFrameNum::corRegFrameNum(const utlBstring& id, utlSafePointer<corSharedData> shared,
                               utlSafePointer<utlInfoOutput> output)
    : corRegBase(id, shared, output) {
  DefineType(kReal);
  // Its faults are faults of the option file's settings, not of a command.
  SetReportsWithErrorFlag(1);
}

void corRegFrameNum::SetNumbering(int output, double start, double end, int endUsed, double step) {
  start_ = startAsGiven_ = start;
  end_ = end;
  endUsed_ = endUsed;
  step_ = step;
  if (output != 0) {
    if (start < 0) Fail(84, u"Start block number can't be negative");
    if (step < 0) Fail(85, u"Block increment can't be negative");
    if (step == 0 && Output())
      Output()->Message(utlInfoOutput::kWarningKind, 6,
                        u"Block increment value is zero. All block numbers will be equal.");
    // The range must hold at least two numbers: 100 by 10 up to 50 gives 110 > 50 and fails, while
    // 10 by 5 up to 20 passes.
    if ((endUsed != 0) && start + step > end) Fail(45, u"Block number values are incorrect");
  }
  realValue_ = rawValue_ = start;
  realPrev_ = rawPrev_ = start;
  upToDate_ = 0;
  outputEnabled_ = output;
  initState_ = kAssigned;
}

void corRegFrameNum::SetString(const utlBstring&) { FailAssign(u"real", u"string"); }
void corRegFrameNum::SetLong(std::int32_t) { FailAssign(u"real", u"int"); }
utlBstring corRegFrameNum::GetString(int) { FailRead(u"real", u"string"); }
std::int32_t corRegFrameNum::GetLong() { FailRead(u"real", u"long"); }

void corRegFrameNum::SetDecimals(int decimals) {
  decimals_ = decimals;
  // Rounds the start as it was given, so repeated changes don't add up rounding: 1.26 becomes 1.3
  // at one place and 1.26 again at two.
  start_ = Round(startAsGiven_, decimals);
  realValue_ = start_;
}

double corRegFrameNum::GetReal(int which) {
  const double current = corRegBase::GetReal(which);
  upToDate_ = 0;
  realValue_ += step_;
  // The end itself is still used: 10 to 20 by 5 gives 10, 15, 20, then 10.
  if ((endUsed_ != 0) && realValue_ > end_) realValue_ = start_;
  return current;
}

double* corRegFrameNum::GetRawRealRef(int) { return &realValue_; }
