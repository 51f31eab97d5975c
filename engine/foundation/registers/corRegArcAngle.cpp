#include "engine/foundation/registers/corRegArcAngle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The quotient of a coordinate difference and the radius, as acos and asin
// take it; a radius that is not positive gives 0 instead of NaN.
double UnitQuotient(double difference, double radius) {
  if (!(radius > 0)) return 0.0;
  const double q = difference / radius;
  if (std::isnan(q)) return 0.0;
  return std::clamp(q, -1.0, 1.0);
}

// Whole turns that bring `angle` to at least `limit` (the count of a loop
// that adds a turn while the angle is below the limit).
double TurnsUpTo(double angle, double limit, double turn) {
  double turns = std::ceil((limit - angle) / turn);
  // The division may be off by one turn against the loop it replaces; far
  // from zero a turn is below the precision and the count stays as it is.
  for (int i = 0; i < 2 && turns > 0 && angle + (turns - 1) * turn >= limit; ++i) --turns;
  for (int i = 0; i < 2 && angle + turns * turn < limit; ++i) ++turns;
  return turns;
}

}  // namespace

corRegArcAngle::corRegArcAngle(const utlBstring& id, utlSafePointer<corSharedData> shared,
                               utlSafePointer<utlInfoOutput> output)
    : corRegBase(id, shared, output) {
  DefineType(kReal);
}

void corRegArcAngle::SetFromArc(double s1, double s2, double c1, double c2, double e1, double e2, double radius,
                                int direction, int) {
  double start, end;
  if (!(std::fabs(s2 - e2) > std::fabs(s1 - e1))) {
    start = std::acos(UnitQuotient(s1 - c1, radius)) * Scale;
    if (s2 - c2 < 0) start = -start;
    end = std::acos(UnitQuotient(e1 - c1, radius)) * Scale;
    if (e2 - c2 < 0) end = -end;
  } else {
    start = std::asin(UnitQuotient(s2 - c2, radius)) * Scale;
    if (s1 - c1 < 0) start = std::numbers::pi * Scale - start;
    end = std::asin(UnitQuotient(e2 - c2, radius)) * Scale;
    if (e1 - c1 < 0) end = std::numbers::pi * Scale - end;
  }
  start -= Origin;
  end -= Origin;

  const double turn = 2 * std::numbers::pi * Scale;
  if (turn > 0 && std::isfinite(turn) && std::isfinite(start) && std::isfinite(end)) {
    if (start < Minimum) {
      const double turns = TurnsUpTo(start, Minimum, turn);
      start += turns * turn;
      end += turns * turn;
    }
    if (start > Maximum) {
      // Turns taken off while the angle is above the maximum.
      const double turns = TurnsUpTo(-start, -Maximum, turn);
      start -= turns * turn;
      end -= turns * turn;
    }
  }
  if (direction == 0) {
    if (start < end) end -= turn;
  } else if (start > end) {
    end += turn;
  }

  realValue_ = rawValue_ = start;
  realPrev_ = rawPrev_ = end;
  upToDate_ = static_cast<int>(end == start);
  AdvanceInitState();
}

void corRegArcAngle::SetWholeTurn(int direction) {
  const double turn = 2 * std::numbers::pi * Scale;
  realPrev_ = rawPrev_ = direction == 0 ? rawValue_ - turn : rawValue_ + turn;
  upToDate_ = 0;
}

void corRegArcAngle::SetReal(double value, int, int) {
  if (value != 0) Fail(4, u"The %pr(%1)% parameter can only be zero", GetId().c_str());
  realValue_ = realPrev_ = rawValue_ = rawPrev_ = 0.0;
  upToDate_ = 1;
  AdvanceInitState();
}

void corRegArcAngle::SetString(const utlBstring&) { FailAssign(u"double", u"string"); }
void corRegArcAngle::SetLong(std::int32_t) { FailAssign(u"double", u"int"); }
utlBstring corRegArcAngle::GetString(int) { FailRead(u"double", u"string"); }
std::int32_t corRegArcAngle::GetLong() { FailRead(u"double", u"int"); }

double corRegArcAngle::GetRealEx(int, int mode, int, int previous, int) {
  WarnIfUninitialised();
  if (previous != 0) return realPrev_;
  return mode == 2 ? realValue_ - realPrev_ : realValue_;
}
