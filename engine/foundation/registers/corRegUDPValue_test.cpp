/*
 * Checks that a text assigned to DV reaches the register named by DN, and no other. A small fake
 * of the register lookup stands in for the full map: DN is found by id and the target by its
 * prefixed name.
 */
#include "engine/foundation/registers/corRegUDPValue.h"

#include <map>

#include <gtest/gtest.h>

#include "engine/foundation/registers/corRegPlain.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"

namespace {

using qvtest::RecordingOutput;

// The two lookups of the register map over a few registers.
class FakeRegisters : public corRegisterLookup {
 public:
  std::map<utlBstring, corRegBase*> byId;
  std::map<utlBstring, utlSafePointer<corRegBase>> byName;

  // at throws for an id that is not in the map, so a case may only ask for DN.
  utlSafePointer<corRegBase> GetRegister(const utlBstring& id) override { return byId.at(id); }
  const utlSafePointer<corRegBase>& FindByParameterName(const utlBstring& name) override {
    // Static because the method returns a reference, which must stay valid after the call.
    static const utlSafePointer<corRegBase> none;
    const auto found = byName.find(name);
    return found == byName.end() ? none : found->second;
  }
};

class UDPValueTest : public ::testing::Test {
 protected:
  UDPValueTest() {
    // Comes before any lookup, since the name in byName relies on the prefix that shared holds
    // after it.
    shared.Reset();
    dn.DefineType(corRegBase::kString);
    depth.DefineType(corRegBase::kReal);
    depth.SetFormat(1, u"", u"", 0, 2);
    registers.byId = {{u"DN", &dn}};
    registers.byName = {{u"udp_Depth", &depth}};
  }

  corSharedData shared;
  RecordingOutput output;
  FakeRegisters registers;
  corRegister dn{u"DN", &shared, &output};
  corRegister depth{u"DEPTH", &shared, &output};
  corRegUDPValue dv{u"DV", &shared, &output, &registers};
};

TEST_F(UDPValueTest, AssignsTheNamedUserParameterByItsType) {
  dn.SetString(u"Depth");
  dv.SetString(u"12.345");
  // The real register took the text as a number and rounded it to its two places: 12.345 gives
  // 12.35.
  EXPECT_EQ(depth.GetReal(0), 12.35);
  EXPECT_EQ(dv.GetString(0), u"");  // DV keeps its own value
  EXPECT_EQ(dv.GetKind(), 11);
}

TEST_F(UDPValueTest, UnknownNameChangesNothing) {
  dn.SetString(u"Width");
  dv.SetString(u"3");
  EXPECT_EQ(depth.GetRealEx(1, 1, 0, 0, 0), 0.0);
  // Differs from the stored name only in its first letter, which is enough to find nothing.
  dn.SetString(u"depth");  // names compare exactly
  dv.SetString(u"3");
  EXPECT_EQ(depth.GetRealEx(1, 1, 0, 0, 0), 0.0);
  EXPECT_TRUE(output.errors.empty());
}

}  // namespace
