#include "tests/programs/testing/KinematicsCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "tests/programs/testing/ExampleMachineKinematics.h"
#include "tests/programs/testing/KinematicsPath.h"

namespace qvtest {

namespace {

// The reader's allowances beyond the words' rounding, each with its reason.
// tests/programs/README.md ("The forward-kinematics reader") has the rules
// they serve in one table, by number.
//
// A turn's direction part way: a 25th of the turn, or half a degree when
// that is more. The post may share a turn out in proportion to its angle or
// blend the axes' components; the two part a little on long turns (rules 2
// and 17).
constexpr double kTurnParts = 25;
constexpr double kLeastTurnAllowance = 0.5 * kDegree;
// Within 15 degrees of the upright the machine turns C first, and a turn of
// half a turn has no one way round: neither is followed part way (rule 4).
constexpr double kNearUpright = 15 * kDegree;
constexpr double kHalfTurnNearly = 179 * kDegree;
// A block's F is the FEDRAT's when they differ by no more than this: the
// two are the same number, written and read back (rules 5 and 17).
constexpr double kSameFeed = 1e-6;
// An arc's radii at its start and end: its start, end and centre words may
// each be half a digit off, which moves each radius by up to 2√2 roundings
// (rule 19).
constexpr double kArcRadiiRoundings = 4 * 1.4142135623730951;

double DistanceToSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
  const Vector3 ab = b - a;
  const double length2 = Dot(ab, ab);
  const double t = length2 > 0 ? std::clamp(Dot(p - a, ab) / length2, 0.0, 1.0) : 0.0;
  return Length(p - (a + t * ab));
}

// How far a direction lies from the shortest turn between two others.
double AngleFromTurn(const Vector3& d, const Vector3& a, const Vector3& b) {
  const double sweep = AngleBetween(a, b);
  if (sweep < 1e-9) return AngleBetween(d, a);
  const Vector3 normal = Normalised({a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x});
  const double offPlane = std::asin(std::min(1.0, std::fabs(Dot(Normalised(d), normal))));
  const double beyond = std::max(0.0, std::max(AngleBetween(d, a), AngleBetween(d, b)) - sweep);
  return std::max(offPlane, beyond);
}

MachineAxes Between(const MachineAxes& from, const MachineAxes& to, double s) {
  auto mix = [s](double a, double b) { return a + s * (b - a); };
  return {mix(from.x, to.x), mix(from.y, to.y), mix(from.z, to.z), mix(from.a, to.a), mix(from.c, to.c)};
}

constexpr double kPi = 3.14159265358979323846;

// Where the control has the axes at `s` (0 to 1) of a block from `from`:
// linearly, or on an arc's circle in its plane, the third axis linearly.
MachineAxes Along(const MachineAxes& from, const NcPosition& to, double s) {
  MachineAxes axes = Between(from, to.axes, s);
  if (!to.arc) return axes;
  static double MachineAxes::*const kPlaneAxes[3][2] = {
      {&MachineAxes::x, &MachineAxes::y}, {&MachineAxes::z, &MachineAxes::x}, {&MachineAxes::y, &MachineAxes::z}};
  double MachineAxes::*const first = kPlaneAxes[to.plane][0];
  double MachineAxes::*const second = kPlaneAxes[to.plane][1];
  const double c1 = to.centre[0], c2 = to.centre[1];
  const double startAngle = std::atan2(from.*second - c2, from.*first - c1);
  double sweep = std::atan2(to.axes.*second - c2, to.axes.*first - c1) - startAngle;
  if (to.clockwise) {
    while (sweep >= -1e-9) sweep -= 2 * kPi;
  } else {
    while (sweep <= 1e-9) sweep += 2 * kPi;
  }
  const double startRadius = std::hypot(from.*first - c1, from.*second - c2);
  const double endRadius = std::hypot(to.axes.*first - c1, to.axes.*second - c2);
  const double radius = startRadius + s * (endRadius - startRadius);
  const double angle = startAngle + s * sweep;
  axes.*first = c1 + radius * std::cos(angle);
  axes.*second = c2 + radius * std::sin(angle);
  return axes;
}

class PathFollower {
 public:
  PathFollower(std::vector<PathPoint> path, const KinematicsSettings& settings)
      : path_(std::move(path)),
        settings_(settings),
        linearRounding_(0.5 * std::pow(10.0, -settings.linearDecimals)),
        angularRounding_(0.5 * std::pow(10.0, -settings.angularDecimals) * kDegree) {}

  std::string Follow(const std::vector<NcPosition>& positions) {
    StartAtInitialPosition();
    for (std::size_t i = 0; i < positions.size(); ++i) {
      const NcPosition& position = positions[i];
      TakeFromPoints();
      if (position.afterToolChange) {
        // After a tool change the machine comes onto a FROM point from the
        // changer: the block that goes there counts only where it ends.
        wayToFrom_ = wayToFrom_ || wayOntoFrom_;
        wayOntoFrom_ = wayOntoRapid_ = wayInPlace_ = false;
      }
      if (position.positioning) {
        // The way from the tool changer is no part of the toolpath: the
        // block after it counts only where it ends.
        machine_ = position.axes;
        lastBlock_ = position.block;
        positioned_ = true;
        continue;
      }
      if (positioned_ && i + 1 < positions.size() && IsChangerDrop(position, positions[i + 1])) {
        // The rapid down from the changer over the first cut's point: no
        // part of the toolpath either, but never below where that cut ends.
        if (position.axes.z < positions[i + 1].axes.z - linearRounding_ - 1e-9)
          return "block " + position.block + ": the rapid from the tool changer comes down to Z" +
                 NumberText(position.axes.z) + ", below Z" + NumberText(positions[i + 1].axes.z) +
                 " where the cut after it (block " + positions[i + 1].block + ") ends";
        machine_ = position.axes;
        lastBlock_ = position.block;
        continue;
      }
      const std::string fault = Take(position);
      if (!fault.empty()) return "block " + position.block + ": " + fault;
      machine_ = position.axes;
      lastBlock_ = position.block;
    }
    TakeFromPoints();
    if (next_ >= path_.size()) return {};
    std::string fault = "no block reaches CLDATA " + Describe(path_[next_]);
    if (!nearestBlock_.empty())
      fault += ": the nearest, block " + nearestBlock_ + ", stands " + NumberText(nearestDistance_) + " mm from it";
    return fault;
  }

