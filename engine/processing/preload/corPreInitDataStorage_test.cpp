/*
 * Runs the store against a real register map with a recording output. The tests cover the
 * conversion to each register's own type, the order of repeated names and the effect of Clear.
 */
#include "engine/processing/preload/corPreInitDataStorage.h"

#include <gtest/gtest.h>

#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"

namespace {

using qvtest::RecordingOutputOf;

class PreInitDataStorageTest : public ::testing::Test {
 protected:
  PreInitDataStorageTest() {
    shared.Reset();
    // Two decimals make TL round, so 1.238 reads back as 1.24 in the first test.
    registers.GetRegister(u"TL")->SetDecimals(2);
  }

  // Members are built in this order: the register map takes the addresses of the two above it, and
  // the store takes the map's.
  corSharedData shared;
  RecordingOutputOf<corInfoOutput> output;
  corRegisterMap registers{&shared, &output};
  corPreInitDataStorage storage{&registers, &output};
};

TEST_F(PreInitDataStorageTest, RegistersTakeTheValuesByTheirOwnType) {
  storage.Store(u"QV", u"3, 0");
  // Only the leading digits count, so this gives 12 and raises no error.
  storage.Store(u"NO", u"12abc");
  storage.Store(u"TL", u"1.238");
  storage.Store(u"ZQ", u"5");  // unknown: an untyped register, which takes nothing
  storage.Apply();

  EXPECT_EQ(registers.GetRegister(u"QV")->GetString(0), u"3, 0");
  EXPECT_EQ(registers.GetRegister(u"NO")->GetLong(), 12);
  EXPECT_DOUBLE_EQ(registers.GetRegister(u"TL")->GetReal(0), 1.24);
  EXPECT_EQ(registers.GetRegister(u"ZQ")->GetValueType(), qvcom::VT_EMPTY);
  EXPECT_TRUE(output.errors.empty());
}

TEST_F(PreInitDataStorageTest, LaterValueWinsAndClearedItemsAreGone) {
  storage.Store(u"NO", u"1");
  storage.Store(u"NO", u"2");
  EXPECT_EQ(storage.Items().Count(), 2u);
  storage.Apply();
  EXPECT_EQ(registers.GetRegister(u"NO")->GetLong(), 2);

  storage.Clear();
  // Neither stored value is 9, so an item that survived Clear would show as a changed register.
  registers.GetRegister(u"NO")->SetLong(9);
  storage.Apply();  // the next run applies nothing
  EXPECT_EQ(registers.GetRegister(u"NO")->GetLong(), 9);
}

}  // namespace
