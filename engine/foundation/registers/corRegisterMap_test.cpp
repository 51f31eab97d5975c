/*
 * Checks the register map against expectations written out by hand: its built-ins, the creation
 * and conversion of registers, names, date and time, decimal places and the ownership of the
 * coordinate control. Each fixture test gets a new map whose built-ins exist as soon as it is
 * constructed, then changes registers in place and reads them back. Reg enters an id it does not
 * find, so tests that ask whether a register exists go through Registers() instead. Errors and
 * messages land in the recording output, which ExpectRaised checks for one error number and which
 * other tests expect to stay empty.
 */
#include "engine/foundation/registers/corRegisterMap.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/formats/corWordFormatMap.h"
#include "engine/foundation/formats/testing/FormatFields.h"
#include "engine/foundation/registers/corBuiltInRegisters.h"  // corForEachWord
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

// The type codes that CreateRegister takes. GetValueType answers with a VARTYPE instead: kInt
// reads back as VT_I4, kReal as VT_R8 and kString as VT_BSTR.
constexpr int kInt = 1, kReal = 2, kString = 3;

// Copies every word into a string of its own, so the result does not depend on the text passed in.
std::vector<std::u16string> Words(std::u16string_view words) {
  std::vector<std::u16string> out;
  corForEachWord(words, [&](std::u16string_view word) { out.emplace_back(word); });
  return out;
}

// Test messages are narrow streams, so UTF-16 ids and labels are turned into UTF-8 before they are
// printed.
std::string Narrow(std::u16string_view text) { return utlBstring(text).ToUtf8(); }

// A sample of the built-in registers, one row for each kind and value type
// and both length flags, written from the register map's documentation
// rather than from its table (corBuiltInRegisters.cpp): a slip in that
// table shows here, and in the totals below, instead of being copied.
struct BuiltInRow {
  std::u16string_view id;
  int kind;
  qvcom::VARTYPE valueType;  // labels are held as text
  int pointGroup;            // of a coordinate (kind 1), else 0
  // Compared with IsLength itself, so a length must hold exactly 1 here, while the count of
  // lengths below accepts any nonzero flag.
  int isLength;
};
// The coordinate rows cover each point group from 1 to 10 once. Kind 6 has no row because no
// built-in is of that kind.
constexpr BuiltInRow kSampleBuiltIns[] = {
    {u"SO", 0, qvcom::VT_I4, 0, 0},   {u"PR", 0, qvcom::VT_I4, 0, 0},    {u"NX", 0, qvcom::VT_R8, 0, 0},
    {u"U9", 0, qvcom::VT_R8, 0, 0},   {u"DA", 0, qvcom::VT_R8, 0, 1},    {u"HT", 0, qvcom::VT_R8, 0, 1},
    {u"OI", 0, qvcom::VT_BSTR, 0, 0}, {u"DN", 0, qvcom::VT_BSTR, 0, 0},  {u"X", 1, qvcom::VT_R8, 1, 1},
    {u"ZF", 1, qvcom::VT_R8, 2, 1},   {u"YB", 1, qvcom::VT_R8, 3, 1},    {u"K", 1, qvcom::VT_R8, 4, 1},
    {u"XA", 1, qvcom::VT_R8, 5, 0},   {u"BZ", 1, qvcom::VT_R8, 6, 1},    {u"CX", 1, qvcom::VT_R8, 7, 1},
    {u"VJ", 1, qvcom::VT_R8, 8, 0},   {u"KT", 1, qvcom::VT_R8, 9, 0},    {u"IF", 1, qvcom::VT_R8, 10, 0},
    {u"N", 2, qvcom::VT_R8, 0, 0},    {u"AA", 3, qvcom::VT_R8, 0, 0},    {u"MM", 4, qvcom::VT_BSTR, 0, 0},
    {u"SR", 4, qvcom::VT_BSTR, 0, 0}, {u"F", 5, qvcom::VT_R8, 0, 1},     {u"RC", 5, qvcom::VT_R8, 0, 1},
    {u"WU", 7, qvcom::VT_BSTR, 0, 0}, {u"MZ", 8, qvcom::VT_BSTR, 0, 0},  {u"TC", 8, qvcom::VT_BSTR, 0, 0},
    {u"CD", 9, qvcom::VT_BSTR, 0, 0}, {u"CT", 10, qvcom::VT_BSTR, 0, 0}, {u"DV", 11, qvcom::VT_BSTR, 0, 0},
};

