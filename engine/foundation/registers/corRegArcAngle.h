#pragma once
// Kind 3: the arc angle AA. It is computed from an arc: the value holds the
// arc's start angle and the last output its end angle, both in the output
// angle unit and brought into the option file's range.
#include "engine/foundation/registers/corRegBase.h"

class corRegArcAngle : public corRegBase {
 public:
  corRegArcAngle(const utlBstring& id, utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output);
  int GetKind() override { return 3; }

  // Start point (s1, s2), centre (c1, c2) and end point (e1, e2) in the arc's
  // plane; direction 0 turns clockwise (the end angle below the start).
  void SetFromArc(double s1, double s2, double c1, double c2, double e1, double e2, double radius, int direction,
                  int decimals);
  // The end angle one whole turn from the start angle in the arc's
  // direction: an arc that ends where it starts is a full circle, not a
  // point.
  void SetWholeTurn(int direction);

  void SetString(const utlBstring& text) override;
  // Only 0 is accepted: it clears both angles.
  void SetReal(double value, int decimals, int which) override;
  void SetLong(std::int32_t value) override;
  utlBstring GetString(int warn) override;
  std::int32_t GetLong() override;
  // previous: the end angle; otherwise the start angle, minus the end angle in mode 2.
  double GetRealEx(int set, int mode, int which, int previous, int rounded) override;
  int SetRealEx(double, int, int, int, int, int, int) override { return 0; }

  double Origin = 0.0;
  double Minimum = 0.0;
  double Maximum = 0.0;
  double Scale = 1.0;  // radians to the output unit
};
