/*
 * Supplies the simplex search with its arithmetic on joint coordinates and with the score of a
 * vertex. Add, Subtract, Scale and Distance work on the coordinates alone, while Assign also
 * carries over the chain and the aim. Evaluate poses the chain to read its tool vector, so
 * vertices that point to one chain leave it at whichever of them was scored last.
 */
#include "kinematics/mtkSimplexPos.h"

namespace {

constexpr const char16_t* kClassName = u"mtkSimplexPos";
constexpr double kOnTarget = 1e-12;  // squared distance of the tool vectors

// Every vertex of one search is an mtkSimplexPos.
const mtkSimplexPos& Same(const matSimplexElementBase& element) { return static_cast<const mtkSimplexPos&>(element); }

}  // namespace

mtkSimplexPos::mtkSimplexPos() : matSimplexElementBase(kClassName) {}

mtkSimplexPos::mtkSimplexPos(const mtkInternalCoordSet& coordinates, const mtkSpacePosition& aim,
                             utlSafePointer<mtkKinematicChain> kinematicChain)
    : matSimplexElementBase(kClassName), chain(kinematicChain), coords(coordinates), target(aim) {}

void mtkSimplexPos::Reset() { coords.Reset(); }

double mtkSimplexPos::Evaluate() {
  // The tool vector read below is that of the posed chain, so the coordinates must go in first.
  chain->SetCoordinates(coords, mtkKinematicChain::kAllAxes);
  const matVector3D miss = chain->GetToolVector() - target.vector;
  const double squared = miss.SquaredLength();
  // Returning before the limit factor is applied lets a vertex on target score 0 even at a joint
  // limit.
  if (squared < kOnTarget) return 0.0;
  return squared * coords.MaxLimitFactor();  // at least 1
}

void mtkSimplexPos::Assign(const matSimplexElementBase& other) {
  const mtkSimplexPos& source = Same(other);
  target = source.target;
  chain = source.chain;
  coords = source.coords;
}

void mtkSimplexPos::Add(const matSimplexElementBase& other) { coords.Add(Same(other).coords); }

void mtkSimplexPos::Subtract(const matSimplexElementBase& other) { coords.Subtract(Same(other).coords); }

void mtkSimplexPos::Scale(double factor) { coords.Scale(factor); }

double mtkSimplexPos::Distance(const matSimplexElementBase& other) const { return coords.Distance(Same(other).coords); }
