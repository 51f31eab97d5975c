#pragma once
// What the machine-tool definition's reader and its listing writer share:
// the names of the fixed joints they create and look up, and the number
// texts of the attributes (locale-free, a point as decimal separator).
#include <cstdint>
#include <string_view>

#include "engine/foundation/util/utlBstring.h"

// The fixed joints that a definition gives every chain.
inline constexpr const char16_t* mtkBaseFrameName = u"BASE_FRAME";    // axis-less base parts
inline constexpr const char16_t* mtkTableName = u"TABLE";             // the workpiece's attach point
inline constexpr const char16_t* mtkStaticBitsName = u"STATIC_BITS";  // the fixed parts' models
inline constexpr const char16_t* mtkPivotName = u"PIVOT";
inline constexpr const char16_t* mtkGaugeFaceName = u"GAUGE_FACE";  // the tool's attach point

// Radians per degree: definitions give rotary values in degrees.
inline constexpr double mtkRadiansPerDegree = 0.017453292519943295;
// Limits of an axis whose definition gives none.
inline constexpr double mtkDefaultMinimum = -999999.0;
inline constexpr double mtkDefaultMaximum = 999999.0;

// The longest decimal number at the start of the text (after white space):
// sign, digits, point, exponent. Text that does not start with one, such as
// "abc", "inf" or "nan", reads as 0.
double mtkReadDefinitionNumber(std::u16string_view text);
// The leading decimal integer (0 without one), clamped to 64 bits.
std::int64_t mtkReadDefinitionInteger(std::u16string_view text);
// The shortest decimal text that reads back to the same value.
utlBstring mtkFormatDefinitionNumber(double value);
// An angle in degrees: the shortest text that reads back, converted to
// radians, to the same radians (so 30° written from its radians is "30").
utlBstring mtkFormatDefinitionAngle(double radians);
