#pragma once
// A 3-axis mill as a small option file would describe it, built by hand: the
// word formats of its NC words and the templates of the program start,
// toolpath start, tool change, motion modes, rapid and linear moves,
// workplane switches, permanent comments and program end. Commands are run
// as the processors run them: their parameters go into registers, then the
// block's hook and its text.
#include <initializer_list>

#include "engine/processing/testing/BlockEngine.h"

namespace qvtest {

// One parameter of a command: a number, or a text when `text` is given.
struct CommandParameter {
  const char16_t* id;
  double number = 0.0;
  const char16_t* text = nullptr;
};

class MillProgram {
 public:
  explicit MillProgram(BlockEngine& engine) : e(engine) {
    e.shared.LineEnd = u"";
    e.shared.ThreeAxisProgram = true;
    e.Feed().SetLimits(0.0, 10000.0, 3000.0);
    for (const char16_t* id : {u"RS", u"RP"})
      dynamic_cast<corRegRate&>(*e.Register(id)).SetLimits(0.0, 10000.0, 10000.0);
    const FormatFields integer{.outputToTape = 1, .decZero = 3, .intZero = 1};
    const FormatFields text{.outputToTape = 1};
    e.Bind(u"X", Modal(3), u"X");
    e.Bind(u"Y", Modal(3), u"Y");
    e.Bind(u"Z", Modal(3), u"Z");
    e.Bind(u"F", {.outputToTape = 2, .dependency = 1, .decZero = 3, .intZero = 1}, u"F");
    e.Bind(u"TN", integer, u"T");
    e.Bind(u"PN", integer, u"T");
    e.Bind(u"TP", text, u"(", u")");
    e.Bind(u"PG", text, u"(PROGRAM ", u")");

    e.Block(u"PS", {e.Text(u"%"), e.BlockNumber(), e.Param(u"PG"), e.BlockNumber(), e.Text(u"G21 G17 G90")});
    e.Block(u"TP", {e.BlockNumber(), e.Param(u"TP")});
    e.Block(u"LT", {e.BlockNumber(), e.Param(u"TN"), e.Text(u"M6"), e.BlockNumber(), e.Param(u"PN")});
    e.Block(u"BR", {e.BlockNumber(), e.Text(u"G0"), e.Param(u"X"), e.Param(u"Y"), e.Param(u"Z")});
    e.Block(u"LM", {e.BlockNumber(), e.Text(u"G1"), e.Param(u"X"), e.Param(u"Y"), e.Param(u"Z"), e.Param(u"F")});
    e.Block(u"WN", {e.BlockNumber(), e.Text(u"G68.2 P1")});
    e.Block(u"WF", {e.BlockNumber(), e.Text(u"G69")});
    e.Block(u"PC", {e.BlockNumber(), e.Text(u"M0")});
    e.Block(u"PE", {e.BlockNumber(), e.Text(u"M30"), e.Text(u"%")});
  }

  // The command's text, after its parameters were stored.
  utlBstring Run(const char16_t* code, std::initializer_list<CommandParameter> parameters = {}) {
    for (const CommandParameter& p : parameters) {
      corRegBase& reg = *e.Register(p.id);
      if (p.text) reg.SetString(p.text);
      else
        reg.SetReal(p.number, reg.GetDecimals(), 0);
    }
    return e.Command(code);
  }

  BlockEngine& e;
};

}  // namespace qvtest
