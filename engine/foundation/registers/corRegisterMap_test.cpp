#include "engine/foundation/registers/corRegisterMap.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/formats/corWordFormatMap.h"
#include "engine/foundation/formats/testing/FormatFields.h"
#include "engine/foundation/registers/corBuiltInRegisters.h"
#include "engine/foundation/registers/corRegCoord.h"
#include "engine/foundation/registers/corRegEnum.h"
#include "engine/foundation/registers/corRegPlain.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingCoordCtrl.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"

namespace {

using qvtest::ExpectRaised;
using qvtest::RecordingCoordCtrl;
using qvtest::RecordingOutput;

constexpr int kInt = 1, kReal = 2, kString = 3, kLabel = 4;

std::vector<std::u16string> Words(std::u16string_view words) {
  std::vector<std::u16string> out;
  corForEachWord(words, [&](std::u16string_view word) { out.emplace_back(word); });
  return out;
}

std::string Narrow(std::u16string_view text) { return utlBstring(text).ToUtf8(); }

// The built-in registers as the documentation of the register map lists them.
struct BuiltInRow {
  int kind;
  int valueType;
  int pointGroup;
  int isLength;
  std::u16string_view ids;
};
constexpr BuiltInRow kBuiltIns[] = {
    // clang-format off
    {0, kInt, 0, 0, u"SO SM DQ GY GM GD GH GT GS SN NO PR"},
    {0, kReal, 0, 0, u"NX NY NZ DE S FI FJ FK GI GJ GK HI HJ HK II IJ IK DW PN TN TB TR TF TM SG VE O1 O2 O3 O4 O5 O6 O7 O8 O9 AW BW CW UX UY UZ U1 U2 U3 U4 U5 U6 U7 U8 U9"},
    {0, kReal, 0, 1, u"DA DR DC DO DM FD DI DT CP CF BT HD RT PT DU PD MP RF RE RD AT TL TD TI TX RO TG SQ TE RX RY RL DL CL XO YO ZO WX WY WZ ZS SZ X1 Y1 Z1 X2 Y2 Z2 RM MF ET OT TK HT"},
    {0, kString, 0, 0, u"OI PP ST SP TS TT PA TP PG MN VA CN CS QV FV AU UC CM CR LM VB VC SF NC WN WI PC DN"},
    {1, kReal, 1, 1, u"X Y Z"},
    {1, kReal, 2, 1, u"XF YF ZF"},
    {1, kReal, 3, 1, u"XB YB ZB"},
    {1, kReal, 4, 1, u"I J K"},
    {1, kReal, 5, 0, u"XA YA ZA"},
    {1, kReal, 6, 1, u"BX BY BZ"},
    {1, kReal, 7, 1, u"CX CY CZ"},
    {1, kReal, 8, 0, u"VI VJ VK"},
    {1, kReal, 9, 0, u"IT JT KT"},
    {1, kReal, 10, 0, u"IF JF KF"},
    {2, kReal, 0, 0, u"N"},
    {3, kReal, 0, 0, u"AA"},
    {4, kLabel, 0, 0, u"MM SE CO CU UE SC SD WM TA MK ZT DB SJ FC PL TO SR"},
    {5, kReal, 0, 1, u"F RS RP RC"},
    {7, kString, 0, 0, u"EU WU"},
    {8, kLabel, 0, 0, u"MZ XP MW TC"},
    {9, kString, 0, 0, u"CD"},
    {10, kString, 0, 0, u"CT"},
    {11, kString, 0, 0, u"DV"},
    // clang-format on
};

struct LabelRow {
  std::u16string_view id;
  std::u16string_view labels;
  std::u16string_view initial;
};
constexpr LabelRow kLabelRegisters[] = {
    // clang-format off
    {u"MM", u"LIN RAP CW CCW SPL CYC", u"LIN"},
    {u"SE", u"OFF CW CCW", u"OFF"},
    {u"CO", u"ON OFF FLOOD MIST TAPPING VACUUM THROUGH AIR DOUBLE", u"OFF"},
    {u"CU", u"ON OFF LEFT RIGHT", u"OFF"},
    {u"UE", u"MM INCH", u"MM"},
    {u"SC", u"MM INCH", u"MM"},
    {u"SD", u"DEG RAD", u"DEG"},
    {u"MZ", u"TOOL_TIP PIVOT GAUGE_FACE", u"TOOL_TIP"},
    {u"XP", u"OFF ON", u"OFF"},
    {u"MW", u"ON OFF", u"OFF"},
    {u"WM", u"EULER MACHINE", u"EULER"},
    {u"TA", u"3AXIS 5AXIS 3+2", u"3AXIS"},
    {u"MK", u"CUTTING LINK APPROACH RETRACT PLUNGE LEAD_IN LEAD_OUT CYCLE_LINK CYCLE_PLUNGE CYCLE_RAPID CYCLE_OUTPUT JOINUP_3AXIS JOINUP", u"CUTTING"},
    {u"TC", u"ON OFF", u"OFF"},
    {u"ZT", u"ON OFF", u"OFF"},
    {u"DB", u"ON OFF", u"OFF"},
    {u"SJ", u"NONE SINGLE_PECKING DEEP_DRILL DEEP_DRILL_2 BREAK_CHIP TAPPING RIGID_TAPPING HELICAL REVERSE_HELICAL REAM COUNTER_BORE BORE_3 BORE_4 BORE_5 HELICAL_CLOCKWISE REVERSE_HELICAL_CW PROFILE PROFILE_CW FINE_BORING CYCLE_1 CYCLE_2 CYCLE_3 CYCLE_4 CYCLE_5", u"NONE"},
    {u"FC", u"PARTIAL_RETRACT FULL_RETRACT", u"FULL_RETRACT"},
    {u"PL", u"XY XZ YZ", u"XY"},
    {u"TO", u"TIP CENTRE", u"TIP"},
    {u"SR", u"ROUGHING FINISHING DRILLING SEMIFINISHING PROBING", u"FINISHING"},
    // clang-format on
};

qvcom::VARTYPE ExpectedVariantType(int valueType) {
  switch (valueType) {
    case kInt: return qvcom::VT_I4;
    case kReal: return qvcom::VT_R8;
    default: return qvcom::VT_BSTR;  // labels are held as text
  }
}

class RegisterMapTest : public ::testing::Test {
 protected:
  RegisterMapTest() { shared.Reset(); }