 private:
  // Without a FROM point first the machine stands where the control starts
  // it, every slide and rotary axis at zero, with the tool tip at the head's
  // gauge point (the first tool's length comes in with its length offset):
  // the way from there to the first point is a move of the program like any
  // other.
  void StartAtInitialPosition() {
    if (path_.empty() || path_.front().from) return;
    const double toolLength = path_.front().toolLength;
    const Vector3 tip = MachineToolTip({}, 0.0);
    const MachineAxes initial{tip.x, tip.y, tip.z, 0.0, 0.0};
    PathPoint start;
    start.pose = PartToolPose(initial, toolLength);
    start.from = true;
    start.tool = path_.front().tool;
    start.toolLength = toolLength;
    at_ = start;
    anchor_ = start.pose;
    machine_ = initial;
    lastBlock_ = "the machine's initial position";
  }

  // A FROM point where the program starts needs no block: the machine
  // stands there. Onto a later one the machine is positioned from where it
  // stands (TakeOnWayOntoFrom).
  void TakeFromPoints() {
    const std::optional<ToolPose> lastOnPath = anchor_;
    bool taken = false;
    while (next_ < path_.size() && path_[next_].from) {
      at_ = path_[next_++];
      anchor_ = at_->pose;
      retracted_ = false;
      taken = true;
    }
    if (!taken) return;
    if (!machine_) {
      wayToFrom_ = true;
      return;
    }
    const ToolPose standing = PoseOf(*machine_);
    wayOntoFrom_ = !Reaches(standing, *at_, TipRounding(*machine_, standing));
    wayToFrom_ = wayOntoRapid_ = wayInPlace_ = false;
    StartWay(lastOnPath);
  }

  // After the positioning from the changer: a rapid that moves Z alone and
  // ends at no point of the toolpath, followed by a cut that goes on along Z
  // alone (the spindle is along machine Z however the table stands).
  bool IsChangerDrop(const NcPosition& drop, const NcPosition& cut) const {
    if (!drop.rapid || cut.rapid || cut.arc || !machine_) return false;
    const double linear = linearRounding_ + 1e-9, angular = angularRounding_ / kDegree + 1e-9;
    auto alongZ = [&](const MachineAxes& from, const MachineAxes& to) {
      return std::fabs(to.x - from.x) <= linear && std::fabs(to.y - from.y) <= linear &&
             std::fabs(to.a - from.a) <= angular && std::fabs(to.c - from.c) <= angular;
    };
    if (!alongZ(*machine_, drop.axes) || !alongZ(drop.axes, cut.axes)) return false;
    const ToolPose pose = PoseOf(drop.axes);
    const double rounding = TipRounding(drop.axes, pose);
    if (next_ < path_.size() && Reaches(pose, path_[next_], rounding)) return false;
    return !(wayToFrom_ && at_ && Reaches(pose, *at_, rounding));
  }

  double ToolLength() const { return next_ < path_.size() ? path_[next_].toolLength : at_ ? at_->toolLength : 0.0; }
  ToolPose PoseOf(const MachineAxes& axes) const { return PartToolPose(axes, ToolLength()); }

  // The tip's uncertainty from the words' rounding: the linear words and the
  // rotary words, whose rounding moves the tip by its distance from the axis.
  double TipRounding(const MachineAxes& axes, const ToolPose& pose) const {
    const Vector3 machineTip = MachineToolTip(SlidesForToolTipWords(axes, ToolLength()), ToolLength());
    return linearRounding_ * std::sqrt(3.0) +
           angularRounding_ * (DistanceFromAAxis(machineTip) + DistanceFromCAxis(pose.tip)) + 1e-9;
  }
  double DirectionRounding() const { return 2 * angularRounding_ + 1e-9; }

  // Whether the tip stands on the anchor's axis, at or above it.
  bool OverAnchor(const ToolPose& pose, double tipRounding) const {
    const Vector3 d = pose.tip - anchor_->tip;
    const double along = Dot(d, anchor_->direction);
    return along >= -tipRounding && Length(d - along * anchor_->direction) <= tipRounding;
  }

  bool Reaches(const ToolPose& pose, const PathPoint& point, double tipRounding) const {
    return Length(pose.tip - point.pose.tip) <= tipRounding &&
           AngleBetween(pose.direction, point.pose.direction) <= DirectionRounding();
  }

