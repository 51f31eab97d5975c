#pragma once
// One joint of the machine's kinematic chain: a machine part with its axis
// (rotary, linear or rigid), its coordinate, its link to the next joint and
// its place in machine space. The chain owns its joints through
// utlSmartPtr<mtkJoint>.
//
// The transformer builds and computes joints; the engine reads
// coordinate.name, link, reference and world.vector of the transformer's own
// joints and writes world and worldValid (mtkKinematicChain::UpdateJointFrames).
// The member order below is therefore shared by both libraries. No virtual
// operations.
#include <cstdint>
#include <deque>

#include "engine/foundation/geometry/matFrame3D.h"
#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/geometry/mtkMeshFile.h"
#include "engine/foundation/geometry/mtkPosition.h"
#include "engine/foundation/geometry/mtkSpacePosition.h"

namespace qvxml {
class Document;
class Node;
}  // namespace qvxml

// Which part of the machine a joint belongs to.
enum mtkJointLocation : std::int32_t {
  mtkLocationNone = 0,
  mtkLocationTable = 1,
  mtkLocationHead = 2,
  mtkLocationBase = 3,
};

class mtkJoint {
 public:
  // The axis as defined: point = its origin in machine coordinates, vector =
  // its unit direction.
  mtkSpacePosition definition = mtkSpacePosition::Neutral();
  // The axis value of the machine's initial position, at which the joint
  // stands in its defined position (radians for a rotary axis).
  double initialValue = 0.0;
  std::int32_t location = mtkLocationNone;  // mtkJointLocation
  mtkJointCoord coordinate;                 // name, kind, value and limits; its name is the joint's
  // The link parameters (a Denavit–Hartenberg description relative to the
  // previous joint): tilt θ between the frame's z axis and the next axis with
  // its cosine and sine, radius a and height d of the common normal, and the
  // normal's azimuth φ about z.
  double tilt = 0.0;
  double cosTilt = 0.0;
  double sinTilt = 0.0;
  double radius = 0.0;
  double height = 0.0;
  double azimuth = 0.0;
  // This joint's transformation relative to the previous joint at its
  // current value.
  matFrame3D link;
  std::int32_t linkValid = 0;    // 1 once the link parameters are computed
  std::int32_t typedNumber = 0;  // 1-based among the axes of its kind; 0 for no axis
  // The joint in machine coordinates for the current values: point = its
  // origin, vector = its axis direction.
  mtkSpacePosition world = mtkSpacePosition::Neutral();
  std::int32_t worldValid = 0;  // 1 while `world` matches the current values
  // The point from which `world` is computed, in the frame in front of this
  // joint.
  matVector3D reference;
  std::deque<mtkMeshFile> models;  // the part's mesh models, in insertion order
  mtkBoundBox bounds;              // box of the part's meshes

  // Units of SetValue: a rotary value in degrees or in radians; any other
  // unit takes the value as it is (radians for a rotary joint).
  static constexpr int kUnitAsIs = 1;
  static constexpr int kUnitDegrees = 4;
  static constexpr int kUnitRadians = 5;

  // The one-step definition: with `reset`, the models are dropped and the
  // joint reset first. The origin becomes the definition point and
  // `reference`, the direction (normalised) the definition vector; the
  // coordinate takes name, type, limits, lock and `initial` as its value.
  // The link and world position are to be computed again.
  void Define(const matVector3D& origin, const matVector3D& direction, std::int32_t axisType, const utlBstring& name,
              std::int32_t jointLocation, double minimum, double maximum, double initial, std::int32_t isLocked,
              int reset);

  // Computes `reference`, the six link parameters and `link` so that, at
  // the initial values, the frame after this joint has its z axis on the
  // next joint's axis (or, for the last joint, its origin at this joint's
  // origin). `inverseInFront` carries machine coordinates into the frame in
  // front of this joint; `next` is null for the last joint. Returns 1.
  int ComputeLink(std::int32_t typed, const matFrame3D& inverseInFront, const mtkJoint* next);
  // Rebuilds `link` from the six parameters: Trans_z(height)·Rot_z(azimuth)·
  // Trans_x(radius)·Rot_x(tilt).
  void BuildLinkMatrix();
  // Sets the axis value (ignored while the coordinate is locked, but the
  // link is rebuilt) and moves the link with it: a rotary joint turns about
  // its axis by value − initialValue, a linear or rigid joint slides along
  // it. Returns 0, changing nothing, when v lies within 1e-12 of the value.
  int SetValue(double v, int unit);
  mtkJointCoord& Coordinate() { return coordinate; }

  // Appends this joint's entry of the chain report: ordinal and type, name,
  // direction (reversed for a table-chain joint), origin, limits and initial
  // value (degrees for a rotary joint).
  void Describe(utlBstring& text) const;

  // Names a mesh model of this part (read from its file only when first
  // drawn). `colour` is red + 256·green + 65536·blue.
  void AddModelFile(const utlBstring& path, std::int32_t colour);
  // Appends to the part's element of a definition document a "model_list"
  // with one "kbf_file" (its "path" FILE and its "rgb" R, G, B) per model;
  // nothing when the joint has no models.
  void WriteModelList(qvxml::Document& document, const qvxml::Node& part) const;
  // Draws each model in order into the caller's current OpenGL context,
  // reading it first when it is only named; a model that cannot be read is
  // skipped. Defined by the transformer library (kinematics/mtkMeshDrawing.cpp).
  void DrawModels();
  // `bounds` becomes the union of the models' boxes.
  void ComputeBounds();

  // Every member but `models` back to its constructed value.
  void Reset() {
    definition.Reset();
    initialValue = 0.0;
    location = mtkLocationNone;
    coordinate.Clear();
    tilt = cosTilt = sinTilt = radius = height = azimuth = 0.0;
    link = matFrame3D();
    linkValid = 0;
    typedNumber = 0;
    world.Reset();
    worldValid = 0;
    reference = matVector3D();
    bounds.Clear();
  }

 private:
  // Rotation and the first two origin components of `link` for the normal's
  // direction `angle` about the frame's z axis.
  void BuildLinkRotation(double angle);
};
