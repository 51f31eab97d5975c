#pragma once
// An arc in the XY plane around the origin with radius 10, ready for its
// end point command: the option file enables arcs, AA measures degrees in
// 0 to 360, the arc tolerance AT is 0.01.
#include <cmath>
#include <numbers>

#include "engine/foundation/registers/corRegArcAngle.h"
#include "engine/processing/commands/corBlockCircular.h"
#include "engine/processing/testing/MachineBlockEngine.h"

namespace qvtest {

class ArcEngine : public MachineBlockEngine {
 public:
  ArcEngine() {
    auto& angle = static_cast<corRegArcAngle&>(*Register(u"AA"));
    angle.Scale = 180 / std::numbers::pi;
    angle.Maximum = 360;
    Set(u"RD", 10);
    Set(u"AT", 0.01);
    Register(u"PL")->SetString(u"XY");
    shared.ArcState = corArcState::kWriteArcs;
  }

  // From the start angle to the end angle, in degrees, counter-clockwise
  // unless told.
  void Arc(double fromDegrees, double toDegrees, bool clockwise = false) {
    const double k = std::numbers::pi / 180;
    Set(u"XB", 10 * std::cos(fromDegrees * k));
    Set(u"YB", 10 * std::sin(fromDegrees * k));
    Set(u"X", 10 * std::cos(toDegrees * k));
    Set(u"Y", 10 * std::sin(toDegrees * k));
    shared.ArcClockwise = clockwise;
    // As the arc start keeps the CAM's arc.
    shared.ArcInputStart = matVector3D(Get(u"XB"), Get(u"YB"), Get(u"ZB"));
    shared.ArcInputCentre = matVector3D(0, 0, 0);
    shared.ArcInputAxis = matVector3D(0, 0, clockwise ? -1 : 1);
  }

  // The option file enables arcs in every plane, with radii from the
  // minimum to 1000, and the engine linearises what it does not write.
  void EnableArcs(double minRadius) {
    shared.CircularEnabled = true;
    shared.LinearizeXY = shared.LinearizeXZ = shared.LinearizeYZ = false;
    shared.LinearizationSource = true;
    shared.MaxArcRadius = 1000;
    shared.MinArcRadius = minRadius;
    Set(u"OT", 0.001);
  }

  corBlockCircular& Block(const char16_t* code) { return dynamic_cast<corBlockCircular&>(*blocks.Find(code)); }
  using MachineBlockEngine::Block;
};

}  // namespace qvtest