  std::string Take(const NcPosition& position) {
    // An F word on a G0 block becomes the control's feed for the cuts after it.
    if (position.rapid && position.feedWritten) return "a rapid (G0) with an F word";
    const ToolPose pose = PoseOf(position.axes);
    const double rounding = TipRounding(position.axes, pose);
    if (wayOntoFrom_ || wayOntoRapid_ || wayInPlace_) return TakeOnWay(position, pose, rounding);
    if (position.arc && (next_ >= path_.size() || !path_[next_].arc))
      return "an arc (G2, G3) where the CLDATA has no circle" +
             (next_ < path_.size() ? ", on the way to CLDATA " + Describe(path_[next_]) : std::string());
    if (position.arc && machine_) {
      const std::string fault = CheckArcRadii(*machine_, position);
      if (!fault.empty()) return fault;
    }
    // After a tool change the block that ends on the FROM point, where the
    // CAM starts the tool, counts only there, also before an arc.
    if (wayToFrom_ && at_ && Reaches(pose, *at_, rounding)) {
      wayToFrom_ = positioned_ = false;
      return {};
    }
    if (next_ < path_.size() && path_[next_].arc && at_ && machine_ && !position.rapid) {
      // Along the circle the tool may retract on its axis, turn the rotary
      // axes clear of the part (C round a whole turn at its limit) and come
      // back down where it left, as between two points. An arc block goes
      // round, whatever its end: a whole helical turn that rises ends up
      // the tool's axis from its start, and is no retract.
      if (anchor_ && !position.arc && (retracted_ || LeavesCircle(path_[next_], pose, rounding)) &&
          OnToolAxis(pose, rounding))
        return TakeAlongToolAxis(position, pose, rounding);
      return TakeOnArc(position, pose, rounding);
    }
    // A cut after the tool rose along its axis (a drilling cycle's return)
    // runs from where the rise left it.
    if (retracted_ && at_ && at_->holeBottom && machine_ && !position.rapid && next_ < path_.size() &&
        !path_[next_].arc) {
      PathPoint risen = *at_;
      risen.pose = PoseOf(*machine_);
      at_ = risen;
      anchor_ = risen.pose;
      retracted_ = false;
    }
    // How the machine gets to a FROM point the CLDATA does not say.
    const bool toFrom = std::exchange(wayToFrom_, false);
    const bool fromChanger = std::exchange(positioned_, false);
    if (toFrom && Reaches(pose, *at_, rounding)) return {};
    const bool reachesNext = next_ < path_.size() && !path_[next_].arc && Reaches(pose, path_[next_], rounding);
    // A block onto the point the tool already stands on, within the words'
    // rounding (a drilling cycle's return left it there, and the CLDATA's
    // own rapid to that point rounds a digit apart), moves nothing: the
    // toolpath goes on from that point.
    if (!reachesNext && !toFrom && !fromChanger && StandsOnLastPoint(position)) return {};
    if (retracted_ && !reachesNext && OnToolAxis(pose, rounding)) return TakeAlongToolAxis(position, pose, rounding);
    if (reachesNext) {
      const std::string fault = CheckCut(position, toFrom || fromChanger);
      if (!fault.empty()) return fault;
      at_ = path_[next_++];
      anchor_ = at_->pose;
      retracted_ = false;
      nearestBlock_.clear();
      // A point the CLDATA repeats is reached with it.
      while (next_ < path_.size() && RepeatedHere(path_[next_], pose, rounding)) at_ = path_[next_++];
      return {};
    }
    if (at_ && next_ < path_.size() && OnSegment(pose, rounding)) {
      std::string fault = CheckCut(position, toFrom || fromChanger);
      if (fault.empty()) fault = CheckTurnAlongSegment(pose, rounding);
      if (!fault.empty()) return fault;
      anchor_ = pose;
      retracted_ = false;
      const double toPoint = Length(pose.tip - path_[next_].pose.tip);
      if (nearestBlock_.empty() || toPoint < nearestDistance_) {
        nearestBlock_ = position.block;
        nearestDistance_ = toPoint;
      }
      return {};
    }
    if (anchor_ && OnToolAxis(pose, rounding)) return TakeAlongToolAxis(position, pose, rounding);
    // A rapid move of the CLDATA may be made as a positioning, as the way
    // onto a FROM point is; so may a turn of the tool onto a new axis (3+2)
    // that comes back down to where the tip stood.
    if (position.rapid && machine_ && anchor_) {
      StartWay(anchor_);
      wayOntoRapid_ = next_ < path_.size() && path_[next_].rapid;
      wayInPlace_ = true;
      const std::string fault = TakeOnWay(position, pose, rounding);
      if (fault.empty()) return {};
      wayOntoRapid_ = wayInPlace_ = false;
      // A slanting block is no positioning: said as a block off the toolpath.
      if (fault.rfind("Z moves together", 0) != 0) return fault;
    }
    return Off(pose, rounding);
  }

  // `lastOnPath`: the last pose on the toolpath before the way.
  void StartWay(const std::optional<ToolPose>& lastOnPath) {
    wayStart_ = *machine_;
    wayLastOnPath_ = lastOnPath;
    wayBegun_ = false;
    wayCameDown_ = false;
    wayLowestMove_.reset();
    // Where the way begins with the tip at the part, X, Y, A and C move
    // only once Z has risen.
    const ToolPose standing = PoseOf(*machine_);
    // (A point the CLDATA reaches at rapid, or a FROM the tool stands at,
    // where the CAM starts it, is clear of the part.)
    wayFromPart_ = lastOnPath && !(at_ && (at_->rapid || (at_->from && !wayOntoFrom_))) &&
                   Length(standing.tip - lastOnPath->tip) <= TipRounding(*machine_, standing);
  }

