/*
 * Keeps a machine set-up as plain values, picks the template file that fits it and writes the
 * values into that template once it is loaded. The choice rests on the number of axes and their
 * places alone. Writing finds the elements by path and placeholder address and overwrites
 * attributes in place, so whatever the template lacks is passed over without an error.
 */
#include "kinematics/mtkTemplateKinematicsData.h"

#include "compat/xml/node.h"
#include "engine/foundation/geometry/mtkDefinitionFormat.h"

void mtkTemplateTiltedAxis::SetVector(const matVector3D& vector) {
  direction = vector;
  // A length near zero gives no usable direction to divide out. Otherwise {0, 3, 4}, of length 5,
  // becomes {0, 0.6, 0.8}.
  if (!direction.IsZero(matZeroTolerance)) direction.Normalize();
}

void mtkTemplateTiltedAxis::Assign(const mtkTemplateTiltedAxis& other) {
  *this = other;
  // The field is public, so the copied direction may have been set without being normalised.
  SetVector(other.direction);
}

void mtkTemplateKinematicsData::Reset() {
  axesNumber = 0;
  firstAxis.Clear();
  secondAxis.Clear();
  initialToolVector = matVector3D();
  modelOrigin = matVector3D();
  feedrateMode = 0;
  // Limits of 0 are real limits to RecalculateFeedrate: a positive feed that reaches its final
  // clamp comes out as 0.
  feedrateLimits = {0.0, 0.0};
  feedrateCoefficient = 1.0;
  xyzMinimum = matVector3D();
  xyzMaximum = matVector3D();
  configurationLocked = 0;
  toolLength = 0.0;
  toolLengthMode = 0;
}

std::string_view mtkTemplateKinematicsData::TemplateFileName() const {
  constexpr auto table = mtkTemplateTiltedAxis::kOnTable, head = mtkTemplateTiltedAxis::kOnHead;
  const std::int32_t first = firstAxis.place, second = secondAxis.place;
  switch (axesNumber) {
    case 3: return "3-axis.xmtd";
    case 4:
      // With four axes the first axis alone decides; a place given to the second is ignored.
      if (first == table) return "4-axis_table.xmtd";
      if (first == head) return "4-axis_head.xmtd";
      return {};
    case 5:
      if (first == table && second == table) return "5-axis_table_table.xmtd";
      if (first == table && second == head) return "5-axis_table_head.xmtd";
      if (first == head && second == head) return "5-axis_head_head.xmtd";
      return {};
    default: return {};
  }
}

namespace {

// Replaces an attribute the element already has; a missing one stays missing.
void Replace(const qvxml::Node& element, const char16_t* name, const utlBstring& value) {
  if (element.HasAttribute(name)) element.SetAttribute(name, value);
}

void ReplaceNumber(const qvxml::Node& element, const char16_t* name, double value) {
  Replace(element, name, mtkFormatDefinitionNumber(value));
}

void ReplaceTriple(const qvxml::Node& element, const char16_t* x, const char16_t* y, const char16_t* z,
                   const matVector3D& value) {
  ReplaceNumber(element, x, value.x);
  ReplaceNumber(element, y, value.y);
  ReplaceNumber(element, z, value.z);
}

void WriteRotaryAxis(const qvxml::Node& root, std::u16string_view address, const mtkTemplateTiltedAxis& axis) {
  // The placeholder address is overwritten below, so a second write into the same document no
  // longer finds this element, unless the axis name equals the placeholder.
  const qvxml::Node control =
      root.SelectSingleNode(u"//machine_part/axis/control_info[@ADDRESS = '" + std::u16string(address) + u"']");
  if (!control) return;
  Replace(control, u"ADDRESS", axis.name);
  ReplaceNumber(control, u"MIN", axis.minimum);
  ReplaceNumber(control, u"MAX", axis.maximum);
  // The geometry stands beside control_info under the same axis element, hence the step up to the
  // parent.
  const qvxml::Node rotary = control.Parent().SelectSingleNode(u"./simple_rotary");
  if (!rotary) return;
  ReplaceTriple(rotary, u"X", u"Y", u"Z", axis.origin);
  // The definition reverses table-chain directions; writing a table axis
  // reversed gives its joint the direction as configured.
  const double sign = axis.place == mtkTemplateTiltedAxis::kOnTable ? -1.0 : 1.0;
  const matVector3D& d = axis.direction;
  ReplaceTriple(rotary, u"I", u"J", u"K", matVector3D(sign * d.x, sign * d.y, sign * d.z));
}

}  // namespace

int mtkTemplateKinematicsData::WriteToTemplate(const qvxml::Node& root) const {
  if (const qvxml::Node head = root.SelectSingleNode(u"//head_attach_point"))
    ReplaceTriple(head, u"I", u"J", u"K", initialToolVector);
  // Both axes are tried whatever axesNumber says; one whose placeholder is not in the template is
  // skipped.
  WriteRotaryAxis(root, u"first_rot", firstAxis);
  WriteRotaryAxis(root, u"sec_rot", secondAxis);
  return 0;
}
