#pragma once
#include <cstdint>

#include "compat/object/bstr.h"

// The 25 settings of a word format as the format editor gives them.
struct corFormatPreviewSettings {
  std::int32_t outputToTape = 0, incremental = 0, sign = 0, dependency = 0, leadingZeros = 0, trailingZeros = 0,
               intZero = 0, decZero = 0, exponent = 0, fieldWidthMode = 0, width = 0, decimalSeparator = 0;
  qvcom::Bstr metricZeroText;
  std::int32_t metricDecimals = 0;
  double metricScale = 1.0;
  qvcom::Bstr imperialZeroText;
  std::int32_t imperialDecimals = 0;
  double imperialScale = 1.0;
  qvcom::Bstr paramId, valueType, prefix, postfix, decimalSeparatorText, exponentLetter, units;
};
