#pragma once
// Test helper: a toolpath of many single-point moves, as ASCII and as binary
// CLDATA, with the records that open a toolpath (name, workplane) so that
// the stream writer sends the moves as they come.
#include <string>

#include "pathinput/testing/CldataBinary.h"

namespace trdtest {

inline CldataProgram MovesToolpath(long moves) {
  CldataProgram program;
  program.Record(9000, 9, {Int(171), Int(0)}).Directive("TOOLPATH P1");
  program.Record(28000, 2,
                 {Int(0), Int(0), Real(0), Real(0), Real(0), Real(1), Real(0), Real(0), Real(0), Real(1), Real(0),
                  Real(0), Real(0), Real(1), Int(0), Int(0), Int(0)});
  program.Record(2000, 1009, {Real(1200), Int(315)});
  for (long i = 0; i < moves; ++i)
    program.Goto({0.001 * static_cast<double>(i), 25.4 + 0.5 * static_cast<double>(i % 100), -1.25});
  return program.Fini();
}

// The same opening, then drilling cycles: each a move, the cycle record and
// a motion record of two holes, which the stream writer buffers until the
// cycle's end and then replays.
inline CldataProgram CyclesToolpath(long cycles) {
  CldataProgram program;
  program.Record(9000, 9, {Int(171), Int(0)}).Directive("TOOLPATH P1");
  program.Record(28000, 2,
                 {Int(0), Int(0), Real(0), Real(0), Real(0), Real(1), Real(0), Real(0), Real(0), Real(1), Real(0),
                  Real(0), Real(0), Real(1), Int(0), Int(0), Int(0)});
  program.Record(2000, 1009, {Real(1200), Int(315)});
  for (long i = 0; i < cycles; ++i) {
    const double y = 0.5 * static_cast<double>(i % 100);
    program.Goto({5, y, -2});
    program.Record(2000, 1054, {Int(163), Real(-10), Real(1), Real(3), Real(100), Real(0), Real(2)});
    program.Motion(5000, 5, {20, y, 0, 30, y, 0});
  }
  return program.Fini();
}

}  // namespace trdtest
