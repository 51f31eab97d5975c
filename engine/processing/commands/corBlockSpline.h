#pragma once
// One spline point (SM): collects the points of a spline segment and writes
// one line per complete segment; for a cubic segment it computes the
// polynomial coefficients first. Without splines the point is a linear move.
#include <array>

#include "engine/foundation/geometry/matVector3D.h"
#include "engine/processing/template/corBlockBase.h"

class corBlockSpline : public corBlockBase {
 public:
  // The most points a segment holds: an order of at most 10.
  static constexpr int kMaxPoints = 11;

  using corBlockBase::corBlockBase;

  int HasRedirect() override { return 1; }
  // "SM", or "LM" when splines are not written.
  utlBstring GetRedirect(const utlBstring& code) override;
  // Stores the point; the line is written when it completes a segment.
  utlBstring BeginOutput() override;
  // The coefficients F, G, H, I of the cubic through the segment's four
  // points at t = 0, 1/3, 2/3, 1; nothing for another order.
  void ComputeCubic(int order);

  int GetSplineCount() const { return SplineCount; }
  const matVector3D& GetSplinePoint(int index) const { return SplinePoints[static_cast<std::size_t>(index)]; }

 private:
  int SplineCount = 0;
  std::array<matVector3D, kMaxPoints> SplinePoints{};
};