  // The way onto a later FROM point is no cut the CAM asked for: the machine
  // is positioned there at rapid, with the rotary axes turned clear of the
  // part. Z moves alone: up first, then X, Y, A and C at the way's top (no
  // lower than where the way began or than the FROM point), then Z down onto
  // the FROM point. A rapid move the control does not make in one block is
  // positioned the same way.
  std::string TakeOnWay(const NcPosition& position, const ToolPose& pose, double rounding) {
    const bool toPoint = wayOntoFrom_ || wayOntoRapid_;
    const PathPoint& target = wayOntoFrom_ ? *at_ : toPoint ? path_[next_] : *at_;
    const std::string onto = " on the way onto CLDATA " + Describe(target) + " from block " + lastBlock_;
    // The last blocks of a cut may each stand on its end within the words'
    // rounding (the rotary axes ending a turn near the vertical, where they
    // hardly move the tool), and a rapid onto the point the tool stands on
    // may round a digit apart (a cycle's return left it there): the way
    // begins after them.
    if (!wayBegun_ && wayLastOnPath_) {
      const bool endsTheCut = !position.rapid && Length(pose.tip - wayLastOnPath_->tip) <= rounding &&
                              AngleBetween(pose.direction, wayLastOnPath_->direction) <= DirectionRounding();
      if (endsTheCut || StandsOn(*wayLastOnPath_, position)) {
        wayStart_ = position.axes;
        return {};
      }
    }
    wayBegun_ = true;
    // After a drilling cycle the way onto a circle's start comes over it
    // and cuts onto it along the tool (Z alone).
    const auto alongZ = [&](const MachineAxes& from, const MachineAxes& to) {
      const double linear = linearRounding_ + 1e-9, angular = angularRounding_ / kDegree + 1e-9;
      return std::fabs(to.x - from.x) <= linear && std::fabs(to.y - from.y) <= linear &&
             std::fabs(to.a - from.a) <= angular && std::fabs(to.c - from.c) <= angular;
    };
    if (!position.rapid && at_ && at_->holeBottom && next_ < path_.size() && path_[next_].arc &&
        alongZ(*machine_, position.axes) && Length(pose.tip - path_[next_].camStart) <= rounding) {
      anchor_ = pose;
      at_->pose = pose;
      retracted_ = false;
      wayOntoFrom_ = wayOntoRapid_ = wayInPlace_ = false;
      return {};
    }
    if (!position.rapid)
      return "a cutting block (F" + NumberText(position.feed) + ")" + onto +
             ", where the machine is positioned at rapid";
    const MachineAxes& from = *machine_;
    const MachineAxes& to = position.axes;
    const double linear = linearRounding_ + 1e-9, angular = angularRounding_ / kDegree + 1e-9;
    const bool movesZ = std::fabs(to.z - from.z) > linear;
    const bool movesOthers = std::fabs(to.x - from.x) > linear || std::fabs(to.y - from.y) > linear ||
                             std::fabs(to.a - from.a) > angular || std::fabs(to.c - from.c) > angular;
    if (movesZ && movesOthers) return "Z moves together with X, Y, A or C" + onto;
    if (movesOthers) {
      if (wayCameDown_) return "X, Y, A or C move after Z came down" + onto;
      if (wayFromPart_ && from.z <= wayStart_.z + linear)
        return "X, Y, A or C move with the tool at the part, before Z rose" + onto;
      if (from.z < wayStart_.z - linear)
        return "X, Y, A or C move at Z" + NumberText(from.z) + ", below Z" + NumberText(wayStart_.z) +
               " where the way began" + onto;
      wayLowestMove_ = std::min(wayLowestMove_.value_or(from.z), from.z);
    } else if (movesZ && to.z < from.z - 2 * linearRounding_ - 1e-9) {
      // Two words rounded apart (a binary input's single-precision height
      // against the height the cycle returned to) are no descent.
      wayCameDown_ = true;
    } else if (movesZ && wayLowestMove_) {
      // Down on the point with the tool along another axis (a workplane read
      // after the FROM point): a way of its own turns it, from there.
      const ToolPose standing = PoseOf(from);
      if (!(toPoint && wayCameDown_ && Length(standing.tip - target.pose.tip) <= TipRounding(from, standing)))
        return "Z rises again after X, Y, A or C moved" + onto;
      StartWay(std::nullopt);
    }
    // Turned in place: back down where the tip stood, along another axis;
    // after a drilling cycle where its return left it, over the hole.
    if (wayInPlace_ && wayLowestMove_ && !(toPoint && Reaches(pose, target, rounding)) &&
        (Length(pose.tip - anchor_->tip) <= rounding || (at_ && at_->holeBottom && OverAnchor(pose, rounding)))) {
      if (*wayLowestMove_ < to.z - linear)
        return "X, Y, A or C move at Z" + NumberText(*wayLowestMove_) + ", below the end point's Z" + NumberText(to.z) +
               " on the way back onto the tool tip's place " + VectorText(anchor_->tip) + " from block " + lastBlock_;
      anchor_ = ToolPose{at_ && at_->holeBottom ? pose.tip : anchor_->tip, pose.direction};
      if (at_) at_->pose = ToolPose{at_->holeBottom ? pose.tip : at_->pose.tip, pose.direction};
      retracted_ = false;
      wayOntoFrom_ = wayOntoRapid_ = wayInPlace_ = false;
      return {};
    }
    // A FROM point reached along another tool axis (a workplane read after
    // it) may be left by a way of its own onto the rapid point after it.
    const bool ontoRapidAfterFrom =
        wayOntoFrom_ && next_ < path_.size() && path_[next_].rapid && Reaches(pose, path_[next_], rounding);
    if (ontoRapidAfterFrom) wayOntoRapid_ = true;
    if (!ontoRapidAfterFrom && (!toPoint || !Reaches(pose, target, rounding))) return {};
    if (wayLowestMove_ && *wayLowestMove_ < to.z - linear)
      return "X, Y, A or C move at Z" + NumberText(*wayLowestMove_) + ", below the end point's Z" + NumberText(to.z) +
             onto;
    if (wayOntoRapid_) {
      at_ = path_[next_++];
      anchor_ = at_->pose;
      retracted_ = false;
      nearestBlock_.clear();
    }
    wayOntoFrom_ = wayOntoRapid_ = wayInPlace_ = false;
    return {};
  }

