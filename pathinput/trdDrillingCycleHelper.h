#pragma once
// The drilling cycle announced by a CYCLE record and the values kept for it,
// held until the next motion writes the cycle's settings, its command and
// its holes.
#include <cstdint>
#include <utility>

#include "engine/foundation/util/utlBstring.h"

class trdDrillingCycleHelper {
 public:
  // Every field back to its initial value; the texts keep their storage,
  // so that a run of cycles allocates for them once.
  void Reset() {
    utlBstring typeName = std::move(cycleTypeName), fcText = std::move(fc);
    *this = trdDrillingCycleHelper();
    cycleTypeName = std::move(typeName);
    cycleTypeName.clear();
    fc = std::move(fcText);
    fc.clear();
  }

  // The command code and type name of a cycle number; false (and the number
  // as text, or an empty name) for a number that is not a drilling cycle.
  static bool CycleCommandCode(std::int32_t number, utlBstring& command);
  static bool CycleTypeName(std::int32_t number, utlBstring& typeName);

  static constexpr double kUnsetDepth = -1.0;

  utlBstring cycleTypeName;
  // Without a hole-top value the hole's point is its top.
  bool holeTopGiven = false;
  double holeTop = 0.0;
  double fd = 0.0;
  bool pdGiven = false;
  double pd = 0.0;
  bool mpGiven = false;
  double mp = 0.0;
  std::int32_t dq = 0;
  double hd = 0.0;
  double ht = 0.0;
  bool ptGiven = false;
  double pt = 0.0;
  double dw = 0.0;
  double cp = 0.0;
  bool rfGiven = false;
  double rf = 0.0;
  bool reGiven = false;
  double re = 0.0;
  bool duGiven = false;
  double du = 0.0;
  bool fcGiven = false;
  utlBstring fc;
  double di = kUnsetDepth;
  double cf = 0.0;
  double dt = 0.0;
};
