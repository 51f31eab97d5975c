// The 5-axis engine's entry: the two rotary axes taken from the posed chain,
// the machine recorded when asked, aims and starts on the singular direction,
// both solutions brought near the current values and into the limits,
// checked against the singular crossing, and one of them chosen.
#include <algorithm>
#include <cmath>

#include "engine/foundation/geometry/matNumericFloors.h"
#include "kinematics/matGlobalTolerances.h"
#include "kinematics/mxsProc4axis.h"
#include "kinematics/mxsProc5axis.h"
#include "kinematics/mxsProcessorResults.h"
#include "kinematics/mxsVectorTests.h"

namespace {

constexpr std::int32_t kThreeRotaryAxes = 9;  // the chain's kinematic type

// Brought near the working value, or one turn towards the limits: whether it
// then lies within them.
bool FitsNear(double& value, const mtkJointCoord& working) {
  return (working.NormalizeNear(value, working.value) != 0) || mxsTryWrapIntoLimits(working, value);
}

double Margin(double value, const mtkJointCoord& record) {
  return std::min(record.maximum - value, value - record.minimum);
}

}  // namespace

int mxsProc5axis::FindRotaryPair(std::int32_t& first, std::int32_t& second, const mtkInternalCoordSet& a) {
  // Indices found before stand while they still name two rotary records.
  const auto rotary = [&](std::int32_t index) { return index >= 0 && a[index].type == mtkJointRotary; };
  if (!rotary(first) || !rotary(second)) {
    first = second = -1;
    for (int i = 0; i < mtkInternalCoordSet::kSize; ++i) {
      if (a[i].type != mtkJointRotary) continue;
      if (first < 0) first = i;
      else
        second = i;
    }
  }
  return first >= 0 && second >= 0 && first != second ? 1 : 0;
}

void mxsProc5axis::SetResult(mtkPosition& out, const matVector3D& v, const mtkInternalCoordSet* set,
                             std::int32_t singular) {
  out.space.vector = v;
  out.singular = singular;
  out.computed = 0;
  if (set) out.coords.Merge(*set);
}

int mxsProc5axis::ChooseSolution(int& status1, int& status2, double a11, double a21, double a12, double a22,
                                 double current1, double current2, mtkJointCoord& out1, mtkJointCoord& out2) {
  const auto usable = [](int status) { return status == mxsSolved || status == mxsSolvedUnlinearized; };
  int take = 1;
  bool decided = true;  // by the statuses or by comparison, not for want of a usable one
  if (status1 == mxsSolved && status2 != mxsSolved) {
    take = 1;
  } else if (status1 != mxsSolved && status2 == mxsSolved) {
    take = 2;
  } else if (status1 == mxsSolvedUnlinearized && !usable(status2)) {
    take = 1;
  } else if (!usable(status1) && status2 == mxsSolvedUnlinearized) {
    take = 2;
  } else if (usable(status1) && status1 == status2) {
    const double travel1 = std::fabs(a11 - current1) + std::fabs(a21 - current2);
    const double travel2 = std::fabs(a12 - current1) + std::fabs(a22 - current2);
    const double margin1 = std::min(Margin(a11, out1), Margin(a21, out2));
    const double margin2 = std::min(Margin(a12, out1), Margin(a22, out2));
    const auto positive = [](double a, double current) { return std::max(a - current, 0.0); };
    if (travel1 - travel2 > matZeroTolerance) take = 2;
    else if (travel1 - travel2 < -matZeroTolerance)
      take = 1;
    else if (margin1 - margin2 < -matZeroTolerance)
      take = 2;
    else if (margin1 - margin2 > matZeroTolerance)
      take = 1;
    else
      take =
          positive(a11, current1) + positive(a21, current2) < positive(a12, current1) + positive(a22, current2) ? 2 : 1;
  } else {
    decided = false;  // neither usable on either side: the first unless it is no solution at all
  }

  if (take == 1) {
    if (decided) status2 = mxsUnsolved;
    if (status1 != mxsUnsolved) {
      out1.SetValue(a11);
      out2.SetValue(a21);
      return 1;
    }
  }
  status1 = mxsUnsolved;
  if (status2 == mxsUnsolved) return 0;
  out1.SetValue(a12);
  out2.SetValue(a22);
  status1 = status2;
  return 2;
}

