#pragma once
// What the positioning planner decides a way from, and the way it decides
// (engine/processing/positioning/corPositioningPlanner.h, PlanWay): plain
// values, kept in the positioning state between the command that plans a
// way and the script that writes it.
//
// Heights are along the tool, as the machine's Z word gives them: both
// example machines keep the spindle along machine Z and turn the table, so
// that rising in Z is rising along the tool. NaN stands for "none".
#include <limits>

namespace corHeight {
inline constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
}  // namespace corHeight

// Where the tool stands before the way.
enum class corToolPlace {
  kUnknown,  // the program's start: the machine stands where the control left it
  kChanger,  // after a tool change: where the changer left the spindle, above every height of the part
  kKnown     // at `height`, where the NC program put it
};

struct corToolStanding {
  corToolPlace place = corToolPlace::kUnknown;
  double height = 0.0;                // kKnown
  double reached = corHeight::kNone;  // the highest height this toolpath has had the tool at
  // kKnown where a drilling cycle left it, no CAM move since: the way to
  // the next cycle is the post's own.
  bool byCycle = false;
  // byCycle: the last hole's R plane, clear over its top, under the tool.
  double holeRPlane = corHeight::kNone;
};

// What the CAM's next start is.
enum class corNextKind {
  kPoint,  // a point the CAM has the tool at: a rapid's point, a FROM, where the tip stood before a turn
  kCut,    // a point the CAM cuts to from where the tool stands, without saying where that is
  kCycle,  // a drilling cycle's first hole
  kHole    // a further hole of the cycle under way: the control travels to it at the cycle's level
};

struct corCamNext {
  corNextKind kind = corNextKind::kPoint;
  double start = 0.0;                // the start's height (a hole's point)
  double rPlane = corHeight::kNone;  // kCycle, kHole: the hole's R plane
  bool returnsToInitial = true;      // kCycle, kHole: G98, back to the cycle's initial level
  bool turns = false;                // the rotary axes turn for it
  bool alongTool = false;            // it lies along the tool from where the tool stands (no travel)
};

// What the way block's next way goes onto: its kind, and for a cycle how
// far along the tool its R plane lies over the hole's point, and its
// retract mode.
struct corWayTarget {
  corNextKind kind = corNextKind::kPoint;
  double rPlaneAbove = 0.0;
  bool returnsToInitial = true;
};

// The option file's heights: the clearance height and the approach
// distance over a cut's start, and half a digit of the Z word.
struct corWaySettings {
  double clearance = corHeight::kNone;
  double approach = 0.0;
  double resolution = 0.0005;
};

// The way: up to `rise` where it must rise, the rotary axes turned there
// and the tool travelled at `travel` (NaN: at the changer's height, where
// no rise is due), down at rapid to `down` where it must come down, and
// for a cut on at feed onto the start. `level` is where the way leaves the
// tool: the start of a cut or point, a cycle's initial level.
struct corWay {
  bool planned = false;
  corNextKind kind = corNextKind::kPoint;
  double rise = corHeight::kNone;
  double travel = corHeight::kNone;
  bool turns = false;
  double down = corHeight::kNone;
  bool feeds = false;
  double level = corHeight::kNone;
};
