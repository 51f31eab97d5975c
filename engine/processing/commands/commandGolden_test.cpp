// Golden NC text of the arc and drilling-cycle commands: each folder of
// testdata/golden/commands runs a short series of commands, as its case.txt
// says, through block templates like those of a three-axis milling option
// file, and must give exactly the text of its expected.txt (the statements
// and the file's form: testing/GoldenCase.h). Statements of this suite:
//
//   arc <first> <second> <from> <to> <axis sign>
//                               an arc of radius 10 around (5, 5, 5) in the
//                               plane of those axis letters, from one angle
//                               to the other in degrees, about the plane's
//                               normal times the sign: its start CI, then EC
//   arcstart <first> <second> <from> <to> <axis sign>
//                               the same arc's start CI only
//   point <first> <second> <degrees>
//                               that point of the circle into the two registers
//   cycle <code> [<feed> [<maximum>]]
//                               a hole at (30, 40), top 0, depth -20, clear
//                               plane 5, peck 4, feed 300 against a maximum of
//                               3000 unless told: the cycle command
#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/registers/corRegEnum.h"
#include "engine/processing/testing/ArcBlocks.h"
#include "engine/processing/testing/GoldenCase.h"

namespace {

using qvtest::ArcEngine;
using qvtest::Decimals;
using qvtest::GoldenNumber;
using qvtest::GoldenWords;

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
  for (const corCommandInfo& command : corCommandCatalogue::kCommands) {
    if (!command.Has(corCommandTrait::kCycle)) continue;
    const utlBstring code(command.code);
    e.Block(code.c_str(), {e.BlockNumber(), e.Text(code.c_str()), e.Param(u"X"), e.Param(u"Y"), e.Param(u"CP"),
                           e.Param(u"DT"), e.Param(u"DI"), e.Param(u"PT"), e.Param(u"CF")});
  }
  e.Block(u"EY", {e.BlockNumber(), e.Text(u"G80")});
}

double Radians(double degrees) { return degrees * (std::numbers::pi / 180); }

utlBstring Id(char16_t letter, const char16_t* suffix) { return utlBstring(std::u16string(1, letter) + suffix); }

// The point at that angle of the circle of radius 10 around (5, 5) in the
// plane of the axis letters.
void CirclePoint(ArcEngine& e, char16_t first, char16_t second, const char16_t* suffix, double degrees) {
  e.Set(Id(first, suffix).c_str(), 5 + 10 * std::cos(Radians(degrees)));
  e.Set(Id(second, suffix).c_str(), 5 + 10 * std::sin(Radians(degrees)));
}

// The arc's registers and its start CI with its axis: the normal of the
// plane is the third axis, so that (first, second, normal) is right-handed.
utlBstring ArcStart(ArcEngine& e, const GoldenWords& w) {
  const char16_t first = w.at(1).text.at(0), second = w.at(2).text.at(0);
  for (const char16_t* p : {u"X", u"Y", u"Z"}) {
    e.Set(p, 5);
    e.Set((utlBstring(p) + u"B").c_str(), 5);
  }
  e.Set(u"I", 5);
  e.Set(u"J", 5);
  e.Set(u"K", 5);
  CirclePoint(e, first, second, u"B", GoldenNumber(w.at(3)));
  CirclePoint(e, first, second, u"", GoldenNumber(w.at(4)));
  const char16_t normal = first == u'X' ? u'Z' : first == u'Z' ? u'Y' : u'X';
  for (const char16_t* a : {u"XA", u"YA", u"ZA"}) e.Set(a, a[0] == normal ? GoldenNumber(w.at(5)) : 0.0);
  return e.Command(u"CI");
}

// The engine with the templates, arcs enabled down to a radius of 0.001.
struct CommandEngine : ArcEngine {
  CommandEngine() {
    AddTemplates(*this);
    EnableArcs(0.001);
    shared.ArcState = corArcState::kNone;
  }
};

using Runner = qvtest::GoldenRunner<CommandEngine>;

const Runner& Statements() {
  static const Runner runner({
      {u"arc",
       [](CommandEngine& e, const GoldenWords& w, utlBstring& text) {
         text += ArcStart(e, w);
         text += e.Command(u"EC");
       }},
      {u"arcstart", [](CommandEngine& e, const GoldenWords& w, utlBstring& text) { text += ArcStart(e, w); }},
      {u"point",
       [](CommandEngine& e, const GoldenWords& w, utlBstring&) {
         CirclePoint(e, w.at(1).text.at(0), w.at(2).text.at(0), u"", GoldenNumber(w.at(3)));
       }},
      {u"cycle",
       [](CommandEngine& e, const GoldenWords& w, utlBstring& text) {
         e.Set(u"X", 30);
         e.Set(u"Y", 40);
         e.Set(u"Z", 5);
         e.Set(u"CP", 5);
         e.Set(u"BT", 0);
         e.Set(u"DT", -20);
         e.Set(u"DI", 4);
         e.Set(u"PT", 0);
         e.Set(u"CF", w.size() > 2 ? GoldenNumber(w[2]) : 300);
         e.Set(u"S", 1000);
         e.Set(u"MF", w.size() > 3 ? GoldenNumber(w[3]) : 3000);
         text += e.Command(w.at(1).text.c_str());
       }},
  });
  return runner;
}

class CommandGolden : public testing::TestWithParam<std::string> {};

TEST_P(CommandGolden, GivesTheExpectedText) {
  const std::filesystem::path folder = std::filesystem::path(QV_TEST_DATA_DIR) / "golden" / "commands" / GetParam();
  CommandEngine engine;
  qvtest::ExpectGoldenFile(folder / "expected.txt", Statements().Run(engine, folder / "case.txt"));
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandGolden, testing::ValuesIn(qvtest::GoldenCaseNames("commands")),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