// How many built-ins each kind has, and how many are lengths, as documented.
constexpr std::pair<int, std::size_t> kBuiltInsOfKind[] = {{0, 144}, {1, 30}, {2, 1}, {3, 1}, {4, 17}, {5, 4},
                                                           {6, 0},   {7, 2},  {8, 4}, {9, 1}, {10, 1}, {11, 1}};
// The counts per kind add up to 144 + 30 + 1 + 1 + 17 + 4 + 0 + 2 + 4 + 1 + 1 + 1 = 206. A new
// built-in therefore needs its kind's count and the 206 in the tests raised together, and this
// total as well if it is a length.
constexpr std::size_t kBuiltInLengths = 76;

// A sample of the label registers, from the same documentation.
struct LabelRow {
  std::u16string_view id;
  // One text with blanks between the labels, split by Words; "3+2" is a single label.
  std::u16string_view labels;
  std::u16string_view initial;
};
// The ids must stay whole literals: the label test hands their data() to Reg, which takes a plain
// pointer and needs the terminator.
constexpr LabelRow kSampleLabelRegisters[] = {
    // clang-format off
    {u"MM", u"LIN RAP CW CCW SPL CYC", u"LIN"},
    {u"CO", u"ON OFF FLOOD MIST TAPPING VACUUM THROUGH AIR DOUBLE", u"OFF"},
    {u"MZ", u"TOOL_TIP PIVOT GAUGE_FACE", u"TOOL_TIP"},
    {u"MW", u"ON OFF", u"OFF"},
    {u"TA", u"3AXIS 5AXIS 3+2", u"3AXIS"},
    {u"MK", u"CUTTING LINK APPROACH RETRACT PLUNGE LEAD_IN LEAD_OUT CYCLE_LINK CYCLE_PLUNGE CYCLE_RAPID CYCLE_OUTPUT JOINUP_3AXIS JOINUP", u"CUTTING"},
    {u"SJ", u"NONE SINGLE_PECKING DEEP_DRILL DEEP_DRILL_2 BREAK_CHIP TAPPING RIGID_TAPPING HELICAL REVERSE_HELICAL REAM COUNTER_BORE BORE_3 BORE_4 BORE_5 HELICAL_CLOCKWISE REVERSE_HELICAL_CW PROFILE PROFILE_CW FINE_BORING CYCLE_1 CYCLE_2 CYCLE_3 CYCLE_4 CYCLE_5", u"NONE"},
    {u"FC", u"PARTIAL_RETRACT FULL_RETRACT", u"FULL_RETRACT"},
    {u"SR", u"ROUGHING FINISHING DRILLING SEMIFINISHING PROBING", u"FINISHING"},
    // clang-format on
};
// The 17 built-ins of kind 4 and the 4 of kind 8, which hold labels too.
constexpr std::size_t kLabelRegisterCount = 21;

class RegisterMapTest : public ::testing::Test {
 protected:
  // The body runs after the members are built, so the map has already made its built-ins when the
  // shared data is reset.
  RegisterMapTest() { shared.Reset(); }

  // Goes through GetRegister, so an unknown id is entered as an untyped plain register and counts
  // in Registers() from then on.
  corRegBase& Reg(const char16_t* id) { return *map.GetRegister(id); }
  // Copies the ids in the map's own order, without sorting, so that the order itself can be
  // tested.
  std::vector<std::u16string> Ids() const {
    std::vector<std::u16string> ids;
    for (const auto& [id, reg] : map.Registers()) ids.push_back(id);
    return ids;
  }

  // The map is given pointers to the shared data and the output. Both are declared before it, so
  // they are built first and destroyed last.
  corSharedData shared;
  RecordingOutput output;
  corRegisterMap map{&shared, &output};
};

// --- Built-in registers