  corRegBase& Reg(const char16_t* id) { return *map.GetRegister(id); }
  std::vector<std::u16string> Ids() const {
    std::vector<std::u16string> ids;
    for (const auto& [id, reg] : map.Registers()) ids.push_back(id);
    return ids;
  }

  corSharedData shared;
  RecordingOutput output;
  corRegisterMap map{&shared, &output};
};

// --- Built-in registers

TEST_F(RegisterMapTest, BuiltInsHaveTheirKindTypeGroupLengthAndInitialValue) {
  std::size_t listed = 0;
  for (const BuiltInRow& row : kBuiltIns) {
    for (const std::u16string& id : Words(row.ids)) {
      SCOPED_TRACE(Narrow(id));
      ++listed;
      const auto entry = map.Registers().find(utlBstring(id));
      ASSERT_NE(entry, map.Registers().end());
      corRegBase& reg = *entry->second;
      EXPECT_EQ(reg.GetId(), id);
      EXPECT_EQ(reg.GetKind(), row.kind);
      EXPECT_EQ(reg.GetValueType(), ExpectedVariantType(row.valueType));
      EXPECT_EQ(reg.IsLength, row.isLength);
      if (row.kind == 1) {
        EXPECT_EQ(dynamic_cast<corRegCoord&>(reg).GetPointGroup(), row.pointGroup);
      }
      if (row.kind != 0) continue;
      // Plain built-ins start on a value of their type.
      switch (row.valueType) {
        case kInt: EXPECT_EQ(reg.GetLong(), 0); break;
        case kReal: EXPECT_EQ(reg.GetReal(0), 0.0); break;
        default: EXPECT_EQ(reg.GetString(1), u""); break;
      }
    }
  }
  EXPECT_EQ(listed, 206u);
  EXPECT_EQ(map.Registers().size(), 206u);
  EXPECT_TRUE(output.messages.empty());  // no plain built-in reads as uninitialised
  EXPECT_TRUE(output.errors.empty());
}

TEST_F(RegisterMapTest, LabelRegistersHaveTheirLabelsAndStartOnTheInitialOne) {
  for (const LabelRow& row : kLabelRegisters) {
    SCOPED_TRACE(Narrow(row.id));
    corRegBase& reg = Reg(row.id.data());
    ASSERT_TRUE(reg.GetKind() == 4 || reg.GetKind() == 8);
    const auto& labels = dynamic_cast<corRegEnum&>(reg).Labels();
    const std::vector<std::u16string> expected = Words(row.labels);
    EXPECT_EQ(labels.size(), expected.size());
    for (const std::u16string& label : expected) {
      const auto found = labels.find(utlBstring(label));
      ASSERT_NE(found, labels.end()) << Narrow(label);
      EXPECT_EQ(found->second, u"");  // no output text until the option file gives one
    }
    EXPECT_EQ(reg.GetString(0), row.initial);
    EXPECT_EQ(reg.GetInitState(), corRegBase::kDefined);
  }
  std::size_t labelRegisters = 0;
  for (const auto& [id, reg] : map.Registers()) labelRegisters += reg->GetKind() == 4 || reg->GetKind() == 8;
  EXPECT_EQ(labelRegisters, std::size(kLabelRegisters));
}

TEST_F(RegisterMapTest, IteratesByCodeUnitOrderAndLooksUpCaseSensitively) {
  std::vector<std::u16string> ids = Ids();
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  const auto before = [&](std::u16string_view a, std::u16string_view b) {
    return std::find(ids.begin(), ids.end(), a) < std::find(ids.begin(), ids.end(), b);
  };
  EXPECT_TRUE(before(u"AA", u"AT"));
  EXPECT_TRUE(before(u"AT", u"AU"));
  EXPECT_TRUE(before(u"X1", u"XA"));
  EXPECT_TRUE(before(u"Z2", u"ZA"));

  // "x" is not "X": the lookup enters a new untyped register.
  corRegBase& lower = Reg(u"x");
  EXPECT_NE(&lower, &Reg(u"X"));
  EXPECT_EQ(lower.GetKind(), 0);
  EXPECT_EQ(lower.GetValueType(), qvcom::VT_EMPTY);
  EXPECT_EQ(&Reg(u"x"), &lower);
  EXPECT_EQ(map.Registers().size(), 207u);
}

TEST_F(RegisterMapTest, ResetLeavesExactlyTheBuiltInsWithTheirInitialValues) {
  Reg(u"Q1").DefineType(corRegBase::kInt);
  map.AddParameterName(u"udp_q1", map.GetRegister(u"Q1"));
  Reg(u"MM").SetString(u"RAP");
  Reg(u"X").SetReal(5.0, 3, 0);
  map.AxisRegisters.push_back(map.GetRegister(u"Q1"));
  map.WorkplaneAxisRegisters.push_back(map.GetRegister(u"Q1"));
  map.AxisCoordIndex.push_back(2);
  map.MachineCoords.names = u"XYZ";
  map.MachineCoords.values = {1.0, 2.0, 3.0};
  const std::vector<std::u16string> builtIns = Ids();

  map.Reset();
  EXPECT_EQ(Ids().size(), 206u);
  EXPECT_EQ(map.Registers().count(u"Q1"), 0u);
  EXPECT_TRUE(map.FindByParameterName(u"udp_q1").IsNull());
  EXPECT_EQ(Reg(u"MM").GetString(0), u"LIN");
  EXPECT_EQ(Reg(u"X").GetRealEx(1, 1, 0, 0, 0), 0.0);
  EXPECT_TRUE(map.AxisRegisters.empty());
  EXPECT_TRUE(map.WorkplaneAxisRegisters.empty());
  EXPECT_TRUE(map.AxisCoordIndex.empty());
  EXPECT_TRUE(map.MachineCoords.names.empty());
  EXPECT_TRUE(map.MachineCoords.values.empty());
}

TEST_F(RegisterMapTest, TheUserParameterValueRegisterAssignsThroughThisMap) {
  corRegBase& depth = Reg(u"DEPTH");
  depth.DefineType(corRegBase::kReal);
  map.AddParameterName(u"udp_Depth", &depth);
  Reg(u"DN").SetString(u"Depth");
  Reg(u"DV").SetString(u"12.5");
  EXPECT_EQ(depth.GetReal(0), 12.5);
}

// --- Creating and converting registers

TEST_F(RegisterMapTest, CreateRegisterBuildsEachKindAndKeepsAnExistingId) {
  const struct {
    const char16_t* id;
    int kind, valueType;
    int expectedKind;
    qvcom::VARTYPE expectedType;
  } cases[] = {
      {u"AXIS_A", 6, kReal, 6, qvcom::VT_R8},
      {u"P_INT", 0, kInt, 0, qvcom::VT_I4},
      {u"X", 6, kReal, 1, qvcom::VT_R8},  // X stays the coordinate
      {u"EU", 6, kReal, 7, qvcom::VT_BSTR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.id));
    corRegBase* const before = map.Registers().count(c.id) ? map.Registers().at(c.id).get() : nullptr;
    map.CreateRegister(c.id, c.kind, c.valueType, 0, 0);
    corRegBase& reg = Reg(c.id);
    if (before) {
      EXPECT_EQ(&reg, before);
    }
    EXPECT_EQ(reg.GetKind(), c.expectedKind);
    EXPECT_EQ(reg.GetValueType(), c.expectedType);
  }
  EXPECT_TRUE(output.errors.empty());

