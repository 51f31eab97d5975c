#include "engine/foundation/registers/corRegDateTime.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <gtest/gtest.h>

#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"

namespace {

using qvtest::RecordingOutput;

std::u16string Now(const char* pattern) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  const std::size_t n = std::strftime(text, sizeof text, pattern, &local);
  return std::u16string(text, text + n);
}

// What `read` gives, with the clock's text in that pattern just before: read
// again until the clock's text was the same before and after, so that a
// second (or a day) that turns during the read cannot make the answer vary.
template <class Read>
auto ReadBetweenEqualClocks(const char* pattern, Read read, std::u16string& clock) {
  for (;;) {
    clock = Now(pattern);
    auto value = read();
    if (Now(pattern) == clock) return value;
  }
}

class ClockRegisters : public ::testing::Test {
 protected:
  ClockRegisters() {
    shared.DateFormat = u"%Y-%m-%d";
    shared.TimeFormat = u"%H:%M:%S";
  }
  corSharedData shared;
  RecordingOutput output;
  corRegDate cd{u"CD", &shared, &output};
  corRegTime ct{u"CT", &shared, &output};
};

TEST_F(ClockRegisters, KindsAndTextsThroughTheSharedPatterns) {
  EXPECT_EQ(cd.GetKind(), 9);
  EXPECT_EQ(ct.GetKind(), 10);
  std::u16string clock;
  const std::u16string date = ReadBetweenEqualClocks(
      "%Y-%m-%d", [&] { return cd.GetString(1); }, clock);
  EXPECT_EQ(date, clock);
  const std::u16string time = ReadBetweenEqualClocks(
      "%H:%M:%S", [&] { return ct.GetString(1); }, clock);
  EXPECT_EQ(time, clock);
  // The text read is kept as the value.
  const std::u16string kept = cd.GetString(1);
  EXPECT_EQ(cd.GetAsVariant(1), qvcom::Variant(kept));
  EXPECT_TRUE(output.errors.empty());
  EXPECT_TRUE(output.messages.empty());
}

// An automation date taken apart again: whole days since 30 December 1899
// and the fraction of the day gone, as "%Y-%m-%d %H:%M:%S".
std::u16string DateAndTimeOf(double days) {
  const double whole = std::floor(days);
  const std::time_t midnight = static_cast<std::time_t>(whole - 25569) * 86400;  // 25569: 1 January 1970
  std::tm date{};
  gmtime_r(&midnight, &date);
  const long seconds = std::lround((days - whole) * 86400);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02ld:%02ld:%02ld", date.tm_year + 1900, date.tm_mon + 1,
                date.tm_mday, seconds / 3600, seconds / 60 % 60, seconds % 60);
  return std::u16string(text, text + std::strlen(text));
}

TEST_F(ClockRegisters, NumbersAreLocalAutomationDatesAndCannotBeSet) {
  constexpr const char* kLocal = "%Y-%m-%d %H:%M:%S";
  std::u16string clock;
  const double time = ReadBetweenEqualClocks(
      kLocal, [&] { return ct.GetReal(0); }, clock);
  EXPECT_EQ(DateAndTimeOf(time), clock);
  const double date = ReadBetweenEqualClocks(
      kLocal, [&] { return *cd.GetRawRealRef(0); }, clock);
  EXPECT_EQ(DateAndTimeOf(date), clock);

  EXPECT_EQ(cd.GetLong(), 0);
  cd.SetLong(5);  // ignored
  EXPECT_EQ(cd.GetLong(), 0);
}

}  // namespace