TEST_F(RegisterMapTest, BuiltInsHaveTheirKindTypeGroupAndLength) {
  for (const BuiltInRow& row : kSampleBuiltIns) {
    SCOPED_TRACE(Narrow(row.id));
    // Looked up with find because Reg would create a missing id and hide the gap.
    const auto entry = map.Registers().find(utlBstring(row.id));
    ASSERT_NE(entry, map.Registers().end());
    corRegBase& reg = *entry->second;
    EXPECT_EQ(reg.GetId(), row.id);
    EXPECT_EQ(reg.GetKind(), row.kind);
    EXPECT_EQ(reg.GetValueType(), row.valueType);
    EXPECT_EQ(reg.IsLength, row.isLength);
    if (row.kind == 1) {
      // Only a coordinate has a point group. The cast to a reference throws if the register is of
      // another class, which fails the test.
      EXPECT_EQ(dynamic_cast<corRegCoord&>(reg).GetPointGroup(), row.pointGroup);
    }
  }
}

TEST_F(RegisterMapTest, ExactlyThe206BuiltInsExistInTheirNumbersPerKind) {
  std::map<int, std::size_t> ofKind;
  std::size_t lengths = 0;
  for (const auto& [id, reg] : map.Registers()) {
    ++ofKind[reg->GetKind()];
    lengths += reg->IsLength != 0;
  }
  // The listed counts add up to this size, so once they all match, no register can have a kind
  // outside the table.
  EXPECT_EQ(map.Registers().size(), 206u);
  // For a kind that no register has, such as 6, operator[] enters a zero, which is then compared
  // with the expected 0.
  for (const auto& [kind, count] : kBuiltInsOfKind) EXPECT_EQ(ofKind[kind], count) << "kind " << kind;
  EXPECT_EQ(lengths, kBuiltInLengths);
}

TEST_F(RegisterMapTest, PlainBuiltInsStartOnAValueOfTheirType) {
  for (const auto& [id, reg] : map.Registers()) {
    if (reg->GetKind() != 0) continue;
    SCOPED_TRACE(Narrow(id));
    // Each type is read through its own getter. A register without a type reaches the default
    // branch and fails.
    switch (reg->GetValueType()) {
      case qvcom::VT_I4: EXPECT_EQ(reg->GetLong(), 0); break;
      case qvcom::VT_R8: EXPECT_EQ(reg->GetReal(0), 0.0); break;
      case qvcom::VT_BSTR: EXPECT_EQ(reg->GetString(1), u""); break;
      default: ADD_FAILURE() << "a plain built-in without a value type"; break;
    }
  }
  EXPECT_TRUE(output.messages.empty());  // no plain built-in reads as uninitialised
  EXPECT_TRUE(output.errors.empty());
}

TEST_F(RegisterMapTest, LabelRegistersHaveTheirLabelsAndStartOnTheInitialOne) {
  for (const LabelRow& row : kSampleLabelRegisters) {
    SCOPED_TRACE(Narrow(row.id));
    corRegBase& reg = Reg(row.id.data());
    const auto& labels = dynamic_cast<corRegEnum&>(reg).Labels();
    const std::vector<std::u16string> expected = Words(row.labels);
    // Equal sizes, together with every expected label being found below, prove that the sets are
    // the same, as no row repeats a label.
    EXPECT_EQ(labels.size(), expected.size());
    for (const std::u16string& label : expected) {
      const auto found = labels.find(utlBstring(label));
      // Stops the test here, since the next check reads through the iterator.
      ASSERT_NE(found, labels.end()) << Narrow(label);
      EXPECT_EQ(found->second, u"");  // no output text until the option file gives one
    }
    EXPECT_EQ(reg.GetString(0), row.initial);
  }
  // Every label register, sampled or not, starts defined on one of its labels.
  std::size_t labelRegisters = 0;
  for (const auto& [id, reg] : map.Registers()) {
    // Registers of kind 8, such as MZ and TC, are label registers too and can be cast to
    // corRegEnum like those of kind 4.
    if (reg->GetKind() != 4 && reg->GetKind() != 8) continue;
    SCOPED_TRACE(Narrow(id));
    ++labelRegisters;
    EXPECT_EQ(reg->GetInitState(), corRegBase::kDefined);
    EXPECT_TRUE(dynamic_cast<corRegEnum&>(*reg).Labels().contains(reg->GetString(0)));
  }
  EXPECT_EQ(labelRegisters, kLabelRegisterCount);
}