  // A kind outside 0 to 11 creates nothing and reports nothing.
  map.CreateRegister(u"BAD", 12, kReal, 0, 0);
  map.CreateRegister(u"BAD", -1, kReal, 0, 0);
  EXPECT_EQ(map.Registers().count(u"BAD"), 0u);
  EXPECT_TRUE(output.errors.empty());

  // An untyped register that is there takes the type.
  Reg(u"LATE");
  map.CreateRegister(u"LATE", 9, kString, 0, 0);
  EXPECT_EQ(Reg(u"LATE").GetKind(), 0);
  EXPECT_EQ(Reg(u"LATE").GetValueType(), qvcom::VT_BSTR);
}

TEST_F(RegisterMapTest, CreatingATypeKindOverATypedRegisterReportsTheRedefinition) {
  for (const int kind : {0, 7, 9, 10, 11}) {
    SCOPED_TRACE(kind);
    ExpectRaised(output, 97, [&] { map.CreateRegister(u"PP", kind, kString, 0, 0); });
    EXPECT_EQ(Reg(u"PP").GetKind(), 0);
  }
}

TEST_F(RegisterMapTest, GetOrCreateRegisterCreatesPlainOrLabelRegisters) {
  const utlSafePointer<corRegBase> q9 = map.GetOrCreateRegister(u"Q9", 4);
  EXPECT_EQ(q9->GetKind(), 4);
  EXPECT_TRUE(dynamic_cast<corRegEnum&>(*q9).Labels().empty());
  EXPECT_EQ(map.GetOrCreateRegister(u"Q9", 0), q9);  // asked for as plain, it stays the label register

  const utlSafePointer<corRegBase> p = map.GetOrCreateRegister(u"P", 0);
  EXPECT_EQ(p->GetKind(), 0);
  EXPECT_EQ(p->GetValueType(), qvcom::VT_EMPTY);
  EXPECT_EQ(map.GetRegister(u"P"), p);

  // Registers of other kinds come back as they are, whatever kind is asked for.
  EXPECT_EQ(map.GetOrCreateRegister(u"X", 4)->GetKind(), 1);
  EXPECT_EQ(map.GetOrCreateRegister(u"MW", 4)->GetKind(), 8);
  EXPECT_EQ(map.GetOrCreateRegister(u"MM", 0)->GetKind(), 4);
  EXPECT_EQ(map.Registers().size(), 208u);
  EXPECT_TRUE(output.errors.empty());
}

