// Column cells through their register: labels, failing conversions, and the
// register left as it was after the table.
#include "engine/foundation/tables/corColumn.h"

#include "engine/foundation/registers/corRegEnum.h"
#include "engine/foundation/registers/corRegFrameNum.h"
#include "engine/foundation/tables/testing/TableFixture.h"

namespace {

using qvcom::Variant;
using qvtest::ExpectRaised;

class ColumnTest : public qvtest::TableFixture {
 protected:
  corTableBase& OneColumn(const char16_t* id) {
    corTableBase& table = Table({.commentStart = u"(", .commentEnd = u")"});
    table.AddColumn(id, u"name", u"C", u"left", u"", u"", 0, u"");
    return table;
  }
};

// The width counts the output text; a longer label overruns it.
TEST_F(ColumnTest, ALabelRegisterShowsItsLabelButIsSizedByItsOutputText) {
  corRegEnum& coolant = registers.Add<corRegEnum>(u"CO");
  coolant.SetLabelValue(u"ON", u"M08");
  coolant.SetLabelValue(u"FLOOD", u"M7");
  coolant.SetString(u"ON");
  AddToolpath({{u"CO", Variant(u"FLOOD")}});
  EXPECT_EQ(Text(OneColumn(u"CO")), Lines({u"(C )", u"(FLOOD)"}));
  EXPECT_EQ(coolant.GetString(0), u"ON");
}

TEST_F(ColumnTest, AValueItsRegisterCannotTakeIsReportedAndRaised) {
  const struct {
    const char* what;
    const char16_t* id;
    Variant value;
    int number;
  } cases[] = {
      {"text into a real register", u"TL", Variant(u"long"), 59},
      {"unknown label", u"CO", Variant(u"MIST"), 41},
      // A column whose register no option file defined: it has no type.
      {"untyped register", u"QQ", Variant(2.5), 70},
  };
  corRegister& length = Plain(u"TL", corRegBase::kReal);
  length.SetReal(7.5, 3, 0);
  registers.Add<corRegEnum>(u"CO").SetLabelValue(u"ON", u"M08");
  for (const auto& c : cases) {
    toolpaths.Clear();
    AddToolpath({{c.id, c.value}});
    corTableBase& table = OneColumn(c.id);
    ExpectRaised(output, c.number, [&] { table.EvaluateRows(&shared); });
  }
  EXPECT_EQ(length.GetReal(0), 7.5);
  EXPECT_TRUE(output.messages.empty());
}

TEST_F(ColumnTest, ColumnRegistersAreLeftAsTheyWere) {
  // TL was written as 2.0 and now holds 2.5: it must still be written.
  corRegister& length = Plain(u"TL", corRegBase::kReal, {.decZero = 1, .intZero = 1, .decSep = 1, .mDecPlaces = 1});
  length.SetReal(2.0, 1, 0);
  formats.GetFormat(length.GetFormatIndex()).FormatRegister(&length, 0);
  length.SetReal(2.5, 1, 0);
  // VE was defined by the option file but never assigned.
  corRegister& name = Plain(u"VE", corRegBase::kString);
  // The block number counts only the lines written with numbers.
  corRegFrameNum& n = registers.Add<corRegFrameNum>(u"N");
  n.SetNumbering(1, 10, 0, 0, 10);
  // The last value written is TL's own: still it must not count as written.
  for (double value : {2.0, 2.5})
    AddToolpath({{u"TL", Variant(value)}, {u"VE", Variant(u"rough")}, {u"N", Variant(99.0)}});

  corTableBase& table = Table({.commentStart = u"(", .commentEnd = u")", .verticalSeparator = u"|"});
  table.AddColumn(u"TL", u"length", u"L", u"", u"", u"", 1, u"");
  table.AddColumn(u"VE", u"name", u"V", u"", u"", u"", 0, u"");
  table.AddColumn(u"N", u"block", u"N", u"", u"", u"", 0, u"");
  EXPECT_EQ(Text(table), Lines({u"(  L|    V|   N)", u"(2.0|rough|99.0)", u"(2.5|rough|99.0)", u"(4.5|     |    )"}));

  EXPECT_EQ(length.IsUpdated(0), 0);
  EXPECT_EQ(length.GetRealEx(0, 0, 0, 1, 1), 2.0);  // last written
  EXPECT_EQ(length.GetRealEx(0, 0, 0, 0, 0), 2.5);
  EXPECT_EQ(name.GetInitState(), corRegBase::kDefined);
  EXPECT_EQ(*n.GetRawRealRef(0), 10.0);
  EXPECT_TRUE(output.messages.empty());  // no "isn't initialised" for VE
}

}  // namespace
