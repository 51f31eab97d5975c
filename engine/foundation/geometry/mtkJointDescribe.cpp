/*
 * Writes one joint's entry of the chain report: a heading with ordinal, type and name, then
 * direction, origin and a line of limits and initial value. The entry is appended to the caller's
 * text, and two small helpers supply the words of the heading.
 */
#include "engine/foundation/geometry/mtkJoint.h"

#include "compat/text/numbers.h"
#include "engine/foundation/geometry/mtkReportText.h"

namespace {

// Numbers from 1 to 3 have their own suffix. Zero, the number of a joint that is no axis, gives an
// empty text, so the heading then begins with the type word.
utlBstring Ordinal(std::int32_t typedNumber) {
  switch (typedNumber) {
    case 1: return u"1st";
    case 2: return u"2nd";
    case 3: return u"3rd";
    default: return typedNumber > 3 ? qvtext::FormatIntU16(typedNumber) + u"th" : utlBstring();
  }
}

// Each word brings its own leading space, which separates it from the ordinal.
const char16_t* TypeWord(std::int32_t type) {
  switch (type) {
    case mtkJointRotary: return u" Rotary";
    case mtkJointLinear: return u" Linear";
    case mtkJointRigid: return u" Rigid";
    default: return u" -";
  }
}

}  // namespace

void mtkJoint::Describe(utlBstring& text) const {
  // The table chain's directions are kept reversed (the table moves against
  // the tool); the report shows them as the machine has them.
  const matVector3D direction = location == mtkLocationTable ? -1.0 * definition.vector : definition.vector;
  // Limits and initial value are kept in radians for a rotary joint; a factor of 1 leaves lengths
  // as they are.
  const double unit = coordinate.type == mtkJointRotary ? mtkDegreesPerRadian : 1.0;
  text += Ordinal(typedNumber);
  text += TypeWord(coordinate.type);
  text += u"; \"Machine " + coordinate.name + u"\";" + mtkReportLineEnd;
  text += u"     Direction: " + mtkFormatTriple(direction) + u";" + mtkReportLineEnd;
  text += u"     Origin   : " + mtkFormatTriple(definition.point) + u";" + mtkReportLineEnd;
  // This last line gets no line end, so whoever joins entries has to add one.
  text += u"     Min= " + mtkFormatFixed(coordinate.minimum * unit) + u";  Max= " +
          mtkFormatFixed(coordinate.maximum * unit) + u" Init val= " + mtkFormatFixed(initialValue * unit) + u".";
}