  // A block on the way along a CLDATA circle (an arc, or a chord): sampled
  // as the control moves the axes, the tip stays within the tolerance of
  // the circle (of the helix, rising in proportion to the turn), goes round
  // it one way, and the tool keeps the circle's direction. The block that
  // has gone all the way round must end on the circle's end.
  std::string TakeOnArc(const NcPosition& position, const ToolPose& pose, double rounding) {
    const PathPoint& to = path_[next_];
    if (to.feed > 0 && std::fabs(position.feed - to.feed) > kSameFeed)
      return "a cut at F" + NumberText(position.feed) + " where CLDATA " + Describe(to) + " asks for F" +
             NumberText(to.feed);
    if (arcOf_ != next_) {
      arcOf_ = next_;
      arcTurned_ = 0;
      arcStart_ = at_->pose.tip;
    }
    const Vector3 s = arcStart_ - to.centre;
    const Vector3 u = Normalised(s - Dot(s, to.axis) * to.axis);
    const Vector3 v = Cross(to.axis, u);
    // The helix rises from the CAM's start: an arc from another height
    // (where a drilling cycle left the tool) leaves it.
    const double toolStart = Dot(s, to.axis), camStart = Dot(to.camStart - to.centre, to.axis);
    const double startHeight = std::fabs(toolStart - camStart) <= rounding ? toolStart : camStart,
                 endHeight = Dot(to.pose.tip - to.centre, to.axis);
    auto angleOf = [&](const Vector3& tip) {
      const Vector3 d = tip - to.centre;
      return std::atan2(Dot(d, v), Dot(d, u));
    };
    const std::string arc = "the CLDATA circle about " + VectorText(to.centre) + " of radius " + NumberText(to.radius) +
                            " ending at " + Describe(to);
    // Where the tool turns along the circle, it is looked at where each
    // block ends: the control turns the rotary axes linearly between.
    const bool turning = std::any_of(to.toolsAlong.begin(), to.toolsAlong.end(), [&](const PathPoint::ToolAlong& tool) {
      return AngleBetween(tool.direction, to.pose.direction) > DirectionRounding();
    });
    double lastRaw = angleOf(PoseOf(*machine_).tip);
    double turned = arcTurned_;
    const int samples = 48;
    for (int i = 1; i <= samples; ++i) {
      const MachineAxes axes = Along(*machine_, position, static_cast<double>(i) / samples);
      const ToolPose sample = PoseOf(axes);
      const double tolerance = settings_.linearTolerance + TipRounding(axes, sample);
      const double raw = angleOf(sample.tip);
      turned += std::remainder(raw - lastRaw, 2 * kPi);
      lastRaw = raw;
      const Vector3 d = sample.tip - to.centre;
      const double height = Dot(d, to.axis);
      const double radial = Length(d - height * to.axis);
      const double expectedHeight = startHeight + (endHeight - startHeight) * std::clamp(turned / to.sweep, 0.0, 1.0);
      const std::string where = "on the way from block " + lastBlock_ + " the tool tip " + VectorText(sample.tip);
      if (std::fabs(radial - to.radius) > tolerance || std::fabs(height - expectedHeight) > tolerance)
        return where + " leaves " + arc + " by " +
               NumberText(std::max(std::fabs(radial - to.radius), std::fabs(height - expectedHeight))) +
               " mm (tolerance " + NumberText(tolerance) + ")";
      if (turned < -tolerance / to.radius || turned > to.sweep + tolerance / to.radius)
        return where + " goes round " + arc + " the wrong way or past its end (" + NumberText(turned / kDegree) +
               " of " + NumberText(to.sweep / kDegree) + " degrees)";
      if (!turning && AngleBetween(sample.direction, to.pose.direction) > DirectionRounding())
        return where + " has the direction " + VectorText(sample.direction) + " on " + arc + " cut along " +
               VectorText(to.pose.direction);
    }
    if (turning) {
      const std::string fault = CheckTurnAlongArc(to, pose, turned, rounding);
      if (!fault.empty()) return "the tool tip " + VectorText(pose.tip) + " on " + arc + fault;
    }
    arcTurned_ = turned;
    anchor_ = pose;
    retracted_ = false;
    if (turned < to.sweep - (settings_.linearTolerance + rounding) / to.radius) return {};
    if (!Reaches(pose, to, rounding))
      return "the tool tip " + VectorText(pose.tip) + " has gone round " + arc + " and stands " +
             NumberText(Length(pose.tip - to.pose.tip)) + " mm from its end";
    at_ = path_[next_++];
    anchor_ = at_->pose;
    nearestBlock_.clear();
    arcOf_ = static_cast<std::size_t>(-1);
    // A point the CLDATA repeats is reached with it.
    while (next_ < path_.size() && RepeatedHere(path_[next_], pose, rounding)) at_ = path_[next_++];
    return {};
  }

  // A point the tool already stands on: one the CLDATA repeats, or the end
  // of a flat arc that goes a hair round (under two digits of the output
  // along its circle), too short for an arc block: a line to it moves
  // nothing at the output's resolution.
  bool RepeatedHere(const PathPoint& point, const ToolPose& pose, double rounding) const {
    if (point.from || !Reaches(pose, point, rounding)) return false;
    if (!point.arc) return true;
    return point.sweep * point.radius < 4 * rounding && point.sweep < 3.14159265358979323846;
  }

  // Whether a block leaves the circle's motion: its tip off the circle's
  // cylinder, or moved without going round (a circle whose plane holds the
  // tool axis has chords along it).
  bool LeavesCircle(const PathPoint& to, const ToolPose& pose, double rounding) const {
    const double tolerance = settings_.linearTolerance + rounding;
    auto across = [&](const Vector3& tip) {
      const Vector3 d = tip - to.centre;
      return d - Dot(d, to.axis) * to.axis;
    };
    const Vector3 now = across(pose.tip), before = across(anchor_->tip);
    if (std::fabs(Length(now) - to.radius) > tolerance) return true;
    const double round = std::atan2(Dot(Cross(before, now), to.axis), Dot(before, now));
    return std::fabs(round) * to.radius <= tolerance && Length(pose.tip - anchor_->tip) > tolerance;
  }

  // A block ending `turned` round a circle along which the CAM turns the
  // tool: between the two of the CAM's points it stands between, the tool
  // has turned from the one's axis to the other's as far as the tip has
  // gone round (CheckTurn), within how far the words' rounding moves the
  // tip round.
  std::string CheckTurnAlongArc(const PathPoint& to, const ToolPose& pose, double turned, double rounding) const {
    const double slack = rounding / to.radius;
    const double at = std::clamp(turned, 0.0, to.sweep);
    std::string fault;
    for (std::size_t k = 0; k + 1 < to.toolsAlong.size(); ++k) {
      const PathPoint::ToolAlong& from = to.toolsAlong[k];
      const PathPoint::ToolAlong& next = to.toolsAlong[k + 1];
      if (at + slack < from.angle || at - slack > next.angle) continue;
      const double span = next.angle - from.angle;
      const double t = std::clamp((at - from.angle) / span, 0.0, 1.0);
      const Turn turn = CheckTurn(pose.direction, from.direction, next.direction, t, slack / span, true);
      if (turn.follows) return {};
      if (fault.empty() || (at >= from.angle && at <= next.angle))
        fault = ", " + NumberText(at / kDegree) + " degrees round, has the direction " + VectorText(pose.direction) +
                ", turned " + turn.Text() + " from " + VectorText(from.direction) + " (at " +
                NumberText(from.angle / kDegree) + " degrees round) to " + VectorText(next.direction) + " (at " +
                NumberText(next.angle / kDegree) + "), where the tip asks for " + turn.Asked();
    }
    return fault;
  }

