#pragma once
// Test helper: a word format described by its named fields, packed into the
// flag word as the option-file reader packs it. Unnamed fields are 0, the
// scales 1.0 and the zero strings ";not-used".
#include "engine/foundation/formats/corWordFormat.h"

namespace qvtest {

struct FormatFields {
  int outputToTape = 0, incremental = 0, sign = 0, dependency = 0, leadZeros = 0, trailZeros = 0, decZero = 0,
      intZero = 0, exponent = 0, widthMode = 0, decSep = 0;
  int width = 0;
  int mDecPlaces = 0, iDecPlaces = 0;
  double mScale = 1.0, iScale = 1.0;
  const char16_t* mZeroString = u";not-used";
  const char16_t* iZeroString = u";not-used";

  int FlagWord() const {
    return (outputToTape & 3) | (incremental & 1) << 2 | (sign & 3) << 3 | (dependency & 3) << 5 |
           (leadZeros & 1) << 7 | (trailZeros & 1) << 8 | (decZero & 3) << 9 | (intZero & 3) << 11 |
           (exponent & 3) << 13 | (widthMode & 3) << 15 | (decSep & 3) << 17;
  }
  void DefineInto(corWordFormat& format) const {
    format.Define(FlagWord(), width, mZeroString, mDecPlaces, mScale, iZeroString, iDecPlaces, iScale);
  }
};

// The engine's default format 0.
inline const FormatFields kDefaultFormat{.outputToTape = 1,
                                         .decZero = 1,
                                         .intZero = 1,
                                         .decSep = 1,
                                         .width = 9,
                                         .mDecPlaces = 3,
                                         .iDecPlaces = 3,
                                         .mZeroString = u"0",
                                         .iZeroString = u"0"};

}  // namespace qvtest
