// The engine and the transformer share memory: the transformer hands out raw
// pointers to its chain and tolerance object, and fills machine-coordinate
// sets and positions that the engine owns. These checks pin the member order
// and the types that both libraries rely on, at compile time.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <type_traits>

#include "engine/foundation/geometry/corWorkplaneData.h"
#include "engine/foundation/geometry/matTolerances.h"
#include "engine/foundation/geometry/mtkKinematicChain.h"

// offsetof on classes with a virtual destructor (and classes that embed them)
// is conditionally supported; the compilers we build with support it for
// classes without virtual bases, which is all we use it on.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constexpr bool Increasing(std::initializer_list<std::size_t> offsets) {
  bool first = true;
  std::size_t previous = 0;
  for (std::size_t offset : offsets) {
    if (!first && !(previous < offset)) return false;
    first = false;
    previous = offset;
  }
  return true;
}

template <class T, class Member>
constexpr bool Is = std::is_same_v<T, Member>;

// Geometry values: doubles side by side, a virtual destructor each.
static_assert(offsetof(matVector3D, y) == offsetof(matVector3D, x) + 8);
static_assert(offsetof(matVector3D, z) == offsetof(matVector3D, y) + 8);
static_assert(sizeof(matMatrix3D::m) == 9 * sizeof(double));
static_assert(std::has_virtual_destructor_v<matVector3D> && std::has_virtual_destructor_v<matMatrix3D>);
static_assert(std::has_virtual_destructor_v<matWorkplane3D> && std::has_virtual_destructor_v<mtkSpacePosition>);
static_assert(std::has_virtual_destructor_v<matTolerances> && std::has_virtual_destructor_v<corWorkplaneData>);

static_assert(Increasing({offsetof(matWorkplane3D, origin), offsetof(matWorkplane3D, axes)}));
static_assert(Increasing({offsetof(matFrame3D, rotation), offsetof(matFrame3D, translation),
                          offsetof(matFrame3D, valid)}));
static_assert(Is<decltype(matFrame3D::valid), std::int32_t>);
static_assert(!std::is_polymorphic_v<matFrame3D>);

// The tolerance object, read and written by the engine through a pointer.
static_assert(offsetof(matTolerances, angular) == offsetof(matTolerances, linear) + 8);
static_assert(offsetof(matTolerances, parallelFactor) == offsetof(matTolerances, angular) + 8);
static_assert(offsetof(matTolerances, interpolationLinear) == offsetof(matTolerances, parallelFactor) + 8);
static_assert(offsetof(matTolerances, interpolationAngular) == offsetof(matTolerances, interpolationLinear) + 8);

static_assert(Increasing({offsetof(mtkSpacePosition, point), offsetof(mtkSpacePosition, vector),
                          offsetof(mtkSpacePosition, secondVector), offsetof(mtkSpacePosition, feed)}));

// Sets, coordinates and positions: no virtual operations; the set and the
// coordinate records are standard-layout.
static_assert(std::is_standard_layout_v<mtkMachineCoordSet>);
static_assert(std::is_standard_layout_v<mtkJointCoord>);
static_assert(std::is_standard_layout_v<mtkInternalCoordSet>);
static_assert(std::is_standard_layout_v<mtkBoundBox>);
static_assert(Is<decltype(mtkMachineCoordSet::names), utlBstring>);
static_assert(Is<decltype(mtkMachineCoordSet::values), std::deque<double>>);
static_assert(Increasing({offsetof(mtkJointCoord, name), offsetof(mtkJointCoord, value),
                          offsetof(mtkJointCoord, initial), offsetof(mtkJointCoord, maximum),
                          offsetof(mtkJointCoord, minimum), offsetof(mtkJointCoord, type),
                          offsetof(mtkJointCoord, locked), offsetof(mtkJointCoord, limitState)}));
static_assert(Is<decltype(mtkJointCoord::type), std::int32_t> && Is<decltype(mtkJointCoord::locked), std::int32_t> &&
              Is<decltype(mtkJointCoord::limitState), std::int32_t>);
static_assert(sizeof(mtkInternalCoordSet) == 12 * sizeof(mtkJointCoord));

// The transformer writes a machine-coordinate set into an engine-owned set
// exactly as into a position's first member.
static_assert(offsetof(mtkPosition, axes) == 0);
static_assert(!std::is_polymorphic_v<mtkPosition> && !std::is_polymorphic_v<mtkMachineCoordSet> &&
              !std::is_polymorphic_v<mtkJointCoord>);
