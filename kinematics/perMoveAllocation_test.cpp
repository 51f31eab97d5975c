// Every move goes through the chain and the solvers: setting joint values,
// forward kinematics, the machine XYZ and an equation in doubles must not
// touch the heap, and neither must a steady run of 3-axis or 5-axis
// positions through the transformer object as the engine makes them.
#include <cmath>
#include <cstdint>
#include <numbers>

#include <gtest/gtest.h>

#include "compat/testing/allocation_count.h"
#include "engine/foundation/geometry/testing/SampleMachines.h"
#include "kinematics/matSolveLinear.h"
#include "kinematics/matTrigEquationSolver.h"
#include "kinematics/mxsTrsLink.h"
#include "kinematics/testing/ThreeAxisMachine.h"

namespace {

using qvtest::AllocationCount;

TEST(PerMoveWork, AllocatesNothing) {
  mtkKinematicChain chain;
  qvtest::BuildTableTableAC(chain);
  chain.attachCode = mtkKinematicChain::kAttachPivot;
  chain.Update();
  mtkInternalCoordSet first, second;
  chain.GetCoordinates(first, mtkKinematicChain::kAllAxes, 1);
  second = first;
  for (int i = 0; i < mtkInternalCoordSet::kSize; ++i) second[i].SetValue(second[i].value + 0.25);
  const matTrigEquationSolver solver;
  mtkSpacePosition position = mtkSpacePosition::Neutral();
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  matVector3D out;

  const int before = AllocationCount();
  for (int move = 0; move < 100; ++move) {
    chain.SetCoordinates(move % 2 ? first : second, mtkKinematicChain::kAllAxes);
    chain.GetToolPosition(position);
    chain.GetMachineXYZ();
    chain.GetGaugeFacePoint();
    chain.GetAxisValues();
    solver.Solve(0.6, 0.8, 0.5, 1.0, x1, y1, x2, y2);
    matSolveLinear3(matVector3D(1, 0, 0), matVector3D(1, 1, 0), matVector3D(0, 1, 1), position.point, out);
  }
  EXPECT_EQ(AllocationCount() - before, 0);
  EXPECT_EQ(chain.framesValid, 1);
}

TEST(PerMoveWork, ThreeAxisPositionsThroughTheTransformerAllocateNothing) {
  auto link = qvcom::MakeObject<mxsTrsLink>();
  mtkKinematicChain* chain = nullptr;
  ASSERT_EQ(link->GetKinematicChain(&chain), qvcom::S_OK);
  qvtest::BuildThreeAxisMachine(*chain);
  ASSERT_EQ(link->ResetMachineCoordinates(nullptr), qvcom::S_OK);
  ASSERT_EQ(link->SetFeedrateMode(2, 1.0, nullptr), qvcom::S_OK);
  ASSERT_EQ(link->SetFeedrateLimits(0, 5000, 5000, nullptr), qvcom::S_OK);
  mtkMachineCoordSet coords;
  double outputPoint[3], toolVector[3], feed = 0;
  const double up[3] = {0, 0, 1};
  int handedOut = 0;
  const auto moves = [&](int count) {
    for (int move = 0; move < count; ++move) {
      const double point[3] = {0.5 * (move % 100), 10.0 - move % 50, static_cast<double>(move % 7)};
      int result = 0, isSet = 0, got = 1;
      link->SetDefaultFeedrate(1, 100.0, &result);
      link->SetGeometryCompensation(3, 25.0, &result);
      if (link->SetPosition(point, up, move % 2, &isSet) != qvcom::S_OK) return;
      while (got && link->GoToNextLinearizedPosition(&coords, outputPoint, toolVector, &feed, &got) == qvcom::S_OK)
        handedOut += got;
    }
  };
  moves(10);  // the first moves fill the spare entries and the output set
  handedOut = 0;
  const int before = AllocationCount();
  moves(1000);
  EXPECT_EQ(AllocationCount() - before, 0);
  EXPECT_EQ(handedOut, 1000);

  // The machine updated: the next move finds its slides and axes again,
  // into the room it has.
  chain->Update();
  handedOut = 0;
  const int afterUpdate = AllocationCount();
  moves(100);
  EXPECT_EQ(AllocationCount() - afterUpdate, 0);
  EXPECT_EQ(handedOut, 100);
}

// With linearisation as well: each move probes its middle, may be split,
// and poses the machine at its start, its end and between them.
TEST(PerMoveWork, FiveAxisPositionsThroughTheTransformerAllocateNothing) {
  for (const std::int32_t linearize : {0, 1}) {
    SCOPED_TRACE(linearize ? "linearised" : "not linearised");
    auto link = qvcom::MakeObject<mxsTrsLink>();
    mtkKinematicChain* chain = nullptr;
    ASSERT_EQ(link->GetKinematicChain(&chain), qvcom::S_OK);
    qvtest::BuildTableTableAC(*chain);
    chain->Update();
    chain->SetupInitialPosition();
    ASSERT_EQ(link->ResetMachineCoordinates(nullptr), qvcom::S_OK);
    ASSERT_EQ(link->SetFeedrateMode(2, 1.0, nullptr), qvcom::S_OK);
    ASSERT_EQ(link->SetFeedrateLimits(0, 5000, 5000, nullptr), qvcom::S_OK);
    ASSERT_EQ(link->SetLinTolerance(linearize, 0.0, 0.0, nullptr), qvcom::S_OK);
    mtkMachineCoordSet coords;
    double outputPoint[3], toolVector[3], feed = 0;
    int handedOut = 0;
    const auto moves = [&](int count) {
      for (int move = 0; move < count; ++move) {
        // The tool swings between 10 and 40 degrees off z while turning.
        const double tilt = (10.0 + 30.0 * (move % 13) / 12.0) * std::numbers::pi / 180;
        const double turn = (move % 37) * 2.0 * std::numbers::pi / 180;
        const double point[3] = {0.5 * (move % 100), 10.0 - move % 50, static_cast<double>(move % 7)};
        const double vector[3] = {std::sin(tilt) * std::sin(turn), std::sin(tilt) * std::cos(turn), std::cos(tilt)};
        int result = 0, isSet = 0, got = 1;
        link->SetDefaultFeedrate(1, 100.0, &result);
        link->SetGeometryCompensation(3, 25.0, &result);
        if (link->SetPosition(point, vector, 1, &isSet) != qvcom::S_OK) return;
        while (got && link->GoToNextLinearizedPosition(&coords, outputPoint, toolVector, &feed, &got) == qvcom::S_OK)
          handedOut += got;
      }
    };
    moves(1000);  // the same moves once before: the longest split fills the spare entries
    handedOut = 0;
    const int before = AllocationCount();
    moves(1000);
    EXPECT_EQ(AllocationCount() - before, 0);
    if (linearize) EXPECT_GT(handedOut, 1000);  // some moves were split
    else
      EXPECT_EQ(handedOut, 1000);
  }
}

}  // namespace
