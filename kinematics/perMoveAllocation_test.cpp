// Every move goes through the chain and the solvers: setting joint values,
// forward kinematics, the machine XYZ and an equation in doubles must not
// touch the heap.
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "engine/foundation/geometry/testing/SampleMachines.h"
#include "kinematics/matSolveLinear.h"
#include "kinematics/matTrigEquationSolver.h"

namespace {

int allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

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

  const int before = allocations;
  for (int move = 0; move < 100; ++move) {
    chain.SetCoordinates(move % 2 ? first : second, mtkKinematicChain::kAllAxes);
    chain.GetToolPosition(position);
    chain.GetMachineXYZ();
    chain.GetGaugeFacePoint();
    chain.GetAxisValues();
    solver.Solve(0.6, 0.8, 0.5, 1.0, x1, y1, x2, y2);
    matSolveLinear3(matVector3D(1, 0, 0), matVector3D(1, 1, 0), matVector3D(0, 1, 1), position.point, out);
  }
  EXPECT_EQ(allocations - before, 0);
  EXPECT_EQ(chain.framesValid, 1);
}

}  // namespace