TEST_F(RegisterMapTest, AnUntypedPlainRegisterBecomesALabelRegisterThatEveryHolderSees) {
  const utlSafePointer<corRegBase> kept = map.GetRegister(u"G7");
  kept->SetFormat(2, u"(", u")", 1, 4);
  kept->SetNoOutput(1);
  kept->WrittenMark = 5;
  map.AddParameterName(u"udp_g7", kept);

  const utlSafePointer<corRegBase> label = map.GetOrCreateRegister(u"G7", 4);
  // The pointer kept before and the name index hold the label register.
  EXPECT_EQ(label, kept);
  EXPECT_EQ(map.FindByParameterName(u"udp_g7"), label);
  EXPECT_EQ(map.GetRegister(u"G7"), label);
  EXPECT_EQ(kept->GetKind(), 4);
  // It starts as a new label register bound to the format, prefix and postfix it had.
  EXPECT_EQ(kept->GetFormatIndex(), 2);
  EXPECT_EQ(kept->GetPrefix(), u"(");
  EXPECT_EQ(kept->GetPostfix(), u")");
  EXPECT_EQ(kept->GetValueMode(), 1);
  EXPECT_EQ(kept->GetDecimals(), 0);
  EXPECT_EQ(kept->GetNoOutput(), 0);
  EXPECT_EQ(kept->WrittenMark, 0);
  EXPECT_EQ(kept->GetInitState(), corRegBase::kDefined);

  // It behaves as a label register through every holder.
  auto& labels = dynamic_cast<corRegEnum&>(*map.FindByParameterName(u"udp_g7"));
  EXPECT_TRUE(labels.Labels().empty());
  labels.SetLabelValue(u"ON", u"M7");
  kept->SetString(u"ON");
  EXPECT_EQ(kept->GetStringForOutput(), u"M7");
  ExpectRaised(output, 41, [&] { kept->SetString(u"OFF"); });
  ExpectRaised(output, 70, [&] { kept->SetLong(1); });
}