  // An arc block's radii at its start and at its end agree as far as the
  // rounding of its words lets them (the start's, the end's and the
  // centre's, each half a digit): a control refuses an arc whose radii
  // differ by more than its tolerance, or cuts a spiral, and no control's
  // tolerance is finer than its words.
  std::string CheckArcRadii(const MachineAxes& from, const NcPosition& arc) const {
    static double MachineAxes::*const kPlaneAxes[3][2] = {
        {&MachineAxes::x, &MachineAxes::y}, {&MachineAxes::z, &MachineAxes::x}, {&MachineAxes::y, &MachineAxes::z}};
    double MachineAxes::*const first = kPlaneAxes[arc.plane][0];
    double MachineAxes::*const second = kPlaneAxes[arc.plane][1];
    const double startRadius = std::hypot(from.*first - arc.centre[0], from.*second - arc.centre[1]);
    const double endRadius = std::hypot(arc.axes.*first - arc.centre[0], arc.axes.*second - arc.centre[1]);
    const double limit = kArcRadiiRoundings * linearRounding_ + 1e-9;
    if (std::fabs(startRadius - endRadius) <= limit) return {};
    return "an arc whose radius at its start, " + NumberText(startRadius) + ", and at its end, " +
           NumberText(endRadius) + ", differ by " + NumberText(std::fabs(startRadius - endRadius)) +
           " mm (a control refuses it or cuts a spiral; the words' rounding allows " + NumberText(limit) + ")";
  }

  // Where the block before left the tool on the last point reached, and
  // this one moves no axis by more than a digit of its word: the tool stays.
  bool StandsOnLastPoint(const NcPosition& position) const {
    return at_ && !retracted_ && StandsOn(at_->pose, position);
  }

  // Where the block before left the tool at `pose`, and this one moves no
  // axis by more than a digit of its word.
  bool StandsOn(const ToolPose& pose, const NcPosition& position) const {
    if (!machine_) return false;
    const MachineAxes& from = *machine_;
    const MachineAxes& to = position.axes;
    const double linear = 2 * linearRounding_ + 1e-9, angular = 2 * angularRounding_ / kDegree + 1e-9;
    if (std::fabs(to.x - from.x) > linear || std::fabs(to.y - from.y) > linear || std::fabs(to.z - from.z) > linear ||
        std::fabs(to.a - from.a) > angular || std::fabs(to.c - from.c) > angular)
      return false;
    const ToolPose standing = PoseOf(from);
    return Length(standing.tip - pose.tip) <= TipRounding(from, standing) &&
           AngleBetween(standing.direction, pose.direction) <= DirectionRounding();
  }

  bool OnSegment(const ToolPose& pose, double rounding) const {
    const PathPoint& to = path_[next_];
    return DistanceToSegment(pose.tip, at_->pose.tip, to.pose.tip) <= settings_.linearTolerance + rounding &&
           AngleFromTurn(pose.direction, at_->pose.direction, to.pose.direction) <= DirectionRounding();
  }

  // A block within a segment has turned the tool as far along the turn
  // between the two points' axes as the tip has gone along the segment
  // (CheckTurn). A block whose tip has not left the segment's start is a
  // turn at that point (taken as any other), and a rapid is no cut.
  std::string CheckTurnAlongSegment(const ToolPose& pose, double rounding) const {
    const PathPoint& to = path_[next_];
    const Vector3 segment = to.pose.tip - at_->pose.tip;
    const double length = Length(segment);
    if (to.rapid || length <= rounding) return {};
    const double t = std::clamp(Dot(pose.tip - at_->pose.tip, segment) / (length * length), 0.0, 1.0);
    const double slack = rounding / length;
    if (t <= slack) return {};
    const Turn turn = CheckTurn(pose.direction, at_->pose.direction, to.pose.direction, t, slack);
    if (turn.follows) return {};
    return "the tool has turned " + turn.Text() + " from " + Describe(*at_) + " to " + Describe(to) +
           " where its tip, at " + NumberText(t) + " of the way, asks for " + turn.Asked();
  }

  // How far a direction has turned along the turn between two tool axes,
  // against how far the tip's share of the way asks (degrees).
  struct Turn {
    bool follows = true;
    double turned = 0, sweep = 0, offPlane = 0, least = 0, most = 0;
    std::string Text() const {
      if (sweep == 0) return NumberText(turned) + " degrees off a tool axis that the CAM keeps";
      return NumberText(turned) + (offPlane > 0 ? " (and " + NumberText(offPlane) + " off its plane)" : std::string()) +
             " of the " + NumberText(sweep) + " degrees";
    }
    std::string Asked() const { return NumberText(std::max(0.0, least)) + " to " + NumberText(most); }
  };

  // Whether `d`, at share `t` (within `slack` either side) of the way from
  // a tool axis `a` to `b`, has turned as far along the turn between them:
  // the turn in proportion, or the axes' components blended in proportion
  // (which lags behind it on a large turn), within a 25th of the turn or
  // half a degree (the linearisation blends each step from the one before,
  // and the way out of the vertical turns a little ahead), and off the
  // turn's plane no more than the words' rounding, or where `offPlaneToo`,
  // than that allowance (along a circle the CAM's points turn the tool on
  // a curve, and the post holds an axis across a point that turned it less
  // than its parallel tolerance, a little off the plane of the next turn).
  // A turn near the upright is the machine's own (C first), as is one of
  // half a turn.
  Turn CheckTurn(const Vector3& d, const Vector3& a, const Vector3& b, double t, double slack,
                 bool offPlaneToo = false) const {
    Turn turn;
    const double sweep = AngleBetween(a, b);
    const double allowance = std::max(kLeastTurnAllowance, sweep / kTurnParts) + DirectionRounding();
    if (sweep < 1e-9) {
      turn.turned = AngleBetween(d, a) / kDegree;
      turn.most = allowance / kDegree;
      turn.follows = turn.turned <= turn.most;
      return turn;
    }
    if (sweep > kHalfTurnNearly) return turn;
    const Vector3 normal = Normalised(Cross(a, b));
    if (PassesNearTheCAxis(a, b, normal, sweep)) return turn;
    auto blended = [&](double u) { return std::atan2(u * std::sin(sweep), (1 - u) + u * std::cos(sweep)); };
    const double early = std::max(0.0, t - slack), late = std::min(1.0, t + slack);
    const double least = std::min(blended(early), early * sweep) - allowance;
    const double most = std::max(blended(late), late * sweep) + allowance;
    const Vector3 inPlane = d - Dot(d, normal) * normal;
    const double turned = std::atan2(Dot(Cross(a, inPlane), normal), Dot(a, inPlane));
    const double offPlane = std::asin(std::min(1.0, std::fabs(Dot(Normalised(d), normal))));
    turn.turned = turned / kDegree;
    turn.sweep = sweep / kDegree;
    turn.least = least / kDegree;
    turn.most = most / kDegree;
    const double offPlaneLimit = offPlaneToo ? allowance : DirectionRounding();
    if (offPlane > offPlaneLimit) turn.offPlane = offPlane / kDegree;
    turn.follows = turned >= least && turned <= most && offPlane <= offPlaneLimit;
    return turn;
  }

