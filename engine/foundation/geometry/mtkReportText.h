#pragma once
// Number and line texts of the kinematics reports (joint entries, the chain
// report and its limit messages), printed as C's "%6.3f" would and
// independent of the C library's locale.
#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/util/utlBstring.h"

// Degrees per radian, the factor of every angle a report shows.
inline constexpr double mtkDegreesPerRadian = 57.29577951308232;
// Line end of the reports.
inline constexpr const char16_t* mtkReportLineEnd = u"\r\n";

// The value with three decimals, right-aligned in six characters; a wider
// number takes the room it needs.
utlBstring mtkFormatFixed(double value);
// "(x , y , z )", each component as mtkFormatFixed.
utlBstring mtkFormatTriple(const matVector3D& v);
