/*
 * Keeps a feed rate within its limits while remembering the value that was asked for. SetLimits
 * must come before SetReal; from then on Clamp picks the maximum by the Rapid flag. EnterRapid and
 * LeaveRapid set the requested feed aside and bring it back.
 */
#include "engine/foundation/registers/corRegRate.h"

corRegRate::corRegRate(const utlBstring& id, utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output)
    : corRegBase(id, shared, output) {
  DefineType(kReal);
}

void corRegRate::SetLimits(double minimum, double maximumRapid, double maximumCutting) {
  if (minimum > maximumRapid || minimum > maximumCutting) Fail(56, u"Feed rate limits are incorrect");
  minimum_ = minimum;
  maximumRapid_ = maximumRapid;
  maximumCutting_ = maximumCutting;
  limitsDefined_ = 1;
  requested_ = minimum;
  programmed_ = 0;
  rapidFeedInForce_ = 0;
  // Calls the base directly, because this class's own SetReal would count the minimum as a
  // programmed feed.
  if (minimum > rawValue_) corRegBase::SetReal(minimum, decimals_, 0);
  upToDate_ = 1;
}

double corRegRate::Clamp(double value) const {
  if (value <= minimum_) return minimum_;
  const double maximum = Rapid != 0 ? maximumRapid_ : maximumCutting_;
  if (maximum != 0 && maximum < value) return maximum;
  return value;
}

void corRegRate::SetReal(double value, int decimals, int which) {
  if (limitsDefined_ == 0) Fail(26, u"Feedrate attributes are not defined");
  requested_ = value;
  programmed_ = 1;
  rapidFeedInForce_ = 0;
  corRegBase::SetReal(Clamp(value), decimals, which);
}

void corRegRate::EnterRapid(double rapidFeed) {
  // On a second rapid in a row requested_ already holds the rapid feed, so the saved cutting feed
  // must not be overwritten.
  if (rapidFeedInForce_ == 0) {
    cuttingFeed_ = requested_;
    cuttingProgrammed_ = programmed_;
  }
  // SetReal sets programmed_ and clears rapidFeedInForce_, so both are put right only after it.
  SetReal(rapidFeed, 0, 0);
  // The rapid feed is no cutting feed.
  programmed_ = cuttingProgrammed_;
  rapidFeedInForce_ = 1;
  Rapid = 1;
}

void corRegRate::LeaveRapid() {
  Rapid = 0;
  // A SetReal during the rapid cleared the flag, so the newly programmed feed stays.
  if (rapidFeedInForce_ == 0) return;
  rapidFeedInForce_ = 0;
  requested_ = cuttingFeed_;
  corRegBase::SetReal(Clamp(cuttingFeed_), decimals_, 0);
}

void corRegRate::SetDecimals(int decimals) {
  decimals_ = decimals;
  realValue_ = Round(limitsDefined_ != 0 ? Clamp(requested_) : requested_, decimals);
}

void corRegRate::SetString(const utlBstring&) { FailAssign(u"real", u"string"); }
void corRegRate::SetLong(std::int32_t) { FailAssign(u"real", u"int"); }
utlBstring corRegRate::GetString(int) { FailRead(u"real", u"string"); }
std::int32_t corRegRate::GetLong() { FailRead(u"real", u"long"); }