matVector3D mxsProc5axis::PrepareAxis(int k, const mtkInternalCoordSet& a, mtkJointCoord& working,
                                      int referenceHasRotary, mtkInternalCoordSet& c, double& referenceValue) const {
  const mtkJointCoord& record = a[k];
  working.Define(record.name, record.type, record.value, record.minimum, record.maximum, record.locked);
  referenceValue = 0.0;
  if (referenceHasRotary != 0) {
    c[k].SetValue(c[k].value);
    referenceValue = c[k].value;
  }
  // JointAt's answer, without the safe pointer it hands out.
  const auto& joints = chain->joints;
  return static_cast<std::size_t>(k) < joints.size() ? joints[static_cast<std::size_t>(k)]->world.vector
                                                     : matVector3D();
}

int mxsProc5axis::SolutionStatus(double& first, double& second, const mtkJointCoord& working1,
                                 const mtkJointCoord& working2, bool rapid, bool startSingular) {
  int status1 = mxsSolved, status2 = mxsSolved;
  if (working1.NormalizeNear(first, working1.value) == 0) {
    status1 = mxsBeyondLimits;
    if ((!rapid || startSingular) && mxsTryWrapIntoLimits(working1, first)) status1 = mxsSolvedUnlinearized;
  }
  if (working2.NormalizeNear(second, working2.value) == 0) {
    status2 = mxsBeyondLimits;
    if (!rapid && mxsTryWrapIntoLimits(working2, second)) status2 = mxsSolvedUnlinearized;
  }
  // A value beyond its limit is never accepted, whatever the other one needs.
  return std::max(status1, status2);
}

