/*
 * Gives date and time registers their value from the system clock at the moment of reading. Text
 * reads format the local time with the pattern the derived kind picks; numeric reads go through
 * ReadClock and return its stored date. A failed clock reading leaves the previous value in place.
 */
#include "engine/foundation/registers/corRegDateTime.h"

#include <ctime>

#include "engine/foundation/registers/corDateTimeFormat.h"
#include "engine/foundation/registers/corSharedData.h"

namespace {

// Days from 30 December 1899 to 1 January 1970.
constexpr double kUnixEpochAsAutomationDate = 25569.0;
constexpr double kSecondsPerDay = 86400.0;

bool LocalNow(std::time_t* now, std::tm* local) {
  *now = std::time(nullptr);
  return *now != static_cast<std::time_t>(-1) && localtime_r(now, local) != nullptr;
}

}  // namespace

corRegClock::corRegClock(const utlBstring& id, utlSafePointer<corSharedData> shared,
                         utlSafePointer<utlInfoOutput> output)
    : corRegBase(id, shared, output) {
  DefineType(kString);
  ReadClock();
}

void corRegClock::ReadClock() {
  std::time_t now;
  std::tm local{};
  clockValid_ = LocalNow(&now, &local);
  // Adding the UTC offset makes the number local time: 86400 s with an offset of 3600 s gives
  // 90000 / 86400 + 25569, about 25570.0417.
  if (clockValid_)
    clockDate_ = static_cast<double>(now + local.tm_gmtoff) / kSecondsPerDay + kUnixEpochAsAutomationDate;
}

utlBstring corRegClock::GetString(int) {
  std::time_t now;
  std::tm local{};
  if (LocalNow(&now, &local) && Shared()) {
    textValue_ = FormatDateTime(Pattern(*Shared()), local);
    TextChanged();
  }
  return textValue_;
}

double corRegClock::GetReal(int) {
  ReadClock();
  return clockDate_;
}

double* corRegClock::GetRawRealRef(int) {
  ReadClock();
  return &clockDate_;
}

const utlBstring& corRegDate::Pattern(const corSharedData& shared) const { return shared.DateFormat; }

const utlBstring& corRegTime::Pattern(const corSharedData& shared) const { return shared.TimeFormat; }