TEST_F(RegisterMapTest, ATypedPlainRegisterCannotBecomeALabelRegister) {
  const utlSafePointer<corRegBase> user = map.GetRegister(u"U_TYPED");
  user->DefineType(corRegBase::kReal);
  for (const char16_t* id : {u"U_TYPED", u"PP", u"SO"}) {
    SCOPED_TRACE(Narrow(id));
    corRegBase* const before = &Reg(id);
    const auto report = ExpectRaised(output, 29, [&] { map.GetOrCreateRegister(id, 4); });
    EXPECT_EQ(report.format, u"Cannot change parameter %pr(%1)% as it has been initialised");
    EXPECT_EQ(report.args, std::vector<std::u16string>{id});
    EXPECT_EQ(&Reg(id), before);
    EXPECT_EQ(before->GetKind(), 0);
    EXPECT_NE(before->GetValueType(), qvcom::VT_EMPTY);
  }
}

// --- Names

TEST_F(RegisterMapTest, ParameterNamesKeepTheirFirstRegister) {
  map.AddParameterName(u"udp_a", map.GetRegister(u"A1"));
  map.AddParameterName(u"udp_a", map.GetRegister(u"A2"));
  EXPECT_EQ(map.FindByParameterName(u"udp_a"), map.GetRegister(u"A1"));
  EXPECT_TRUE(map.FindByParameterName(u"udp_A").IsNull());
  EXPECT_TRUE(map.FindByParameterName(u"never").IsNull());
}

// --- Date and time

