/*
 * Checks how the string treats null, case and order, and that integer, Bstr and UTF-8 conversions
 * give the expected text.
 */
#include "engine/foundation/util/utlBstring.h"

#include <map>

#include <gtest/gtest.h>

namespace {

TEST(utlBstring, NullCStringIsEmptyAndIdsAreCaseSensitive) {
  const char16_t* none = nullptr;
  EXPECT_TRUE(utlBstring(none).empty());
  std::map<utlBstring, int> registers{{u"X", 1}, {u"x", 2}};
  EXPECT_EQ(registers.at(u"X"), 1);
  EXPECT_EQ(registers.at(u"x"), 2);
  EXPECT_LT(utlBstring(u"Z"), utlBstring(u"a"));  // ordinal by code unit
}

TEST(utlBstring, FromIntAndConversions) {
  EXPECT_EQ(utlBstring::FromInt(-2050), u"-2050");
  EXPECT_EQ(utlBstring::FromInt(0), u"0");
  qvcom::Bstr b = utlBstring(u"G1");
  EXPECT_FALSE(b.IsNull());
  EXPECT_EQ(utlBstring(qvcom::Bstr()), u"");
  // These two bytes encode U+00E4, a single UTF-16 code unit, so the length changes both ways.
  EXPECT_EQ(utlBstring::FromUtf8("\xC3\xA4").ToUtf8(), "\xC3\xA4");
}

}  // namespace
