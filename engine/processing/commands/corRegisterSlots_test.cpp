// Registers bound by slot: the register the lookup by id gives, at the
// moment it would give it, in every generation of the map.
#include "engine/processing/commands/corRegisterSlots.h"

#include <gtest/gtest.h>

#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"
#include "engine/processing/messages/corInfoOutput.h"

namespace {

using Output = qvtest::RecordingOutputOf<corInfoOutput>;

TEST(corRegisterSlots, FollowTheLookupByIdThroughResetsAndMaps) {
  corSharedData shared;
  shared.Reset();
  Output output;
  corRegisterMap map(&shared, &output, {});
  corRegisterMap other(&shared, &output, {});
  corRegisterSlots<2> slots({u"X", u"QQ9"});
  // A missing id is created at its first use, not when the slots are made.
  EXPECT_EQ(map.FindRegister(u"QQ9"), nullptr);
  EXPECT_EQ(&slots.Get(map, 0), map.GetRegister(u"X").get());
  EXPECT_EQ(map.FindRegister(u"QQ9"), nullptr);
  corRegBase& created = slots.Get(map, 1);
  EXPECT_EQ(map.FindRegister(u"QQ9"), &created);
  EXPECT_EQ(&slots.Get(map, 1), &created);
  // A reset builds every register anew: the slots take the new ones.
  map.Reset();
  EXPECT_EQ(map.FindRegister(u"QQ9"), nullptr);
  EXPECT_EQ(&slots.Get(map, 0), map.GetRegister(u"X").get());
  corRegBase& createdAgain = slots.Get(map, 1);
  EXPECT_EQ(map.FindRegister(u"QQ9"), &createdAgain);
  // Another map has registers of its own.
  EXPECT_EQ(&slots.Get(other, 0), other.GetRegister(u"X").get());
  EXPECT_EQ(&slots.Get(map, 0), map.GetRegister(u"X").get());
}

}  // namespace