TEST_F(RegisterMapTest, IteratesByCodeUnitOrderAndLooksUpCaseSensitively) {
  std::vector<std::u16string> ids = Ids();
  // Ids() keeps the map's order, so this tests the iteration and not a sort done by the test.
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  const auto before = [&](std::u16string_view a, std::u16string_view b) {
    return std::find(ids.begin(), ids.end(), a) < std::find(ids.begin(), ids.end(), b);
  };
  EXPECT_TRUE(before(u"AA", u"AT"));
  EXPECT_TRUE(before(u"AT", u"AU"));
  // Digits come before letters: "1" is 0x31 and "A" is 0x41, so X1 precedes XA.
  EXPECT_TRUE(before(u"X1", u"XA"));
  EXPECT_TRUE(before(u"Z2", u"ZA"));

  // "x" is not "X": the lookup enters a new untyped register.
  corRegBase& lower = Reg(u"x");
  EXPECT_NE(&lower, &Reg(u"X"));
  EXPECT_EQ(lower.GetKind(), 0);
  EXPECT_EQ(lower.GetValueType(), qvcom::VT_EMPTY);
  EXPECT_EQ(&Reg(u"x"), &lower);
  // The 206 built-ins and "x". Asking for "x" again and for "X" added nothing.
  EXPECT_EQ(map.Registers().size(), 207u);
}

TEST_F(RegisterMapTest, ResetLeavesExactlyTheBuiltInsWithTheirInitialValues) {
  // The lines up to the reset make one change of each sort that it must undo: a user register, a
  // name, a label, a number, the axis lists and the machine coordinates.
  Reg(u"Q1").DefineType(corRegBase::kInt);
  map.AddParameterName(u"udp_q1", map.GetRegister(u"Q1"));
  Reg(u"MM").SetString(u"RAP");
  Reg(u"X").SetReal(5.0, 3, 0);
  // The axis lists point at Q1, which the reset deletes, so they have to be emptied along with it.
  map.AxisRegisters.push_back(map.GetRegister(u"Q1"));
  map.WorkplaneAxisRegisters.push_back(map.GetRegister(u"Q1"));
  map.AxisCoordIndex.push_back(2);
  map.MachineCoords.names = u"XYZ";
  map.MachineCoords.values = {1.0, 2.0, 3.0};
  const std::vector<std::u16string> builtIns = Ids();

  map.Reset();
  EXPECT_EQ(Ids().size(), 206u);
  // Counted rather than fetched, as fetching Q1 would create it again.
  EXPECT_EQ(map.Registers().count(u"Q1"), 0u);
  EXPECT_TRUE(map.FindByParameterName(u"udp_q1").IsNull());
  // LIN is the initial label of MM, so the RAP set above is gone.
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
  // The write to DV makes the assignment, so the name must be in DN by then. "Depth" reaches the
  // entry "udp_Depth", whose register has the id DEPTH, and the text "12.5" arrives there as the
  // real 12.5.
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
    // Looked up without creating, so that null means the id is new and CreateRegister has to build
    // it.
    corRegBase* const before = map.Registers().count(c.id) ? map.Registers().at(c.id).get() : nullptr;
    map.CreateRegister(c.id, c.kind, c.valueType, 0, 0);
    corRegBase& reg = Reg(c.id);
    if (before) {
      EXPECT_EQ(&reg, before);
    }
    EXPECT_EQ(reg.GetKind(), c.expectedKind);
    EXPECT_EQ(reg.GetValueType(), c.expectedType);
  }
  // Asking for kind 6 over the typed X and EU raised nothing, unlike the kinds in the next test.
  EXPECT_TRUE(output.errors.empty());

  // A kind outside 0 to 11 creates nothing and reports nothing.
  map.CreateRegister(u"BAD", 12, kReal, 0, 0);
  map.CreateRegister(u"BAD", -1, kReal, 0, 0);
  EXPECT_EQ(map.Registers().count(u"BAD"), 0u);
  EXPECT_TRUE(output.errors.empty());

  // An untyped register that is there takes the type.
  Reg(u"LATE");
  // Only the type is taken over: the register was entered as plain, so it stays kind 0 although
  // kind 9 is asked for.
  map.CreateRegister(u"LATE", 9, kString, 0, 0);
  EXPECT_EQ(Reg(u"LATE").GetKind(), 0);
  EXPECT_EQ(Reg(u"LATE").GetValueType(), qvcom::VT_BSTR);
}