  // Whether the turn from `a` to `b` passes within 15 degrees of the part's
  // z axis, along which the tool stands upright on the table's C axis: there
  // the machine makes the turn its own way (C first), not in proportion.
  static bool PassesNearTheCAxis(const Vector3& a, const Vector3& b, const Vector3& normal, double sweep) {
    const Vector3 up{0, 0, 1};
    double nearest = std::min(AngleBetween(up, a), AngleBetween(up, b));
    const Vector3 upInPlane = up - Dot(up, normal) * normal;
    if (Length(upInPlane) > 1e-9) {
      const double along = std::atan2(Dot(Cross(a, upInPlane), normal), Dot(a, upInPlane));
      if (along > 0 && along < sweep) nearest = std::min(nearest, AngleBetween(up, upInPlane));
    }
    return nearest < kNearUpright;
  }

  // Where the tool stands on the axis through the last point it reached on
  // the toolpath (retract, plunge, a turn of the rotary axes in place).
  bool OnToolAxis(const ToolPose& pose, double rounding) const {
    const Vector3 along = pose.tip - anchor_->tip;
    const double height = Dot(along, anchor_->direction);
    return height >= -rounding && Length(along - height * anchor_->direction) <= rounding &&
           AngleBetween(pose.direction, anchor_->direction) <= DirectionRounding();
  }

  // A cutting move to a point or within a segment: a feed block, whose tip
  // stays within the tolerance of the segment as the axes move. After a
  // FROM point the way from the block before is the way to the FROM point,
  // which the CLDATA does not give: only where the block ends counts.
  std::string CheckCut(const NcPosition& position, bool afterFrom) const {
    const PathPoint& to = path_[next_];
    if (to.rapid) return {};
    if (position.rapid) return "a rapid (G0) where CLDATA " + Describe(to) + " cuts";
    // Every cutting block moves at the feed the CLDATA programmed.
    if (to.feed > 0 && std::fabs(position.feed - to.feed) > kSameFeed)
      return "a cut at F" + NumberText(position.feed) + " where CLDATA " + Describe(to) + " asks for F" +
             NumberText(to.feed);
    // A cut turns the rotary axes only where the CAM turns the tool: along
    // a segment that keeps its tool axis, A and C stand (a table turned
    // along a cut the CAM did not turn in sweeps the part under the tool).
    if (machine_ && at_ && AngleBetween(at_->pose.direction, to.pose.direction) <= DirectionRounding()) {
      const double angular = angularRounding_ / kDegree + 1e-9;
      if (std::fabs(position.axes.a - machine_->a) > angular || std::fabs(position.axes.c - machine_->c) > angular)
        return "a cut that turns A from " + NumberText(machine_->a) + " to " + NumberText(position.axes.a) +
               " and C from " + NumberText(machine_->c) + " to " + NumberText(position.axes.c) + ", where CLDATA " +
               Describe(to) + " keeps the tool axis";
    }
    // The machine's way to the first block of a program is not written.
    if (!machine_ || !at_ || afterFrom) return {};
    const MachineAxes& from = *machine_;
    const double turn = std::max(std::fabs(position.axes.a - from.a), std::fabs(position.axes.c - from.c));
    const int samples = std::min(2000, 16 + static_cast<int>(std::ceil(turn / 0.25)));
    double worst = 0, worstTolerance = 0;
    Vector3 worstTip;
    for (int i = 1; i < samples; ++i) {
      const MachineAxes axes = Between(from, position.axes, static_cast<double>(i) / samples);
      const ToolPose pose = PoseOf(axes);
      const double tolerance = settings_.linearTolerance + TipRounding(axes, pose);
      const double distance = DistanceToSegment(pose.tip, at_->pose.tip, to.pose.tip);
      if (distance - tolerance > worst - worstTolerance) {
        worst = distance;
        worstTolerance = tolerance;
        worstTip = pose.tip;
      }
    }
    if (worst <= worstTolerance) return {};
    return "on the way from block " + lastBlock_ + " the tool tip leaves the CLDATA segment from " + Describe(*at_) +
           " to " + Describe(to) + " by " + NumberText(worst) + " mm, at " + VectorText(worstTip) + " (tolerance " +
           NumberText(worstTolerance) + ")";
  }

  // A retract, a plunge or a turn in place: once retracted, the tool moves
  // along its axis until it is back at the toolpath.
  std::string TakeAlongToolAxis(const NcPosition& position, const ToolPose& pose, double rounding) {
    retracted_ = Dot(pose.tip - anchor_->tip, anchor_->direction) > rounding;
    return CheckTurnAtThePart(position);
  }

  // Turning the rotary axes with the tip at the part sweeps it through the
  // part unless the tip stays where it is; turns clear of it are not looked at.
  std::string CheckTurnAtThePart(const NcPosition& position) const {
    if (!machine_ || (machine_->a == position.axes.a && machine_->c == position.axes.c)) return {};
    const ToolPose start = PoseOf(*machine_);
    if (Dot(start.tip - anchor_->tip, anchor_->direction) > settings_.linearTolerance) return {};
    for (int i = 1; i < 64; ++i) {
      const MachineAxes axes = Between(*machine_, position.axes, i / 64.0);
      const ToolPose pose = PoseOf(axes);
      const double distance = Length(pose.tip - anchor_->tip);
      if (distance > settings_.linearTolerance + TipRounding(axes, pose))
        return "the rotary axes turn with the tool at the part: the tip moves " + NumberText(distance) + " mm from " +
               VectorText(anchor_->tip) + " on the way from block " + lastBlock_;
    }
    return {};
  }

