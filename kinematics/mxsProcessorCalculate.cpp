// Solving one aim: the rotary axes that turn the tool to the aim direction,
// then the linear axes that carry the tool tip to the aim point.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/foundation/geometry/matNumericFloors.h"
#include "engine/foundation/geometry/mtkReportText.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "kinematics/matGlobalTolerances.h"
#include "kinematics/matSimplex.h"
#include "kinematics/mtkSimplexPos.h"
#include "kinematics/mxsProcessor.h"

namespace {

constexpr double kSimplexTolerance = 1e-12;

int FirstRotaryRecord(const mtkInternalCoordSet& set) {
  for (int i = 0; i < mtkInternalCoordSet::kSize; ++i)
    if (set[i].type == mtkJointRotary) return i;
  return -1;
}

// The record of A nearest to its limits, which the next attempt keeps where
// it stands; the first rotary record when every one sits mid-range.
int CoordinateToFix(const mtkInternalCoordSet& a) {
  int index = -1;
  a.MaxLimitFactor(&index);
  return index >= 0 ? index : FirstRotaryRecord(a);
}

void RemoveRecord(int index, mtkInternalCoordSet& a, mtkInternalCoordSet& c) {
  if (index < 0) return;
  a[index].Clear();
  c[index].Clear();
}

// The 5-axis engine's solution. The engine reads the frames only to record
// the machine; a solution goes on to the linear solve, which brings them up
// to date, and any other end leaves the chain as the start pose's update
// would have.
int CalculateByFiveAxisEngine(mtkKinematicChain& chain, mxsProc5axis& engine, const matVector3D& aim,
                              mtkPosition& start, const mtkInternalCoordSet& a, mtkInternalCoordSet& c,
                              mtkPosition& out, int referenceHasRotary, const std::int32_t* rapid, int checkFlag) {
  int result = mxsUnsolved;
  try {
    result = engine.Calculate(aim, start, a, c, out, referenceHasRotary, rapid, checkFlag);
  } catch (...) {
    chain.UpdateJointFrames();
    throw;
  }
  if (result != mxsSolved && result != mxsPartlySolved && result != mxsSolvedUnlinearized) chain.UpdateJointFrames();
  return result;
}

}  // namespace

utlBstring mxsProcessor::ToolVectorDetail(const matVector3D& vector) const {
  return u" Tool vector: X = " + mtkFormatFixed(vector.x) + u"; Y = " + mtkFormatFixed(vector.y) + u"; Z = " +
         mtkFormatFixed(vector.z);
}

utlBstring mxsProcessor::CoordinateDetail(const mtkJointCoord& coordinate, double unit) const {
  return u" Coordinate: 'Machine " + coordinate.name + u"' Value = " + mtkFormatFixed(coordinate.value * unit) +
         u" Max = " + mtkFormatFixed(coordinate.maximum * unit) + u" Min = " +
         mtkFormatFixed(coordinate.minimum * unit);
}

int mxsProcessor::CalculatePosition(const mtkSpacePosition& aim, const mtkInternalCoordSet& startCoordinates,
                                    mtkPosition& start, mtkPosition& reference, mtkPosition& out, int& checkFlag) {
  if (aim.vector.IsZero(matZeroTolerance)) Fail(227, u"Undefined Tool direction of aim position");

  const bool referenceHasRotary = reference.coords.CountRotary() > 0;
  setA_.SelectType(start.coords, mtkJointRotary, 0);
  const int n = setA_.CountRotary();
  if (n > 0) {
    // C, the start set's rotary records, is read only by the engines that
    // measure from the reference or search all axes at once.
    if (referenceHasRotary || n >= 3) setC_.SelectType(startCoordinates, mtkJointRotary, 0);
    // A copy of A: copies of the copies it holds, and cleared records,
    // which copy as cleared.
    out.coords.SelectType(start.coords, mtkJointRotary, 0);
  } else {
    out.coords.Reset();  // what a copy of the empty set gives
  }
  chain.SetCoordinates(start.coords, mtkKinematicChain::kAllAxes);
  // Every query below reads the frames but the 5-axis engine's, which reads
  // them only to record the machine and then brings them up to date itself;
  // after it the linear solve does. Wherever the move stops short, the chain
  // is left as posed here, frames and all.
  if (n != 2) chain.UpdateJointFrames();
  out.computed = 0;
  fraction_ = 1.0;

  const matTolerances& tolerances = matGlobalTolerances();
  if (((linearizationNeeded != 0) || referenceHasRotary) &&
      tolerances.IsOppositeDirection(start.space.vector, aim.vector)) {
    if (messages)
      messages->Error(1, 238,
                      u"Impossible to use multiaxis linearization: tool directions of two neighbouring positions are "
                      u"anti-parallel.");
    chain.UpdateJointFrames();
    return kUnsolved;
  }

  int result = kSolved;
  if (n == 0) {
    if (aim.vector.AngleTo(start.space.vector) >= matSmallestTurn)
      Fail(233, u"Can't reach desired tool direction (%1)", ToolVectorDetail(aim.vector).c_str());
    out.space.vector = aim.vector;
  } else {
    result = SolveRotaryAxes(aim, start, setA_, setC_, out, n, referenceHasRotary ? 1 : 0, checkFlag);
  }

  // The tool direction reached; only a machine of three linear axes can miss it.
  chain.SetCoordinates(out.coords, mtkKinematicChain::kRotaryAxesOnly);
  if (chain.kinematicType == 1 && !tolerances.IsParallel(chain.GetToolVector(), out.space.vector))
    Fail(234, u"Can't reach desired tool direction (%1) . There are no rotary axes",
         ToolVectorDetail(aim.vector).c_str());

  // The tool point that goes with it.
  matVector3D target = aim.point;
  if (result == kPartlySolved) {
    target = start.space.point;
  } else if (fraction_ != 1.0) {
    // Where the direction reached lies between the two vectors, on the chord.
    const double a1 = start.space.vector.AngleTo(aim.vector);
    const double a2 = start.space.vector.AngleTo(out.space.vector);
    const double t = 0.5 + 0.5 * std::tan(a2 - a1 / 2) / std::tan(a1 / 2);
    target = start.space.point + t * (aim.point - start.space.point);
  }
  SolveLinearAxes(target, out);
  return result;
}

