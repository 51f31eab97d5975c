#include "engine/foundation/registers/corRegDateTime.h"

#include <cmath>
#include <ctime>

#include <gtest/gtest.h>

#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"

namespace {

using qvtest::RecordingOutput;

std::u16string Today(const char* pattern) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  const std::size_t n = std::strftime(text, sizeof text, pattern, &local);
  return std::u16string(text, text + n);
}

TEST(corRegDateTime, TextThroughTheSharedPatternsAndNumbersAsAutomationDates) {
  corSharedData shared;
  RecordingOutput output;
  shared.DateFormat = u"%Y-%m-%d";
  shared.TimeFormat = u"%Y";
  corRegDate cd(u"CD", &shared, &output);
  corRegTime ct(u"CT", &shared, &output);
  EXPECT_EQ(cd.GetKind(), 9);
  EXPECT_EQ(ct.GetKind(), 10);

  // Around midnight the date may move on between the two readings.
  const std::u16string date = cd.GetString(1);
  EXPECT_TRUE(date == Today("%Y-%m-%d") || cd.GetString(1) == Today("%Y-%m-%d"));
  EXPECT_EQ(cd.GetAsVariant(1), qvcom::Variant(cd.GetString(1)));
  EXPECT_EQ(ct.GetString(0).substr(0, 2), u"20");

  EXPECT_EQ(cd.GetLong(), 0);
  cd.SetLong(5);  // ignored
  EXPECT_EQ(cd.GetLong(), 0);

  // Days since 30 December 1899: today lies well after 2020-01-01 (43831).
  const double days = ct.GetReal(0);
  EXPECT_GT(days, 43831.0);
  EXPECT_LT(days - *ct.GetRawRealRef(0), 1.0 / 24);
  EXPECT_TRUE(output.errors.empty());
  EXPECT_TRUE(output.messages.empty());
}

}  // namespace
