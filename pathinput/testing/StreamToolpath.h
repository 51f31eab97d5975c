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
  program.Record(28000, 2, {Int(0), Int(0), Real(0), Real(0), Real(0), Real(1), Real(0), Real(0), Real(0), Real(1),
                            Real(0), Real(0), Real(0), Real(1), Int(0), Int(0), Int(0)});
  program.Record(2000, 1009, {Real(1200), Int(315)});
  for (long i = 0; i < moves; ++i) program.Goto({0.001 * static_cast<double>(i), 25.4 + 0.5 * static_cast<double>(i % 100), -1.25});
  return program.Fini();
}

}  // namespace trdtest
