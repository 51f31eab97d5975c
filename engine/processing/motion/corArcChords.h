#pragma once
// The chord points of a CLDATA circle or helix in its own plane, in the
// part's coordinates: for an arc that the machine cannot write as an arc (a
// plane of no machine axis, a radius past the control's limit) while the
// tool is tilted or the machine turns. Each point goes through the
// transformer as a cut, so the rotary axes follow the tool axis on the way.
#include <optional>
#include <vector>

#include "engine/foundation/geometry/matVector3D.h"

class corInfoOutput;
class corSharedData;

struct corArcChordPoint {
  matVector3D point;
  matVector3D toolAxis;
};

// The arc as the CLDATA gives it: it turns counter-clockwise about `axis`
// from `start` to `end`, and rises along the axis in proportion to the
// turn. The tool axis turns from `startToolAxis` to `endToolAxis`, and stays
// on `startToolAxis` as far round as `toolKeptTo` (a point of the CAM's
// along the arc) where one is given.
struct corArcInput {
  matVector3D start, centre, axis, end;
  matVector3D startToolAxis, endToolAxis;
  std::optional<matVector3D> toolKeptTo;
  double radius = 0.0;
};

// The arc as far as the CAM has given it: its start, centre and axis and
// the tool's turn so far, with no end yet.
corArcInput corArcBegun(const corSharedData& shared);

// What the CAM swept, judged once for every road (arc blocks, the engine's
// chords, chords in the arc's own plane, the centre's machine position) on
// its own unrounded points across its axis, which a workplane's turn
// carries over unchanged: a whole turn where its end meets its start
// (up to the numbers' own noise, single precision included) or falls a
// hair short of it. Past the start the arc's rise decides. A helix (it
// rises by a digit of the output, `resolution`, or more) whose end comes
// back within two digits of its start, on either side, is a whole turn:
// no CAM means a helical arc of next to no sweep, which would plunge the
// tool by its whole pitch. A flat arc that ends a hair past its start
// (a chord shorter than two digits) swept next to nothing and is too short
// for an arc block, whose rounded end would meet its start (a whole circle
// to the control) or fall behind it.
enum class corArcSweep { kArc, kWholeTurn, kTooShort };
corArcSweep corClassifySweep(const corArcInput& arc, double resolution);

// How far round the arc turns about its axis, in (0, 2π]: 2π for a whole
// turn (corClassifySweep), else from its start to its end.
double corArcSweepAngle(const corArcInput& arc, bool wholeTurn);

// The point `share` of the way along the arc (0 its start, 1 its end, the
// rise in proportion) of `sweep` radians (corArcSweepAngle).
matVector3D corArcPointAlong(const corArcInput& arc, double sweep, double share);

// The unit axis of the arc: its own, or from the start and end about the
// centre where it has none.
matVector3D corArcAxis(const corArcInput& arc);

// Whether the tool axis turns along the arc by more than `tolerance`
// (radians).
bool corArcToolTurns(const corArcInput& arc, double tolerance);

// The arc tolerance (`AT`) of an arc the engine cuts into chords: one below
// the smallest tolerance taken is reported (error 27) and ends the run.
void corRequireChordTolerance(double tolerance, corInfoOutput& output);

// Points after the start, each chord within `tolerance` of the arc as
// written at `resolution` (a digit of the output's lengths; the same chords
// as the engine's of a plane arc; where the tool turns along the arc, within
// half of it, since the turning rotary axes take the tip off each chord on
// the way); the last is `end` itself. `wholeTurn`: the end meets the start
// and the arc goes once round (corClassifySweep). `points` is cleared first
// and keeps its storage.
void corArcChordPoints(const corArcInput& arc, double tolerance, double resolution, bool wholeTurn,
                       std::vector<corArcChordPoint>& points);