TEST_F(RegisterMapTest, CreatingATypeKindOverATypedRegisterReportsTheRedefinition) {
  // With these kinds CreateRegister gives an existing register the requested type, which error 97
  // refuses because PP already has one. PP comes out unchanged, so every pass starts from the same
  // state.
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
  // The 206 built-ins plus Q9 and P; the requests for X, MW and MM added nothing.
  EXPECT_EQ(map.Registers().size(), 208u);
  EXPECT_TRUE(output.errors.empty());
}

TEST_F(RegisterMapTest, AnUntypedPlainRegisterBecomesALabelRegisterThatEveryHolderSees) {
  const utlSafePointer<corRegBase> kept = map.GetRegister(u"G7");
  // State is set before the conversion to tell what survives it: the format index, prefix and
  // postfix do, while the no-output flag and the written mark go back to 0.
  kept->SetFormat(2, u"(", u")", 1, 4);
  kept->SetNoOutput(1);
  kept->WrittenMark = 5;
  map.AddParameterName(u"udp_g7", kept);

  const utlSafePointer<corRegBase> label = map.GetOrCreateRegister(u"G7", 4);
  // The pointer kept before and the name index hold the label register.
  EXPECT_EQ(label, kept);
  // The name was entered before the conversion, so the index can only give the label register if
  // the change reaches pointers that are already held.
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
  // A converted register starts without labels, so one has to be added before it can be set. The
  // label ON is what is assigned, and M7 is what is output for it.
  labels.SetLabelValue(u"ON", u"M7");
  kept->SetString(u"ON");
  EXPECT_EQ(kept->GetStringForOutput(), u"M7");
  // OFF was never added as a label, so it is refused with error 41; a number is refused with error
  // 70.
  ExpectRaised(output, 41, [&] { kept->SetString(u"OFF"); });
  ExpectRaised(output, 70, [&] { kept->SetLong(1); });
}

TEST_F(RegisterMapTest, ATypedPlainRegisterCannotBecomeALabelRegister) {
  const utlSafePointer<corRegBase> user = map.GetRegister(u"U_TYPED");
  user->DefineType(corRegBase::kReal);
  // One typed user register and two built-ins, which have their types from the start.
  for (const char16_t* id : {u"U_TYPED", u"PP", u"SO"}) {
    SCOPED_TRACE(Narrow(id));
    corRegBase* const before = &Reg(id);
    const auto report = ExpectRaised(output, 29, [&] { map.GetOrCreateRegister(id, 4); });
    EXPECT_EQ(report.format, u"Cannot change parameter %pr(%1)% as it has been initialised");
    // The id fills the %1 of the message.
    EXPECT_EQ(report.args, std::vector<std::u16string>{id});
    EXPECT_EQ(&Reg(id), before);
    EXPECT_EQ(before->GetKind(), 0);
    // The refused request leaves the register in place with its kind and type.
    EXPECT_NE(before->GetValueType(), qvcom::VT_EMPTY);
  }
}

// --- Names

TEST_F(RegisterMapTest, ParameterNamesKeepTheirFirstRegister) {
  map.AddParameterName(u"udp_a", map.GetRegister(u"A1"));
  // The second call is ignored, so the name still leads to A1.
  map.AddParameterName(u"udp_a", map.GetRegister(u"A2"));
  EXPECT_EQ(map.FindByParameterName(u"udp_a"), map.GetRegister(u"A1"));
  EXPECT_TRUE(map.FindByParameterName(u"udp_A").IsNull());
  // Unlike a lookup by id, a lookup by name creates nothing and gives a null pointer.
  EXPECT_TRUE(map.FindByParameterName(u"never").IsNull());
}

