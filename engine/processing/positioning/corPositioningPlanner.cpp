#include "engine/processing/positioning/corPositioningPlanner.h"

#include <cmath>
#include <initializer_list>

#include "engine/foundation/geometry/matNumericFloors.h"

namespace {

// The highest of the heights given, NaN (none) left out; NaN when all are.
double Highest(std::initializer_list<double> heights) {
  double highest = corHeight::kNone;
  for (double h : heights)
    if (!std::isnan(h) && (std::isnan(highest) || h > highest)) highest = h;
  return highest;
}

bool Cycle(corNextKind kind) { return kind == corNextKind::kCycle || kind == corNextKind::kHole; }

// Where the rapid part of the way ends at the lowest: a point itself, a
// cut's approach (the part under it is not known: the clearance height at
// least), a cycle's R plane, or for G98 its initial level, which is where it
// travels between holes: never lower than where the tool stood (the
// clearance height where that is not known in the part's frame).
double Approach(const corToolStanding& from, const corCamNext& next, const corWaySettings& settings) {
  switch (next.kind) {
    case corNextKind::kPoint: return next.start;
    case corNextKind::kCut: {
      // Straight down from over the hole a cycle left the tool at, the part
      // is known clear down to that hole's R plane.
      const bool overTheHole = from.place == corToolPlace::kKnown && from.byCycle && next.alongTool && !next.turns;
      return Highest({overTheHole ? from.holeRPlane : settings.clearance, next.start + settings.approach});
    }
    case corNextKind::kCycle:
    case corNextKind::kHole: {
      if (!next.returnsToInitial) return next.rPlane;
      const bool stoodInThisFrame = from.place == corToolPlace::kKnown && !next.turns;
      return Highest({next.rPlane, stoodInThisFrame ? from.height : settings.clearance});
    }
  }
  return next.start;
}

}  // namespace

corWay corPositioningPlanner::PlanWay(const corToolStanding& from, const corCamNext& next,
                                      const corWaySettings& settings) {
  corWay way;
  way.planned = true;
  way.kind = next.kind;
  const double approach = Approach(from, next, settings);
  const double eps = settings.resolution;
  const bool known = from.place == corToolPlace::kKnown;
  // Along the tool, to a further hole at the cycle's own level, or to a
  // cycle's first hole from where the CAM's own move left the tool (the
  // CAM positions it): no travel of the post's, only up to the approach
  // where that is higher.
  const bool stays =
      known && !next.turns &&
      (next.alongTool || next.kind == corNextKind::kHole || (next.kind == corNextKind::kCycle && !from.byCycle));
  if (stays) {
    way.level = from.height;
    if (Cycle(next.kind)) {
      if (next.rPlane > from.height + eps) way.rise = way.level = next.rPlane;
      return way;
    }
    if (approach > from.height + eps) way.rise = approach;
    else if (approach < from.height - eps)
      way.down = approach;
    way.level = approach;
    // A cut goes on at feed onto its start.
    if (next.kind == corNextKind::kCut) {
      way.feeds = true;
      way.level = next.start;
    }
    return way;
  }
  way.turns = next.turns;
  way.feeds = next.kind == corNextKind::kCut;
  if (from.place == corToolPlace::kChanger) {
    // The changer's height is above every height of the part.
    way.down = way.level = approach;
  } else {
    way.travel = Highest({known ? from.height : corHeight::kNone, from.reached, settings.clearance, approach});
    if (!known || way.travel > from.height + eps) way.rise = way.travel;
    else
      way.travel = from.height;
    way.level = way.travel;
    if (approach < way.travel - eps) way.down = way.level = approach;
  }
  // A cut goes on at feed onto its start.
  if (way.feeds) way.level = next.start;
  return way;
}

void corPositioningPlanner::ProgramStarted() {
  state_.standing_ = corToolStanding();
  state_.way_ = corWay();
  state_.cycleOpen_ = false;
}

void corPositioningPlanner::ToolChanged() {
  state_.machinePlaced_ = false;
  state_.standing_.place = corToolPlace::kChanger;
  state_.standing_.reached = corHeight::kNone;
  state_.cycleOpen_ = false;
}

void corPositioningPlanner::StandsAt(double height, bool byCycle) {
  corToolStanding& standing = state_.standing_;
  standing.place = corToolPlace::kKnown;
  standing.height = height;
  standing.byCycle = byCycle;
  standing.holeRPlane = corHeight::kNone;
  standing.reached = Highest({standing.reached, height});
}

void corPositioningPlanner::LeftByCycle(const corCamNext& hole) {
  const double level = hole.returnsToInitial ? state_.cycleLevel_ : hole.rPlane;
  StandsAt(level, true);
  state_.standing_.holeRPlane = hole.rPlane;
  // The transformer was given the hole's point; the control leaves the tool
  // over it, along the tool (the spindle stands along machine Z, so a
  // height is a distance along the tool).
  double* const pose = state_.toolPose_;
  const double length = std::sqrt(pose[3] * pose[3] + pose[4] * pose[4] + pose[5] * pose[5]);
  if (length < matZeroAxisLength || std::isnan(level)) return;
  const double along = (level - hole.start) / length;
  for (int k = 0; k < 3; ++k) pose[k] += along * pose[3 + k];
}

const corWay& corPositioningPlanner::Plan(const corCamNext& next) {
  state_.way_ = PlanWay(state_.standing_, next, state_.waySettings_);
  const corWay& way = state_.way_;
  // The heights the way reaches count as the toolpath's.
  if (!std::isnan(way.rise)) state_.standing_.reached = Highest({state_.standing_.reached, way.rise});
  if (!std::isnan(way.level)) StandsAt(way.level);
  return way;
}

const corWay& corPositioningPlanner::CycleStarts(const corCamNext& next, double clearance) {
  const corWay& way = Plan(next);
  state_.cycleOpen_ = true;
  state_.cycleReturnsToInitial_ = next.returnsToInitial;
  state_.cycleClearance_ = clearance;
  state_.cycleLevel_ = state_.standing_.place == corToolPlace::kKnown ? state_.standing_.height : next.rPlane;
  LeftByCycle(next);
  return way;
}

const corWay& corPositioningPlanner::HoleReached(const corCamNext& next) {
  const corWay& way = Plan(next);
  // Restarted over a higher hole, or after a turn: the new initial level.
  if (!std::isnan(way.rise) || !std::isnan(way.down)) state_.cycleLevel_ = way.level;
  LeftByCycle(next);
  return way;
}