int mxsProcessor::SolveRotaryAxes(const mtkSpacePosition& aim, mtkPosition& start, mtkInternalCoordSet& a,
                                  mtkInternalCoordSet& c, mtkPosition& out, int n, int referenceHasRotary,
                                  int checkFlag) {
  matVector3D aimVector = aim.vector;  // becomes the direction at a rotary limit
  int result = 0;
  while (n > 0) {
    if (n == 1) {
      result = fourAxisEngine.Calculate(aimVector, start.space.vector, a, out, &rapid);
    } else if (n == 2) {
      fourAxisEngine.RequestInit();
      result = CalculateByFiveAxisEngine(chain, fiveAxisEngine, aimVector, start, a, c, out, referenceHasRotary, &rapid,
                                         checkFlag);
    } else if (n == 3) {
      fourAxisEngine.RequestInit();
      fiveAxisEngine.RequestInit();
      if (CalculateBySimplex(aim, start.space, c, out) == 0) return kSolved;
      result = kUnsolved;
    } else {
      // No engine solves four or more free rotary axes: they stay where they
      // stand, and a direction they do not give is reported, not accepted.
      if (!matGlobalTolerances().IsSameDirection(chain.GetToolVector(), aimVector))
        Fail(233, u"Can't reach desired tool direction (%1)", ToolVectorDetail(aimVector).c_str());
      out.space.vector = aimVector;
      return kSolved;
    }

    if (result == kUnsolved) {
      if (n < 3) Fail(233, u"Can't reach desired tool direction (%1)", ToolVectorDetail(aimVector).c_str());
      RemoveRecord(CoordinateToFix(a), a, c);
      --n;
      continue;
    }
    if (result != kBeyondRotaryLimits) return result;

    if (retractReconfigure.enabled == 0) {
      // The coordinate named is the solution's one beyond its limits.
      int index = -1;
      out.coords.MaxLimitFactor(&index);
      if (index < 0) a.MaxLimitFactor(&index);
      const mtkJointCoord& coordinate = out.coords[std::max(index, 0)];
      Fail(232, u"Rotary axis coordinate limit exceeded. %1.",
           CoordinateDetail(coordinate, mtkDegreesPerRadian).c_str());
    }
    // Up to the limit only: the rest of the move is retract and reconfigure's.
    const int found = retractReconfigure.Solve(start, out);
    if ((found == 0) && retractReconfigure.state != mxsRetrReconfProcessor::kPrepared) return kUnsolved;
    chain.SetCoordinates(start.coords, mtkKinematicChain::kRotaryAxesOnly);
    const mtkPosition& limit = retractReconfigure.At(mxsRetrReconfProcessor::kLimit);
    fraction_ = limit.space.feed;
    aimVector = limit.space.vector;
    const int index = retractReconfigure.limitIndex;
    out.coords[index].SetValue(retractReconfigure.limitValue);
    if (found != 0) {
      RemoveRecord(index, a, c);
      --n;
    }
  }
  out.space.vector = aimVector;
  return result;
}

int mxsProcessor::CalculateBySimplex(const mtkSpacePosition& aim, const mtkSpacePosition& startSpace,
                                     const mtkInternalCoordSet& coordinates, mtkPosition& out) {
  const double step = startSpace.vector.AngleTo(aim.vector) / 5.0;
  std::vector<std::unique_ptr<mtkSimplexPos>> vertices;
  vertices.push_back(std::make_unique<mtkSimplexPos>(coordinates, aim, &chain));
  for (int i = 0; i < mtkInternalCoordSet::kSize; ++i) {
    const mtkJointCoord& record = coordinates[i];
    if (record.type != mtkJointRotary) continue;
    auto vertex = std::make_unique<mtkSimplexPos>(*vertices.front());
    mtkJointCoord& moved = vertex->coords[i];
    const double half = (moved.maximum - moved.minimum) / 2;
    const double shift = std::min(step, half);
    moved.SetValue(moved.value >= half ? moved.value - shift : moved.value + shift);
    vertices.push_back(std::move(vertex));
  }

  matSimplex simplex;
  simplex.Reset();
  for (auto& vertex : vertices) {
    vertex->isValid = 1;
    simplex.vertices.emplace_back(vertex.get());
  }
  simplex.lastIndex = static_cast<std::int32_t>(vertices.size()) - 1;
  simplex.mode = matSimplex::kReachGoal;
  simplex.tolerance = kSimplexTolerance;
  mtkSimplexPos best, trial;
  const qvcom::HRESULT found = matSimplexMinimize(simplex, best, trial);
  if (qvcom::Failed(found) && simplex.status != matSimplex::kGoalMissed)
    Fail(231, u"Unexpected error. Can't find solution for Multi-Axis position");

  out.coords = best.coords;
  chain.SetCoordinates(best.coords, mtkKinematicChain::kAllAxes);
  out.space.vector = chain.GetToolVector();
  out.computed = 0;
  return qvcom::Succeeded(found) ? 0 : 1;
}