static_assert(Increasing({offsetof(mtkPosition, axes), offsetof(mtkPosition, space), offsetof(mtkPosition, coords),
                          offsetof(mtkPosition, outputPoint), offsetof(mtkPosition, singular),
                          offsetof(mtkPosition, computed), offsetof(mtkPosition, feedRate),
                          offsetof(mtkPosition, keep)}));
static_assert(Is<decltype(mtkPosition::singular), std::int32_t> && Is<decltype(mtkPosition::computed), std::int32_t> &&
              Is<decltype(mtkPosition::keep), std::int32_t> && Is<decltype(mtkPosition::feedRate), double>);

// The joint: the engine reads coordinate, link, reference and world, and
// writes world and worldValid.
static_assert(!std::is_polymorphic_v<mtkJoint>);
static_assert(Increasing({offsetof(mtkJoint, definition), offsetof(mtkJoint, initialValue),
                          offsetof(mtkJoint, location), offsetof(mtkJoint, coordinate), offsetof(mtkJoint, tilt),
                          offsetof(mtkJoint, cosTilt), offsetof(mtkJoint, sinTilt), offsetof(mtkJoint, radius),
                          offsetof(mtkJoint, height), offsetof(mtkJoint, azimuth), offsetof(mtkJoint, link),
                          offsetof(mtkJoint, linkValid), offsetof(mtkJoint, typedNumber), offsetof(mtkJoint, world),
                          offsetof(mtkJoint, worldValid), offsetof(mtkJoint, reference), offsetof(mtkJoint, models),
                          offsetof(mtkJoint, bounds)}));
static_assert(Is<decltype(mtkJoint::definition), mtkSpacePosition> && Is<decltype(mtkJoint::initialValue), double> &&
              Is<decltype(mtkJoint::location), std::int32_t> && Is<decltype(mtkJoint::coordinate), mtkJointCoord> &&
              Is<decltype(mtkJoint::link), matFrame3D> && Is<decltype(mtkJoint::linkValid), std::int32_t> &&
              Is<decltype(mtkJoint::typedNumber), std::int32_t> && Is<decltype(mtkJoint::world), mtkSpacePosition> &&
              Is<decltype(mtkJoint::worldValid), std::int32_t> && Is<decltype(mtkJoint::reference), matVector3D>);
// The six link parameters side by side.
static_assert(offsetof(mtkJoint, azimuth) == offsetof(mtkJoint, tilt) + 5 * sizeof(double));

// The chain: the engine walks joints, reads and writes framesValid and frame.
static_assert(!std::is_polymorphic_v<mtkKinematicChain>);
static_assert(Increasing({offsetof(mtkKinematicChain, messages),      offsetof(mtkKinematicChain, joints),
                          offsetof(mtkKinematicChain, kinematicType), offsetof(mtkKinematicChain, valid),
                          offsetof(mtkKinematicChain, framesValid),   offsetof(mtkKinematicChain, frame),
                          offsetof(mtkKinematicChain, axes),          offsetof(mtkKinematicChain, allAxes),
                          offsetof(mtkKinematicChain, linearAxes),    offsetof(mtkKinematicChain, rotaryAxes),
                          offsetof(mtkKinematicChain, pivot),         offsetof(mtkKinematicChain, gaugeFace),
                          offsetof(mtkKinematicChain, attachPoint),   offsetof(mtkKinematicChain, initialPosition),
                          offsetof(mtkKinematicChain, bounds),        offsetof(mtkKinematicChain, attachCode),
                          offsetof(mtkKinematicChain, userPoint),     offsetof(mtkKinematicChain, xAxis),
                          offsetof(mtkKinematicChain, yAxis),         offsetof(mtkKinematicChain, zAxis)}));
static_assert(Is<decltype(mtkKinematicChain::messages), utlSafePointer<utlInfoOutput>> &&
              Is<decltype(mtkKinematicChain::joints), std::deque<utlSmartPtr<mtkJoint>>> &&
              Is<decltype(mtkKinematicChain::kinematicType), std::int32_t> &&
              Is<decltype(mtkKinematicChain::framesValid), std::int32_t> &&
              Is<decltype(mtkKinematicChain::frame), matFrame3D> &&
              Is<decltype(mtkKinematicChain::axes), mtkMachineCoordSet> &&
              Is<decltype(mtkKinematicChain::initialPosition), mtkPosition>);

static_assert(Increasing({offsetof(corWorkplaneData, workplane), offsetof(corWorkplaneData, machineCoords),
                          offsetof(corWorkplaneData, angles)}));

}  // namespace
