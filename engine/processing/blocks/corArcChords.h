#pragma once
// The chord points of a CLDATA circle or helix in its own plane, in the
// part's coordinates: for an arc that the machine cannot write as an arc (a
// plane of no machine axis, a radius past the control's limit) while the
// tool is tilted or the machine turns. Each point goes through the
// transformer as a cut, so the rotary axes follow the tool axis on the way.
#include <vector>

#include "engine/foundation/geometry/matVector3D.h"

struct corArcChordPoint {
  matVector3D point;
  matVector3D toolAxis;
};

// The arc as the CLDATA gives it: it turns counter-clockwise about `axis`
// from `start` to `end`, and rises along the axis in proportion to the
// turn; an end that meets the start in the plane (within `resolution`) is a
// whole turn. The tool axis turns from `startToolAxis` to `endToolAxis`.
struct corArcInput {
  matVector3D start, centre, axis, end;
  matVector3D startToolAxis, endToolAxis;
  double radius = 0.0;
};

// Points after the start, each chord within `tolerance` of the arc (the
// same step as the engine's chords of a plane arc); the last is `end`
// itself. `points` is cleared first and keeps its storage.
void corArcChordPoints(const corArcInput& arc, double tolerance, double resolution,
                       std::vector<corArcChordPoint>& points);
