#include "engine/processing/processors/corParamRegisters.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/processing/processors/testing/ProcessorHarness.h"

namespace {

// Every answer is the register GetRegister gives for the name, wherever and
// however often the name's text is stored.
TEST(ParamRegisters, EachNameFindsItsOwnRegisterWhereverItIsStored) {
  qvtest::ProcessorHarness h;
  corRegisterMap& registers = *h.engine.RegisterMap;
  corParamRegisters params;
  // One buffer that holds one name after another, as a freed name's
  // storage may be reused for another; and names whose addresses share a
  // slot of the table.
  char reused[64];
  std::vector<char> spread(64 * 4, '\0');
  const std::vector<std::string> names = {
      "X", "Y", "Z", "#text", "#comment", "p:QR", "q:QR", "QQ", "A_NAME_LONGER_THAN_ANY_SLOT_HOLDS"};
  for (int round = 0; round < 3; ++round) {
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      corRegBase* const expected = registers.GetRegister(utlBstring::FromUtf8(name)).get();
      ASSERT_LT(name.size(), sizeof reused);
      std::memcpy(reused, name.c_str(), name.size() + 1);
      EXPECT_EQ(&params.Find(registers, std::string_view(reused, name.size())), expected);
      for (std::size_t at = 0; at + name.size() < spread.size() && at < 4 * 64; at += 64) {
        std::memcpy(spread.data() + at, name.data(), name.size());
        EXPECT_EQ(&params.Find(registers, std::string_view(spread.data() + at, name.size())), expected);
      }
      EXPECT_EQ(&params.Find(registers, name), expected);
    }
  }
  // A name no register has yet is made as GetRegister makes it.
  ASSERT_EQ(registers.FindRegister(u"NEW"), nullptr);
  corRegBase& made = params.Find(registers, "NEW");
  EXPECT_EQ(registers.FindRegister(u"NEW"), &made);
  EXPECT_EQ(made.GetValueType(), qvcom::VT_EMPTY);
}

// A reset deletes every register: the names bind to the new ones, from the
// table as from the hash.
TEST(ParamRegisters, AResetOrAnotherMapBindsAnew) {
  qvtest::ProcessorHarness h, other;
  corParamRegisters params;
  const std::string x = "X";
  corRegisterMap& registers = *h.engine.RegisterMap;
  for (int pass = 0; pass < 2; ++pass) {
    // QQ is made by the first find of each pass.
    corRegBase* const made = &params.Find(registers, "QQ");
    EXPECT_EQ(made, registers.FindRegister(u"QQ"));
    EXPECT_EQ(&params.Find(registers, x), registers.FindRegister(u"X"));
    registers.Reset();
    ASSERT_EQ(registers.FindRegister(u"QQ"), nullptr);
  }
  corRegisterMap& otherRegisters = *other.engine.RegisterMap;
  EXPECT_EQ(&params.Find(otherRegisters, x), otherRegisters.FindRegister(u"X"));
  EXPECT_NE(otherRegisters.FindRegister(u"X"), registers.FindRegister(u"X"));
}

}  // namespace
