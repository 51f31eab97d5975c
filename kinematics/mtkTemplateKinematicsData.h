#pragma once
// The transformer's configuration record: the simple axis set-up (number of
// axes, up to two rotary axes, the initial tool direction), from which one of
// the installed template definitions is chosen and filled, and the further
// settings that the transformer's setters store for the processor (model
// origin, feed-rate recalculation, XYZ limits, tool length).
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/util/utlBstring.h"

namespace qvxml {
class Node;
}

// One rotary axis of the simple set-up.
class mtkTemplateTiltedAxis {
 public:
  // Values of `place`.
  static constexpr std::int32_t kNotPlaced = 0;
  static constexpr std::int32_t kOnTable = 1;  // the axis moves the table
  static constexpr std::int32_t kOnHead = 2;   // the axis moves the head

  matVector3D direction;  // normalised unless zero
  matVector3D origin;     // a point on the axis
  std::int32_t place = kNotPlaced;
  double minimum = 0.0;  // degrees
  double maximum = 0.0;  // degrees
  utlBstring name;

  virtual ~mtkTemplateTiltedAxis() = default;

  // Stores the direction normalised; a direction whose every component is
  // within 1e-12 of zero is stored as it is.
  void SetVector(const matVector3D& vector);
  // Copies every member, storing the direction again through SetVector.
  void Assign(const mtkTemplateTiltedAxis& other);
  void Clear() { *this = mtkTemplateTiltedAxis(); }
};

class mtkTemplateKinematicsData {
 public:
  std::int32_t axesNumber = 0;  // 3, 4, 5 or 6; chooses the template
  mtkTemplateTiltedAxis firstAxis;
  mtkTemplateTiltedAxis secondAxis;
  matVector3D initialToolVector;  // as given, not normalised
  matVector3D modelOrigin;
  std::int32_t feedrateMode = 0;           // 0 none, 1 to 4 the recalculation modes
  std::array<double, 2> feedrateLimits{};  // minimum and maximum feed rate
  double feedrateCoefficient = 1.0;
  matVector3D xyzMinimum;
  matVector3D xyzMaximum;
  std::int32_t configurationLocked = 0;  // while non-zero the setters refuse to work
  double toolLength = 0.0;
  std::int32_t toolLengthMode = 0;  // 1 for a tool length of 0, else 2

  mtkTemplateKinematicsData() { Reset(); }
  virtual ~mtkTemplateKinematicsData() = default;

  // Every member back to the values above, both axes cleared.
  void Reset();

  // The template file for axesNumber and the places of the axes (a first
  // axis on the head never goes with a second on the table); empty when no
  // template fits.
  std::string_view TemplateFileName() const;

  // Writes the set-up into a loaded template document (its root element):
  // the initial tool vector into the first head_attach_point, and each
  // rotary axis's name, limits, origin and direction into the axis whose
  // control_info ADDRESS is "first_rot" or "sec_rot". Only attributes that
  // the template has are replaced. Returns 0.
  int WriteToTemplate(const qvxml::Node& root) const;
};