// --- Date and time

TEST_F(RegisterMapTest, DateAndTimeRegistersTakeTheLocalTime) {
  std::tm local{};
  // tm counts years from 1900, so this is 131. GY is expected to read 31, the year without its
  // century.
  local.tm_year = 2031 - 1900;
  // Months count from 0: 2 is March, which GM gives as 3.
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 7;
  local.tm_min = 4;
  local.tm_sec = 9;
  // Lets mktime work out whether daylight saving applies. As it also reads the fields as local
  // time, the expected values hold in any time zone.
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
  // -1 is what the C time functions return on failure, and it is treated like 0: nothing is set.
  EXPECT_EQ(map.SetDateTimeRegisters(static_cast<std::time_t>(-1)), 0);
  EXPECT_EQ(Reg(u"GS").GetLong(), 9);

  // Reads the real clock, so only the success can be checked, not the values.
  EXPECT_EQ(map.SetDateTimeRegisters(), 1);
}

// --- Decimal places

TEST_F(RegisterMapTest, UnitDecimalsFollowTheOutputUnits) {
  corWordFormatMap formats(&map, &shared, &output);
  // Formats are numbered in the order they are added: the default one becomes 0 and the next
  // becomes 1, the index X is bound to below.
  const auto add = [&](const qvtest::FormatFields& f, int isDefault) {
    formats.AddFormat(f.FlagWord(), f.width, f.mZeroString, f.mDecPlaces, f.iZeroString, f.iDecPlaces, isDefault,
                      f.mScale, f.iScale);
  };
  add(qvtest::kDefaultFormat, 1);
  add(qvtest::FormatFields{.mDecPlaces = 2, .iDecPlaces = 4}, 0);
  Reg(u"X").SetFormat(1, u"X", u"", 0, 3);
  // Rounds to 1.2346 at four places and to 1.23 at two, so the wrong number of places shows in the
  // value as well.
  Reg(u"X").SetReal(1.234567, 9, 0);
  corRegBase& unbound = Reg(u"NEVER_BOUND");

  const struct {
    int units;
    int xDecimals;
    double x;
  } cases[] = {{1, 4, 1.2346}, {0, 2, 1.23}, {2, 2, 1.23}};
  // Units 1 selects iDecPlaces, which is 4; units 0 and 2 both select mDecPlaces, which is 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    // Must be set before the call, which picks the places by the current units.
    shared.Units = static_cast<corLinearUnits>(c.units);
    map.ApplyUnitDecimals(&formats);
    EXPECT_EQ(Reg(u"X").GetDecimals(), c.xDecimals);
    EXPECT_DOUBLE_EQ(Reg(u"X").GetRealEx(1, 1, 0, 0, 1), c.x);
    // Y was given no format here, so it follows format 0, which has three places in every case.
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
  // Declared outside the block so that it can still be read after the map and its control are
  // gone.
  int destroyed = 0;
  // The map takes ownership below. This pointer only observes and must not be used once the block
  // ends.
  auto* control = new RecordingCoordCtrl(&destroyed);
  {
    corRegisterMap map(&shared, &output, utlSmartPtr<corCoordCtrlLink>(control));
    EXPECT_EQ(map.AutoCoordCtrl(), control);
    // Fetches the six switches anew on each call, because a reset deletes the registers and
    // earlier pointers would dangle. The comparison also fixes their order and allows no links
    // left over from an earlier set.
    const auto expectLinks = [&] {
      std::vector<corRegBase*> switches;
      for (const char16_t* id : {u"TA", u"MW", u"XP", u"TC", u"MZ", u"OI"})
        switches.push_back(map.GetRegister(id).get());
      EXPECT_EQ(control->links, switches);
    };
    // Creating the built-ins in the constructor has already reset and linked the control once.
    EXPECT_EQ(control->resets, 1);
    expectLinks();
    map.Reset();
    EXPECT_EQ(control->resets, 2);
    expectLinks();
    // The reset replaces the registers but keeps the same control, which is only linked again.
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);  // the map owned it
}

}  // namespace
