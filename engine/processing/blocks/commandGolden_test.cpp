// Golden NC text of the arc and drilling-cycle commands, each case a short
// run of commands through block templates like those of a three-axis
// milling option file: arcs in each plane (as arcs, split at the quadrant
// boundaries, linearised by the engine, replaced by the input's points) and
// every drilling cycle with its heights converted. The expected texts are
// in testdata/golden/<case>.txt (see testing/GoldenFile.h).
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "engine/foundation/registers/corRegEnum.h"
#include "engine/processing/blocks/testing/ArcBlocks.h"
#include "engine/processing/blocks/testing/GoldenFile.h"

namespace {

using qvtest::ArcEngine;
using qvtest::Decimals;

// The templates: the motion word from MM (G1, G2, G3), the arc planes
// G17 to G19, coordinates and centres with three decimals, drilling
// cycles with their heights as R and Z words, peck Q, pitch and feed.
void AddTemplates(ArcEngine& e) {
  auto& motion = static_cast<corRegEnum&>(*e.Register(u"MM"));
  motion.SetLabelValue(u"LIN", u"G1");
  motion.SetLabelValue(u"CW", u"G2");
  motion.SetLabelValue(u"CCW", u"G3");
  e.Bind(u"MM", Decimals(0));
  e.Bind(u"CP", Decimals(3), u"R");
  e.Bind(u"DT", Decimals(3), u"Z");
  e.Bind(u"DI", Decimals(3), u"Q");
  e.Bind(u"PT", Decimals(2), u"P");
  e.Bind(u"CF", Decimals(0), u"F");
  e.Block(u"KC", {e.BlockNumber(), e.Text(u"G17"), e.Param(u"MM"), e.Param(u"X"), e.Param(u"Y"), e.Param(u"I"),
                  e.Param(u"J")});
  e.Block(u"JC", {e.BlockNumber(), e.Text(u"G18"), e.Param(u"MM"), e.Param(u"X"), e.Param(u"Z"), e.Param(u"I"),
                  e.Param(u"K")});
  e.Block(u"IC", {e.BlockNumber(), e.Text(u"G19"), e.Param(u"MM"), e.Param(u"Y"), e.Param(u"Z"), e.Param(u"J"),
                  e.Param(u"K")});
  e.Block(u"LC", {e.BlockNumber(), e.Param(u"MM"), e.Param(u"X"), e.Param(u"Y"), e.Param(u"Z")});
  e.Block(u"LM", {e.BlockNumber(), e.Text(u"G1"), e.Param(u"X"), e.Param(u"Y"), e.Param(u"Z")});
  for (const char16_t* code : {u"CS", u"CD", u"CE", u"CB", u"CT", u"CA", u"CH", u"CG", u"BA", u"BB", u"BC", u"BD",
                               u"BE", u"SA", u"SC", u"SD", u"SF", u"SG", u"SH", u"SI", u"SJ", u"SK", u"SL"})
    e.Block(code, {e.BlockNumber(), e.Text(code), e.Param(u"X"), e.Param(u"Y"), e.Param(u"CP"), e.Param(u"DT"),
                   e.Param(u"DI"), e.Param(u"PT"), e.Param(u"CF")});
  e.Block(u"EY", {e.BlockNumber(), e.Text(u"G80")});
}

// An arc of radius 10 around (5, 5, 5) in the plane of the axis letters
// (first, second), from one angle to another in degrees: its registers and
// the arc start CI with its axis.
utlBstring ArcStart(ArcEngine& e, char16_t first, char16_t second, double from, double to, double axisSign) {
  const double k = std::numbers::pi / 180;
  const auto id = [](char16_t letter, const char16_t* suffix) { return utlBstring(std::u16string(1, letter) + suffix); };
  for (const char16_t* p : {u"X", u"Y", u"Z"}) {
    e.Set(p, 5);
    e.Set((utlBstring(p) + u"B").c_str(), 5);
  }
  e.Set(u"I", 5);
  e.Set(u"J", 5);
  e.Set(u"K", 5);
  e.Set(id(first, u"B").c_str(), 5 + 10 * std::cos(from * k));
  e.Set(id(second, u"B").c_str(), 5 + 10 * std::sin(from * k));
  e.Set(id(first, u"").c_str(), 5 + 10 * std::cos(to * k));
  e.Set(id(second, u"").c_str(), 5 + 10 * std::sin(to * k));
  // The normal of the plane: the third axis, so that (first, second, normal) is right-handed.
  const char16_t normal = first == u'X' ? u'Z' : first == u'Z' ? u'Y' : u'X';
  for (const char16_t* a : {u"XA", u"YA", u"ZA"}) e.Set(a, a[0] == normal ? axisSign : 0.0);
  return e.Command(u"CI");
}

// The arc start, then the end point EC.
utlBstring Arc(ArcEngine& e, char16_t first, char16_t second, double from, double to, double axisSign) {
  utlBstring text = ArcStart(e, first, second, from, to, axisSign);
  return text + e.Command(u"EC");
}

// Heights of a hole at (30, 40) with its top at 0, depth −20, clear plane
// 5, peck 4; cycle feed 300 against a maximum of 3000 unless told.
utlBstring Cycle(ArcEngine& e, const char16_t* code, double feed = 300, double maximum = 3000) {
  e.Set(u"X", 30);
  e.Set(u"Y", 40);
  e.Set(u"Z", 5);
  e.Set(u"CP", 5);
  e.Set(u"BT", 0);
  e.Set(u"DT", -20);
  e.Set(u"DI", 4);
  e.Set(u"PT", 0);
  e.Set(u"CF", feed);
  e.Set(u"S", 1000);
  e.Set(u"MF", maximum);
  return e.Command(code);
}

struct GoldenCase {
  const char* name;
  std::function<utlBstring(ArcEngine&)> run;
};

void PrintTo(const GoldenCase& golden, std::ostream* out) { *out << golden.name; }

const GoldenCase kCases[] = {

    {"arc_xy_counter_clockwise", [](ArcEngine& e) { return Arc(e, u'X', u'Y', 0, 90, 1); }},
    {"arc_xy_clockwise", [](ArcEngine& e) { return Arc(e, u'X', u'Y', 90, 0, -1); }},
    {"arc_xz", [](ArcEngine& e) { return Arc(e, u'Z', u'X', 0, 120, 1); }},
    {"arc_yz_clockwise", [](ArcEngine& e) { return Arc(e, u'Y', u'Z', 180, 30, -1); }},
    {"arc_xy_split_at_quadrants",
     [](ArcEngine& e) {
       e.shared.QuadrantMode = 1;
       return Arc(e, u'X', u'Y', 45, 200, 1);
     }},
    {"arc_xy_linearised_by_the_engine",
     [](ArcEngine& e) {
       e.shared.LinearizeXY = 1;
       e.Set(u"AT", 0.5);
       return Arc(e, u'X', u'Y', 0, 90, 1);
     }},
    {"full_circle_linearised_by_the_engine",
     [](ArcEngine& e) {
       e.Set(u"AT", 1);
       return Arc(e, u'X', u'Y', 0, 360, 1);
     }},
    {"arc_replaced_by_the_input_points",
     [](ArcEngine& e) {
       e.shared.LinearizeXY = 1;
       e.shared.LinearizationSource = 0;
       utlBstring text = ArcStart(e, u'X', u'Y', 0, 90, 1);
       const double endX = e.Get(u"X"), endY = e.Get(u"Y");
       e.Set(u"X", 5 + 10 * std::cos(std::numbers::pi / 4));
       e.Set(u"Y", 5 + 10 * std::sin(std::numbers::pi / 4));
       text += e.Command(u"CM");
       e.Set(u"X", endX);
       e.Set(u"Y", endY);
       return text + e.Command(u"EC");
     }},
    {"every_drilling_cycle",
     [](ArcEngine& e) {
       utlBstring text;
       for (const char16_t* code : {u"CS", u"CD", u"CE", u"CB", u"CT", u"CA", u"CH", u"CG", u"BA", u"BB", u"BC",
                                    u"BD", u"BE", u"SA", u"SC", u"SD", u"SF", u"SG", u"SH", u"SI", u"SJ", u"SK",
                                    u"SL"})
       {
         text += Cycle(e, code);
         text += e.Command(u"EY");
       }
       return text;
     }},
    {"drilling_cycle_heights_from_hole_top_negated",
     [](ArcEngine& e) {
       e.shared.DrillClearPlaneOrigin = 2;
       e.shared.DrillClearPlaneNegative = 1;
       e.shared.DrillTotalDepthOrigin = 2;
       e.shared.DrillTotalDepthNegative = 1;
       e.shared.DrillPeckDepthNegative = 1;
       utlBstring text = Cycle(e, u"CD");
       return text + e.Command(u"EY");
     }},
    {"drilling_cycle_feed_above_the_maximum",
     [](ArcEngine& e) {
       return Cycle(e, u"CD", 3000.4, 3000);
     }},
};

class CommandGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(CommandGolden, GivesTheExpectedText) {
  ArcEngine engine;
  AddTemplates(engine);
  engine.EnableArcs(0.001);
  engine.shared.ArcState = 0;
  qvtest::ExpectGoldenFile(GetParam().name,
                           qvtest::GoldenTextOf(engine, [&] { return GetParam().run(engine); }));
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandGolden, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

}  // namespace