TEST_F(RegisterMapTest, DateAndTimeRegistersTakeTheLocalTime) {
  std::tm local{};
  local.tm_year = 2031 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 7;
  local.tm_min = 4;
  local.tm_sec = 9;
  local.tm_isdst = -1;
  const std::time_t when = std::mktime(&local);
  ASSERT_NE(when, static_cast<std::time_t>(-1));

  EXPECT_EQ(map.SetDateTimeRegisters(when), 1);
  const struct {
    const char16_t* id;
    int value;
  } expected[] = {{u"GY", 31}, {u"GM", 3}, {u"GD", 5}, {u"GH", 7}, {u"GT", 4}, {u"GS", 9}};
  for (const auto& e : expected) EXPECT_EQ(Reg(e.id).GetLong(), e.value) << Narrow(e.id);

  // Without a clock value nothing changes.
  EXPECT_EQ(map.SetDateTimeRegisters(0), 0);
  EXPECT_EQ(Reg(u"GY").GetLong(), 31);
  EXPECT_EQ(map.SetDateTimeRegisters(static_cast<std::time_t>(-1)), 0);
  EXPECT_EQ(Reg(u"GS").GetLong(), 9);

  EXPECT_EQ(map.SetDateTimeRegisters(), 1);
}

// --- Decimal places

TEST_F(RegisterMapTest, UnitDecimalsFollowTheOutputUnits) {
  corWordFormatMap formats(&map, &shared, &output);
  const auto add = [&](const qvtest::FormatFields& f, int isDefault) {
    formats.AddFormat(f.FlagWord(), f.width, f.mZeroString, f.mDecPlaces, f.iZeroString, f.iDecPlaces, isDefault,
                      f.mScale, f.iScale);
  };
  add(qvtest::kDefaultFormat, 1);
  add(qvtest::FormatFields{.mDecPlaces = 2, .iDecPlaces = 4}, 0);
  Reg(u"X").SetFormat(1, u"X", u"", 0, 3);
  Reg(u"X").SetReal(1.234567, 9, 0);
  corRegBase& unbound = Reg(u"NEVER_BOUND");

  const struct {
    int units;
    int xDecimals;
    double x;
  } cases[] = {{1, 4, 1.2346}, {0, 2, 1.23}, {2, 2, 1.23}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    shared.Units = c.units;
    map.ApplyUnitDecimals(&formats);
    EXPECT_EQ(Reg(u"X").GetDecimals(), c.xDecimals);
    EXPECT_DOUBLE_EQ(Reg(u"X").GetRealEx(1, 1, 0, 0, 1), c.x);
    EXPECT_EQ(Reg(u"Y").GetDecimals(), 3);  // the default format
    EXPECT_EQ(unbound.GetDecimals(), 3);
  }
  // A register never bound is bound to the default format on the first call.
  EXPECT_EQ(unbound.GetFormatIndex(), 0);
  EXPECT_EQ(unbound.GetFormatState(), 2);
  EXPECT_EQ(unbound.GetValueMode(), 1);
  EXPECT_EQ(unbound.GetInitState(), corRegBase::kDefined);
  EXPECT_TRUE(output.errors.empty());
}

// --- The automatic coordinate control

TEST(RegisterMapOwnership, TheCoordinateControlIsRelinkedToEachNewSetOfSwitches) {
  corSharedData shared;
  RecordingOutput output;
  int destroyed = 0;
  auto* control = new RecordingCoordCtrl(&destroyed);
  {
    corRegisterMap map(&shared, &output, utlSmartPtr<corCoordCtrlLink>(control));
    EXPECT_EQ(map.AutoCoordCtrl(), control);
    const auto expectLinks = [&] {
      std::vector<corRegBase*> switches;
      for (const char16_t* id : {u"TA", u"MW", u"XP", u"TC", u"MZ", u"OI"})
        switches.push_back(map.GetRegister(id).get());
      EXPECT_EQ(control->links, switches);
    };
    EXPECT_EQ(control->resets, 1);
    expectLinks();
    map.Reset();
    EXPECT_EQ(control->resets, 2);
    expectLinks();
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);  // the map owned it
}

}  // namespace
