// The CIRCLE record's own data and the points the arc is cut through are
// checked as they are read: a CIRCLE whose numbers disagree stops the run
// naming its record, on either encoding and either road alike.
#include <cmath>
#include <cstdio>

#include "compat/text/numbers.h"
#include "compat/text/unicode.h"
#include "engine/foundation/util/utlReportedError.h"
#include "pathinput/trdCLDATAReaderBase.h"
#include "pathinput/trdMessages.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;

utlBstring RecordText(std::int32_t value) {
  return utlBstring(qvtext::FormatIntU16(static_cast<std::uint32_t>(value)));
}

utlBstring NumberText(double value) {
  char text[64];
  // Four decimals, so a miss of 0.00004 shows as 0.0000; a huge value is cut to the buffer's 63
  // characters.
  std::snprintf(text, sizeof text, "%.4f", value);
  return utlBstring(qvtext::AsciiToU16(text));
}

utlBstring PointText(const matVector3D& p) {
  return NumberText(p.x) + u", " + NumberText(p.y) + u", " + NumberText(p.z);
}

}  // namespace

// The limit is held in millimetres while coordinates stay in the input's units, so inch input
// divides it: 0.0254 mm would become 0.001 inch.
double trdCLDATAReaderBase::ArcTolerance() const {
  return inchInput ? trdArcCheck::kToleranceMm / kMillimetresPerInch : trdArcCheck::kToleranceMm;
}

// Takes centre, axis and radius in that order. The current position must still be the arc's start
// point, since it is measured against the new circle.
void trdCLDATAReaderBase::StartCircle(const double values[7]) {
  circle.centre = matVector3D(values[0], values[1], values[2]);
  circle.axis = matVector3D(values[3], values[4], values[5]);
  circle.radius = values[6];
  // Kept because sequenceNumber moves on with later records, and CheckCirclePoint names the CIRCLE
  // as well as the failing point's record.
  circleRecord = sequenceNumber;
  const matVector3D axis = circle.axis;
  if (!circle.AxisIsUnit()) {
    output_.Error(1, trdMessages::kArcAxisNotUnit, trdMessages::kArcAxisNotUnitText, RecordText(circleRecord).c_str(),
                  PointText(axis).c_str(), NumberText(axis.Length()).c_str());
    throw utlReportedError();
  }
  const double miss = circle.Miss(position.point);
  // A miss equal to the tolerance passes; a NaN fails the comparison and is reported.
  if (miss <= ArcTolerance()) return;
  output_.Error(1, trdMessages::kArcStartOffCircle, trdMessages::kArcStartOffCircleText,
                RecordText(circleRecord).c_str(), PointText(position.point).c_str(), NumberText(miss).c_str(),
                PointText(circle.centre).c_str(), NumberText(circle.radius).c_str());
  throw utlReportedError();
}

// Needs the circle set by StartCircle and position.point already moved to the new point; it
// changes neither.
void trdCLDATAReaderBase::CheckCirclePoint() {
  const double miss = circle.Miss(position.point);
  if (miss <= ArcTolerance()) return;
  output_.Error(1, trdMessages::kArcPointOffCircle, trdMessages::kArcPointOffCircleText,
                RecordText(sequenceNumber).c_str(), PointText(position.point).c_str(), NumberText(miss).c_str(),
                PointText(circle.centre).c_str(), NumberText(circle.radius).c_str(), RecordText(circleRecord).c_str());
  throw utlReportedError();
}