int mxsProc5axis::Calculate(const matVector3D& aim, mtkPosition& start, const mtkInternalCoordSet& a,
                            mtkInternalCoordSet& c, mtkPosition& out, int referenceHasRotary, const std::int32_t* rapid,
                            int check) {
  const bool isRapid = (rapid != nullptr) && (*rapid != 0);
  const matTolerances& tolerances = matGlobalTolerances();
  chain->SetCoordinates(start.coords, mtkKinematicChain::kAllAxes);
  // Only recording the machine reads the frames (the joints' axes).
  if (needsInit != 0) chain->UpdateJointFrames();

  if (FindRotaryPair(firstIndex, secondIndex, a) == 0)
    Fail(207, u"Can't initialise %1 calculation engine. Machine kinematics is configured incorrectly", u"5-axis");
  // Recording the machine forgets the indices; this call keeps its own.
  const int first = firstIndex, second = secondIndex;
  mtkJointCoord& working1 = working_[0];
  mtkJointCoord& working2 = working_[1];
  double reference1 = 0.0, reference2 = 0.0;
  const matVector3D u1 = PrepareAxis(first, a, working1, referenceHasRotary, c, reference1);
  const matVector3D u2 = PrepareAxis(second, a, working2, referenceHasRotary, c, reference2);
  mtkJointCoord& out1 = out.coords[first];
  mtkJointCoord& out2 = out.coords[second];

  bool initialising = false;
  if (needsInit != 0) {
    if (Init(u1, u2, start.space.vector) == 0) {
      if (chain->kinematicType == kThreeRotaryAxes)
        Fail(235,
             u"Can't initialise %1 calculation engine for reduced result kinematics for the current machine state as "
             u"axes is locked.",
             u"5-axis");
      Fail(207, u"Can't initialise %1 calculation engine. Machine kinematics is configured incorrectly", u"5-axis");
    }
    // The angles of this call are measured from the start pose.
    working1.SetValue(0.0);
    working2.SetValue(0.0);
    initialising = true;
  }
  const auto finishFromStart = [&] {
    if (!initialising) return;
    out1.SetValue(a[first].value + out1.value);
    out2.SetValue(a[second].value + out2.value);
  };

  if ((start.singular == 0) && (IsOnSingular(start.space.vector, 1) != 0)) {
    start.space.vector = start.space.vector.Dot(singularDirection) > 0.0 ? singularDirection : singularDirection * -1.0;
    start.singular = start.computed = 1;
  }

  matVector3D v = aim;
  double a21 = 0.0;
  int r = SnapToSingular(v, a21);
  if ((r == 2 || (start.singular != 0)) && (hasSingular == 0)) return mxsUnsolved;

  if (tolerances.IsSameDirection(start.space.vector, v)) {
    if (referenceHasRotary == 0) {
      // An aim on the singular direction keeps the start's pose only where
      // that is on it too: a start merely near it would stay off the aim.
      if (mxsIsSameDirectionStrict(start.space.vector, v) || (r == 2 && (start.singular != 0))) {
        SetResult(out, start.space.vector, &start.coords, start.singular);
        return mxsSolved;
      }
    } else if (start.singular != 0) {
      if (IsSingularAt(reference2) == 0) {
        SetResult(out, ToolDirection(reference1, reference2), &c, 0);
        return mxsPartlySolved;
      }
      SetResult(out, start.space.vector, &c, 1);
      return tolerances.RoundToAngular(a[first].value - reference1) != 0.0 ? mxsSolved : mxsPartlySolved;
    }
  }

  double a11 = 0.0, a12 = 0.0, a22 = 0.0;
  matVector3D w = v;
  int status1 = mxsSolved, status2 = mxsSolved;
  if (r == 0) {
    r = SolveRegularPosition(v, w, a11, a21, a12, a22);
    if (r == 0) return mxsUnsolved;
  }

  if (tolerances.IsOppositeDirection(start.space.vector, v)) {
    if (!FitsNear(a11, working1) || !FitsNear(a21, working2)) status1 = mxsUnsolved;
    if (!FitsNear(a12, working1) || !FitsNear(a22, working2)) status2 = mxsUnsolved;
    const int chosen = ChooseSolution(status1, status2, a11, a21, a12, a22, working1.value, working2.value, out1, out2);
    if (chosen == 0) return mxsUnsolved;
    if (chosen == 2) v = w;
    SetResult(out, v, nullptr, 0);
    finishFromStart();
    return mxsSolved;
  }

  if (r == 2) {
    // On the singular direction: the first axis stands square to the start's direction.
    out1.SetValue(FirstAxisAtSingularity(start.space.vector, working1));
    status1 = mxsSolved;
    if (working2.NormalizeNear(a21, working2.value) == 0) {
      status1 = mxsBeyondLimits;
      if (!isRapid && mxsTryWrapIntoLimits(working2, a21)) status1 = mxsSolvedUnlinearized;
    }
    out2.SetValue(a21);
    SetResult(out, ToolDirection(out1.value, out2.value), nullptr, 1);
  } else {
    int required1 = 0, required2 = 0;
    if (start.singular == 0) {
      required1 = PassesThroughSingular(start.space.vector, v) == 2 ? -1 : 1;
      required2 = PassesThroughSingular(start.space.vector, w) == 2 ? -1 : 1;
    }
    const auto crossingStatus = [&](int status) {
      // A crossing that does not match the move: unusable for a rapid move, no
      // subdivision for a feed move; a value beyond its limits stays so.
      return isRapid ? mxsUnsolved : std::max(status, mxsSolvedUnlinearized);
    };
    status1 = SolutionStatus(a11, a21, working1, working2, isRapid, start.singular != 0);
    if ((check != 0) && (CheckSingularCrossing(a21, working2.value, &required1) == 0))
      status1 = crossingStatus(status1);
    status2 = SolutionStatus(a12, a22, working1, working2, isRapid, start.singular != 0);
    if ((check != 0) && (CheckSingularCrossing(a22, working2.value, &required2) == 0))
      status2 = crossingStatus(status2);
    const int chosen = ChooseSolution(status1, status2, a11, a21, a12, a22, working1.value, working2.value, out1, out2);
    if (chosen == 0) return mxsUnsolved;
    if (chosen == 2) v = w;
    SetResult(out, v, nullptr, 0);
  }

  finishFromStart();
  if (start.singular != 0) {
    const double firstAtSingularity = FirstAxisAtSingularity(v, out1);
    if (tolerances.RoundToAngular(firstAtSingularity - working1.value) != 0.0) {
      // The first axis turns before the tool leaves the singular direction.
      SetResult(out, start.space.vector, &a, 1);
      out1.SetValue(firstAtSingularity);
      return mxsPartlySolved;
    }
  }
  return status1;
}