  std::string Off(const ToolPose& pose, double rounding) const {
    const std::string where = "the tool tip " + VectorText(pose.tip) + ", direction " + VectorText(pose.direction);
    std::string tool;
    if (next_ < path_.size() && path_[next_].tool != 0)
      tool = " (tool " + std::to_string(path_[next_].tool) + ", length " + NumberText(path_[next_].toolLength) + ")";
    if (next_ >= path_.size())
      return where + ", is a move after the last CLDATA point" + (at_ ? ", " + Describe(*at_) : std::string());
    const PathPoint& to = path_[next_];
    const double toPoint = Length(pose.tip - to.pose.tip);
    const double angle = AngleBetween(pose.direction, to.pose.direction) / kDegree;
    if (!at_ || toPoint <= rounding)
      return where + ", stands " + NumberText(toPoint) + " mm and " + NumberText(angle) + " degrees from CLDATA " +
             Describe(to) + " with direction " + VectorText(to.pose.direction) + tool + " (tolerance " +
             NumberText(rounding) + " mm)";
    const double toSegment = DistanceToSegment(pose.tip, at_->pose.tip, to.pose.tip);
    if (toSegment <= settings_.linearTolerance + rounding)
      return where + ", on the CLDATA segment from " + Describe(*at_) + " to " + Describe(to) + ", stands " +
             NumberText(AngleFromTurn(pose.direction, at_->pose.direction, to.pose.direction) / kDegree) +
             " degrees off the turn from " + VectorText(at_->pose.direction) + " to " + VectorText(to.pose.direction) +
             tool;
    return where + ", stands " + NumberText(toSegment) + " mm off the CLDATA segment from " + Describe(*at_) + " to " +
           Describe(to) + ", " + NumberText(toPoint) + " mm from its end" + tool + " (tolerance " +
           NumberText(settings_.linearTolerance + rounding) + ")";
  }

  std::vector<PathPoint> path_;
  KinematicsSettings settings_;
  double linearRounding_;
  double angularRounding_;  // radians
  std::size_t next_ = 0;
  std::optional<PathPoint> at_;         // the last point reached (or the FROM point)
  std::optional<ToolPose> anchor_;      // the last pose on the toolpath
  std::optional<MachineAxes> machine_;  // the axes as the last block left them
  bool retracted_ = false;              // the tool stands above the toolpath on its axis
  bool wayToFrom_ = false;              // a FROM point where the program starts, no block since
  // On the way onto a later FROM point: where the way began, whether Z came
  // down already, and the lowest Z at which X, Y, A or C moved.
  bool wayOntoFrom_ = false;
  bool wayOntoRapid_ = false;  // positioned onto the next point, a rapid one
  bool wayInPlace_ = false;    // or back onto the tip's place, the tool turned
  bool wayFromPart_ = false;   // the way began with the tip at the part
  MachineAxes wayStart_;
  // The last pose on the toolpath before the way, and whether a block of the
  // way has moved off it.
  std::optional<ToolPose> wayLastOnPath_;
  bool wayBegun_ = false;
  bool wayCameDown_ = false;
  std::optional<double> wayLowestMove_;
  bool positioned_ = false;  // the positioning after a tool change, no block since
  // Along a CLDATA circle: the point it ends at, where it began, and how far
  // the blocks have gone round it (radians, counter-clockwise about its axis).
  std::size_t arcOf_ = static_cast<std::size_t>(-1);
  Vector3 arcStart_;
  double arcTurned_ = 0;
  std::string lastBlock_;
  // The block on the way to the next point that came nearest to it.
  std::string nearestBlock_;
  double nearestDistance_ = 0;
};

// The value of `attribute` in the first element named `element`.
std::optional<std::string> AttributeOf(const std::string& xml, std::size_t from, const std::string& element,
                                       const std::string& attribute) {
  const std::size_t start = xml.find("<" + element, from);
  if (start == std::string::npos) return std::nullopt;
  const std::size_t end = xml.find('>', start);
  const std::size_t name = xml.find(" " + attribute + "=\"", start);
  if (name == std::string::npos || name > end) return std::nullopt;
  const std::size_t value = name + attribute.size() + 3;
  return xml.substr(value, xml.find('"', value) - value);
}

// The decimals of the word format holding the parameter `id`.
std::optional<int> DecimalsOf(const std::string& xml, const std::string& id) {
  const std::size_t param = xml.find("<qvl:param id=\"" + id + "\"");
  if (param == std::string::npos) return std::nullopt;
  const std::size_t format = xml.rfind("<qvl:format ", param);
  if (format == std::string::npos) return std::nullopt;
  const std::optional<std::string> decimals = AttributeOf(xml, format, "qvl:format", "mDecPlaces");
  if (!decimals) return std::nullopt;
  return std::atoi(decimals->c_str());
}

}  // namespace

std::optional<KinematicsSettings> ReadKinematicsSettings(const std::string& optionFile, std::string& problem) {
  KinematicsSettings settings;
  const std::optional<std::string> output =
      AttributeOf(optionFile, 0, "qvl:config-machine-attach-point", "mapoPointType");
  const std::optional<std::string> tolerance = AttributeOf(optionFile, 0, "qvl:config-multiaxis-tolerance", "linear");
  const std::optional<int> linear = DecimalsOf(optionFile, "X");
  const std::optional<int> angular = DecimalsOf(optionFile, "A");
  if (output != "tool_tip") {
    problem =
        "the check reads X, Y and Z as the tool tip, the option file's output point is " + output.value_or("not given");
  } else if (!tolerance || !linear || !angular) {
    problem = "the option file gives no multi-axis linear tolerance or no formats of X and A";
  } else {
    settings.linearTolerance = std::atof(tolerance->c_str());
    settings.linearDecimals = *linear;
    settings.angularDecimals = *angular;
    return settings;
  }
  return std::nullopt;
}

std::string FollowWithKinematics(const std::string& nc, const std::vector<CldataRecord>& records,
                                 const KinematicsSettings& settings) {
  const CldataPath path = ReadCldataPath(records);
  if (!path.problem.empty()) return path.problem;
  const NcReading reading = ReadNcPositions(nc);
  if (!reading.problem.empty()) return reading.problem;
  return PathFollower(path.points, settings).Follow(reading.positions);
}

}  // namespace qvtest
