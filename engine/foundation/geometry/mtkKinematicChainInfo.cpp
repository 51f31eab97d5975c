/*
 * Writes a machine's kinematics as plain text by walking its joints once, in chain order. The
 * listing grows in a separate string while the same walk collects a Table or Head word for each
 * rotary joint, because the type line holding those words is printed above the listing. The axis
 * counts come from the kinematic type alone and not from the joints walked. A type outside 1 to 9
 * ends the text after one sentence.
 */
#include "engine/foundation/geometry/mtkKinematicChain.h"

#include "compat/text/numbers.h"
#include "engine/foundation/geometry/mtkReportText.h"

namespace {

// The report's words for a kinematic type.
struct TypeWords {
  const char16_t* axisCount;
  const char16_t* tiltedCount;
  const char16_t* linearCount;
};

// The bounds are tested in rising order, so each line relies on the ones before it: type 5 fails
// the second test and gets five axes, two of them tilted. Whatever is above 8 takes the last line,
// so the caller must check the range first.
TypeWords WordsOf(std::int32_t kinematicType) {
  if (kinematicType == 1) return {u"3", u"", u"3"};
  if (kinematicType <= 4) return {u"4", u"1", u"3"};
  if (kinematicType <= 8) return {u"5", u"2", u"3"};
  return {u"6", u"3", u"3"};
}

void AppendSectionHeading(utlBstring& text, const char16_t* title, const char16_t* underline) {
  text += mtkReportLineEnd;
  text += mtkReportLineEnd;
  text += title;
  text += mtkReportLineEnd;
  text += underline;
  text += mtkReportLineEnd;
}

void AppendPointLine(utlBstring& text, const mtkJoint& joint) {
  text += mtkReportLineEnd;
  text += joint.coordinate.name + u" point " + mtkFormatTriple(joint.definition.point) + u";" + mtkReportLineEnd;
}

}  // namespace

// Appends to the text and keeps what the caller already put there.
void mtkKinematicChain::GetInfoText(utlBstring& text) const {
  text += u"Machine Kinematics info:\r\n------------------------\r\n\r\nKinematic type: ";
  if (kinematicType < 1 || kinematicType > 9) {
    text += u"Kinematics is undefined.";
    return;
  }
  const TypeWords words = WordsOf(kinematicType);
  utlBstring description = utlBstring(words.axisCount) + u" axis";

  utlBstring body;
  AppendSectionHeading(body, u"TABLE", u"-----");
  bool inTable = true;
  int entry = 1;
  for (const auto& joint : joints) {
    // The table section ends at the first joint of the head chain; the
    // base frame and the table's own joint stand before the table axes.
    if (inTable && joint->location == mtkLocationHead) {
      AppendSectionHeading(body, u"HEAD", u"----");
      inTable = false;
    }
    const std::int32_t type = joint->coordinate.type;
    if (type == mtkJointRotary || type == mtkJointLinear) {
      body += mtkReportLineEnd;
      // The number rises only for rotary and linear joints and runs on across both sections: two
      // table axes take 1 and 2, and the first head axis is 3.
      body += qvtext::FormatIntU16(entry++) + u". ";
      joint->Describe(body);
      body += mtkReportLineEnd;
      // The flag was settled above for this very joint, so two table rotaries make "5 axis Table
      // Table".
      if (type == mtkJointRotary) description += inTable ? u" Table" : u" Head";
    } else if (joint->coordinate.name == u"PIVOT") {
      AppendPointLine(body, *joint);
    } else if (joint->coordinate.name == u"GAUGE_FACE") {
      AppendPointLine(body, *joint);
      body += u"Initial tool vector " + mtkFormatTriple(joint->definition.vector) + u";" + mtkReportLineEnd;
    }
  }
  body += mtkReportLineEnd;
  body += std::u16string(55, u'=');

  text += description + mtkReportLineEnd;
  text += utlBstring(u"(") + words.tiltedCount + u" tilted, " + words.linearCount + u" linear axes)." +
          mtkReportLineEnd + mtkReportLineEnd;
  text += u"Kinematic elements:";
  text += mtkReportLineEnd;
  text += body;
}
