#pragma once
// A vertex of the simplex search over joint coordinates: scored by how far
// the chain's tool direction at those coordinates lies from the aim
// direction, multiplied up for coordinates near or beyond their limits.
#include "engine/foundation/geometry/mtkKinematicChain.h"
#include "engine/foundation/geometry/mtkPosition.h"
#include "engine/foundation/geometry/mtkSpacePosition.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "kinematics/matSimplex.h"

class mtkSimplexPos : public matSimplexElementBase {
 public:
  utlSafePointer<mtkKinematicChain> chain;  // evaluated at `coords`
  mtkInternalCoordSet coords;               // the vertex
  mtkSpacePosition target;                  // the aim; only its tool vector counts

  // No chain, coordinates reset, zero aim.
  mtkSimplexPos();
  mtkSimplexPos(const mtkInternalCoordSet& coordinates, const mtkSpacePosition& aim,
                utlSafePointer<mtkKinematicChain> kinematicChain);

  void Reset() override;
  // 0 when the tool vector at `coords` is the aim's within 1e-6 (a squared
  // distance below 1e-12); otherwise the squared distance times the largest
  // limit factor of the coordinates, at least 1. Sets the chain's joints.
  double Evaluate() override;
  void Assign(const matSimplexElementBase& other) override;
  void Add(const matSimplexElementBase& other) override;
  void Subtract(const matSimplexElementBase& other) override;
  void Scale(double factor) override;
  // The sum of the squared differences of the coordinate values.
  double Distance(const matSimplexElementBase& other) const override;
};
