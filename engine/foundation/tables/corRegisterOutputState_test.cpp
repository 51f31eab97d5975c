/*
 * Checks that a register looks the same after a table column has borrowed it. See takes a picture
 * of the register, Borrow saves the state, writes and formats a value and lets the state come
 * back, and a second picture is compared with the first. The cases cover written, pending,
 * unassigned and label registers, a formatting that throws, and the marker of a coordinate.
 */
#include "engine/foundation/tables/corRegisterOutputState.h"

#include <gtest/gtest.h>

#include "engine/foundation/formats/corWordFormat.h"
#include "engine/foundation/formats/testing/FormatFields.h"
#include "engine/foundation/registers/corRegCoord.h"
#include "engine/foundation/registers/corRegEnum.h"
#include "engine/foundation/registers/corRegPlain.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"
#include "engine/foundation/util/utlReportedError.h"

namespace {

using qvcom::Variant;

// What the NC output can see of a register.
struct Seen {
  qvcom::VARTYPE type;
  double raw, last, rawLast;
  int updated, init;
  utlBstring text, lastText;
  // Compares member by member, the doubles exactly: a restored value must be the same number, not
  // a close one.
  friend bool operator==(const Seen&, const Seen&) = default;
};

class RegisterOutputStateTest : public ::testing::Test {
 protected:
  RegisterOutputStateTest() { qvtest::kDefaultFormat.DefineInto(format); }

  static Seen See(corRegBase& reg) {
    // The numbers and texts start at zero and empty, so the parts that do not apply to a type
    // compare equal.
    Seen seen{reg.GetValueType(), 0, 0, 0, reg.IsUpdated(0), reg.GetInitState(), {}, {}};
    // Reading an unassigned register would warn and count as an assignment.
    if (seen.init != corRegBase::kAssigned) return seen;
    if (seen.type == qvcom::VT_R8) {
      seen.raw = reg.GetRealEx(0, 0, 0, 0, 0);
      seen.last = reg.GetRealEx(0, 0, 0, 1, 1);
      seen.rawLast = reg.GetRealEx(0, 0, 0, 1, 0);
    } else if (seen.type == qvcom::VT_BSTR) {
      seen.text = reg.GetString(0);
      seen.lastText = reg.GetPrevString();
    }
    return seen;
  }
  // Borrows the register to write a value, as a table column does.
  void Borrow(corRegBase& reg, const Variant& value) {
    // Must stand before the write. Its destructor runs when this function is left, by return or by
    // exception.
    const corRegisterOutputState saved(reg);
    reg.SetFromVariant(value, 3);
    format.FormatRegister(&reg, 0);
  }

  corSharedData shared;
  qvtest::RecordingOutput output;
  corWordFormat format{&shared, &output};
};

TEST_F(RegisterOutputStateTest, ValueLastOutputAndMarksComeBack) {
  corRegister written{u"TL", &shared, &output};
  written.DefineType(corRegBase::kReal);
  written.SetReal(1.25, 3, 0);
  format.FormatRegister(&written, 0);  // written: up to date
  corRegister pending{u"TD", &shared, &output};
  pending.DefineType(corRegBase::kReal);
  pending.SetReal(4.0, 3, 0);  // never written: must be
  corRegister unassigned{u"VE", &shared, &output};
  unassigned.DefineType(corRegBase::kString);
  corRegEnum label{u"CO", &shared, &output};
  label.SetLabelValue(u"ON", u"M08");
  label.SetLabelValue(u"OFF", u"M09");
  label.SetString(u"OFF");

  // The pending register is borrowed with 4.0, the value it already holds. Its value could not
  // reveal a missing restore, but its output mark could.
  const struct {
    corRegBase* reg;
    Variant value;
  } cases[] = {
      {&written, Variant(9.5)}, {&pending, Variant(4.0)}, {&unassigned, Variant(u"x")}, {&label, Variant(u"ON")}};
  for (const auto& c : cases) {
    const Seen before = See(*c.reg);
    Borrow(*c.reg, c.value);
    EXPECT_EQ(See(*c.reg), before) << c.reg->GetId().ToUtf8();
  }
  EXPECT_TRUE(output.messages.empty());
}

TEST_F(RegisterOutputStateTest, ComesBackWhenTheFormattingFails) {
  corRegister length{u"TL", &shared, &output};
  length.DefineType(corRegBase::kReal);
  length.SetReal(1.0, 3, 0);
  qvtest::FormatFields{.widthMode = 1, .width = 3, .mDecPlaces = 0}.DefineInto(format);
  const Seen before = See(length);
  // The exception leaves Borrow, so the state comes back through unwinding before the next line
  // looks at the register.
  EXPECT_THROW(Borrow(length, Variant(123456.0)), utlReportedError);  // too wide for the field
  EXPECT_EQ(See(length), before);
}

TEST_F(RegisterOutputStateTest, ACoordinateKeepsItsAssignmentMarker) {
  corRegCoord x{u"X", 1, &shared, &output};
  x.SetReal(1.0, 3, 1);  // local set last
  Borrow(x, Variant(5.0));
  EXPECT_EQ(x.GetMarker(), corRegCoord::kLocalLast);
  // Reads 0.0 and not the 5.0 that was written while the register was borrowed.
  EXPECT_EQ(x.GetRealEx(1, 0, 0, 0, 0), 0.0);
}

}  // namespace
