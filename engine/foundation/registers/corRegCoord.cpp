/*
 * Keeps two value sets for one coordinate, the first in the base's fields and the second in fields
 * of its own, and reads or updates either by index. The sets have separate up-to-date flags but
 * share the output-valid flag, the pending commit and the initialisation state. An output read
 * marks both sets and then commits through the ordinary read.
 */
#include "engine/foundation/registers/corRegCoord.h"

#include "engine/foundation/registers/corSharedData.h"

// Without shared data the marks pointer falls back to a member, so it always has a target.
corRegCoord::corRegCoord(const utlBstring& id, int pointGroup, utlSafePointer<corSharedData> shared,
                         utlSafePointer<utlInfoOutput> output)
    : corRegBase(id, shared, output),
      pointGroup_(pointGroup),
      groupBit_(GroupBit(pointGroup)),
      markedGroups_(shared ? &shared->MarkedPointGroups : &unsharedMarks_) {
  DefineType(kReal);
}

// Callers change the register through the returned set. Any index but 0 means the second set.
corRegCoord::ValueSet corRegCoord::Set(int index) {
  if (index == 0) return {realValue_, realPrev_, rawValue_, rawPrev_, upToDate_};
  return {value2_, prev2_, raw2_, rawPrev2_, upToDate2_};
}

void corRegCoord::SetString(const utlBstring&) { FailAssign(u"real", u"string"); }
void corRegCoord::SetLong(std::int32_t) { FailAssign(u"real", u"int"); }
utlBstring corRegCoord::GetString(int) { FailRead(u"real", u"string"); }
std::int32_t corRegCoord::GetLong() { FailRead(u"real", u"int"); }

double corRegCoord::ReadSet(int index, bool subtractLast) {
  WarnIfUninitialised();
  ValueSet set = Set(index);
  // Taken before the commit overwrites it: with last output 5 and value 7.5 the step is 2.5, not
  // 0.
  const double last = set.prev;
  // An output read commits both rounded values, and the raw value of the set read.
  if (commitPending_ != 0) {
    commitPending_ = 0;
    realPrev_ = realValue_;
    prev2_ = value2_;
    set.rawPrev = set.raw;
  }
  return subtractLast ? set.value - last : set.value;
}

double corRegCoord::GetReal(int which) { return ReadSet(which, valueMode_ == 2); }

double corRegCoord::GetRealForOutput(int which) {
  upToDate_ = upToDate2_ = 1;
  outputValid_ = 1;
  commitPending_ = 1;
  return GetReal(which);
}

// Output-valid changes even when 0 is returned, and it counts for both sets.
int corRegCoord::SetUpdated(int flag, int which) {
  outputValid_ = static_cast<int>(flag != 0);
  ValueSet set = Set(which);
  if (flag == set.upToDate) return 0;
  set.upToDate = flag;
  if (flag != 0) {
    set.prev = set.value;
    set.rawPrev = set.raw;
  }
  return 1;
}

int corRegCoord::IsUpdated(int which) { return outputValid_ != 0 ? Set(which).upToDate : 0; }

// Only the rounded current value goes through ReadSet and can commit a pending output; the other
// reads ignore the difference argument.
double corRegCoord::GetRealEx(int set, int, int difference, int previous, int rounded) {
  const int index = set == 1 ? 0 : 1;
  if ((rounded != 0) && (previous == 0)) return ReadSet(index, difference != 0);
  WarnIfUninitialised();
  ValueSet chosen = Set(index);
  if (previous != 0) return rounded != 0 ? chosen.prev : chosen.rawPrev;
  return chosen.raw;
}

int corRegCoord::SetRealEx(double value, int decimals, int set, int previous, int, int, int) {
  if (set != 1 && set != 2) return 0;
  const int index = set - 1;
  if (previous == 0) {
    SetReal(value, decimals, index);
    return 0;
  }
  // The flag follows the rounded values: 2.3456 at two places matches a current 2.35.
  ValueSet chosen = Set(index);
  chosen.rawPrev = value;
  chosen.prev = Round(value, decimals);
  chosen.upToDate = static_cast<int>(chosen.value == chosen.prev);
  return 0;
}
