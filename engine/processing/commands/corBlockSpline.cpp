/*
 * Gathers the points of a spline segment over successive commands and lets a step go out when the
 * segment is full. The points and their count live in the block between commands; SplineStarted in
 * the shared data tells it to begin afresh. When splines are not available, GetRedirect sends the
 * move out as a linear one.
 */
#include "engine/processing/commands/corBlockSpline.h"

#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/commands/corBlockSplineStart.h"
#include "engine/processing/motion/corBlockMachine.h"

utlBstring corBlockSpline::GetRedirect(const utlBstring&) {
  if (corSplinesAvailable(*RegisterMap, *InfoOutput)) return utlBstring(corCode::kSplineMove);
  RedirectNote =
      ReportRedirect(u"Splines output is disabled in this option file.", corCode::kSplineMove, corCode::kLinearMove);
  return utlBstring(corCode::kLinearMove);
}

utlBstring corBlockSpline::BeginOutput() {
  corRegisterMap& registers = *RegisterMap;
  const std::int32_t order = registers.GetRegister(u"SO")->GetLong();
  // Taken once: the flag is lowered here so that the following points add to the segment.
  if (SharedData->SplineStarted) {
    SharedData->SplineStarted = false;
    SplinePoints[0].SetZero();
    SplinePoints[1].SetZero();
    SplineCount = 0;
  }
  // A segment never holds more points than the store has room for.
  if (order < 0 || order >= kMaxPoints || SplineCount >= kMaxPoints) {
    InfoOutput->Error(0, 114, u"Spline order %1 is out of range: a spline segment holds 1 to 11 points",
                      utlBstring::FromInt(order).c_str());
    throw utlReportedError();
  }
  SplinePoints[static_cast<std::size_t>(SplineCount)] =
      matVector3D(corRawValue(*registers.GetRegister(u"X")), corRawValue(*registers.GetRegister(u"Y")),
                  corRawValue(*registers.GetRegister(u"Z")));
  ++SplineCount;
  // A segment of order n needs n + 1 points, so with SO 3 the first three commands output nothing
  // and the fourth completes it.
  if (SplineCount != order + 1) {
    StepPending = 0;
    return {};
  }
  StepPending = 1;
  if (registers.GetRegister(u"SM")->GetLong() == 1) ComputeCubic(order);
  // The last point of a cubic segment starts the next one.
  const matVector3D carried = SplinePoints[3];
  for (matVector3D& point : SplinePoints) point.SetZero();
  SplinePoints[0] = carried;
  // The carried point counts already, so the next cubic segment needs three more.
  SplineCount = 1;
  return {};
}

void corBlockSpline::ComputeCubic(int order) {
  if (order != 3) return;
  corRegisterMap& registers = *RegisterMap;
  const matVector3D &p0 = SplinePoints[0], &p1 = SplinePoints[1], &p2 = SplinePoints[2], &p3 = SplinePoints[3];
  // Coefficients of 1, t, t^2 and t^3 for the cubic through the four points at t = 0, 1/3, 2/3 and
  // 1. At t = 1 the factors of p0, p1 and p2 sum to 0 and that of p3 to 1, so the curve ends on
  // p3.
  const matVector3D coefficients[4] = {
      p0,
      -5.5 * p0 + 9 * p1 - 4.5 * p2 + p3,
      9 * p0 - 22.5 * p1 + 18 * p2 - 4.5 * p3,
      -4.5 * p0 + 13.5 * p1 - 13.5 * p2 + 4.5 * p3,
  };
  static const char16_t* const kIds[4][3] = {
      {u"FI", u"FJ", u"FK"}, {u"GI", u"GJ", u"GK"}, {u"HI", u"HJ", u"HK"}, {u"II", u"IJ", u"IK"}};
  // FI's format sets the decimals of all twelve coefficients.
  const int decimals = corFormatDecimals(*WordFormats, *registers.GetRegister(u"FI"));
  for (int row = 0; row < 4; ++row)
    for (int k = 0; k < 3; ++k)
      registers.GetRegister(kIds[row][k])->SetReal(coefficients[row].Component(k), decimals, 0);
}
