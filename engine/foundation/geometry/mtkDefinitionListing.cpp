/*
 * Builds an XML document from a kinematic chain, reading the joints and changing only the
 * document. WriteDefinitionDocument starts from a bare machine element and calls one helper after
 * the other; they append to it, so the order of the calls is the order of the elements. The fixed
 * joints are looked up by name, the axes are picked by location. GetListing wraps this and hands
 * back the document's text.
 */
#include "engine/foundation/geometry/mtkDefinitionListing.h"

#include "compat/xml/document.h"
#include "engine/foundation/geometry/mtkDefinitionFormat.h"
#include "engine/foundation/geometry/mtkKinematicChain.h"
#include "engine/foundation/geometry/mtkReportText.h"

namespace {

// Numbers pass through the definition formatter, so that they read back to the same value and a
// negative zero comes out as "0".
void SetNumber(const qvxml::Node& element, const char16_t* name, double value) {
  element.SetAttribute(name, mtkFormatDefinitionNumber(value));
}

void WritePointAttributes(const qvxml::Node& element, const mtkJoint& joint) {
  const matVector3D& point = joint.definition.point;
  SetNumber(element, u"X", point.x);
  SetNumber(element, u"Y", point.y);
  SetNumber(element, u"Z", point.z);
}

// Table-chain joints hold their directions reversed (the table moves against
// the tool); the definition gives them as the machine's axes.
void WriteDirectionAttributes(const qvxml::Node& element, const mtkJoint& joint) {
  // A table axis held as (0, 0, -1) is written I="0" J="0" K="1"; the negative zeros of the
  // product vanish in SetNumber.
  const double sign = joint.location == mtkLocationTable ? -1.0 : 1.0;
  const matVector3D& direction = joint.definition.vector;
  SetNumber(element, u"I", sign * direction.x);
  SetNumber(element, u"J", sign * direction.y);
  SetNumber(element, u"K", sign * direction.z);
}

void WriteTableAttachPoint(qvxml::Document& document, const qvxml::Node& machine, const mtkKinematicChain& chain) {
  const utlSafePointer<mtkJoint> table = chain.FindJoint(mtkTableName);
  // A chain without this joint gets no element, rather than one at the origin.
  if (!table) return;
  const qvxml::Node element = document.CreateElement(u"table_attach_point");
  element.SetAttribute(u"PART", u"table");
  WritePointAttributes(element, *table);
  machine.AppendChild(element);
}

void WriteHeadAttachPoint(qvxml::Document& document, const qvxml::Node& machine, const mtkKinematicChain& chain) {
  const utlSafePointer<mtkJoint> gaugeFace = chain.FindJoint(mtkGaugeFaceName);
  if (!gaugeFace) return;
  const qvxml::Node element = document.CreateElement(u"head_attach_point");
  element.SetAttribute(u"PART", u"head");
  WritePointAttributes(element, *gaugeFace);
  WriteDirectionAttributes(element, *gaugeFace);
  machine.AppendChild(element);
}

// The models of axis-less base parts (BASE_FRAME) go with the fixed parts'
// (STATIC_BITS): neither moves, and a fixed part is how a definition names
// models that do not move.
void WriteStaticPart(qvxml::Document& document, const qvxml::Node& machine, const mtkKinematicChain& chain) {
  const utlSafePointer<mtkJoint> baseFrame = chain.FindJoint(mtkBaseFrameName);
  const utlSafePointer<mtkJoint> staticBits = chain.FindJoint(mtkStaticBitsName);
  // One of the two joints is enough for the part; with neither, no empty part is left in the
  // document.
  if (!baseFrame && !staticBits) return;
  const qvxml::Node part = document.CreateElement(u"machine_part");
  if (baseFrame) baseFrame->WriteModelList(document, part);
  if (staticBits) staticBits->WriteModelList(document, part);
  machine.AppendChild(part);
}

void WriteAxis(qvxml::Document& document, const qvxml::Node& part, const mtkJoint& joint) {
  const qvxml::Node axis = document.CreateElement(u"axis");
  const qvxml::Node control = document.CreateElement(u"control_info");
  const mtkJointCoord& coordinate = joint.coordinate;
  const bool rotary = coordinate.type == mtkJointRotary;
  const double unit = rotary ? mtkDegreesPerRadian : 1.0;
  // Each value only when it is not the default (0 for the value).
  auto write = [&](const char16_t* name, double value, double fallback) {
    // The fallbacks are in the unit of the text, so the test needs degrees for a rotary value,
    // while mtkFormatDefinitionAngle takes the radians and converts them itself.
    if (value * unit == fallback) return;
    control.SetAttribute(name, rotary ? mtkFormatDefinitionAngle(value) : mtkFormatDefinitionNumber(value));
  };
  control.SetAttribute(u"ADDRESS", coordinate.name);
  write(u"VALUE", coordinate.initial, 0.0);
  write(u"MIN", coordinate.minimum, mtkDefaultMinimum);
  write(u"MAX", coordinate.maximum, mtkDefaultMaximum);
  axis.AppendChild(control);

  if (joint.location != mtkLocationBase) {
    const qvxml::Node line = document.CreateElement(rotary ? u"simple_rotary" : u"simple_linear");
    // A rotary axis needs a point that its line runs through; for a linear one the direction is
    // enough.
    if (rotary) WritePointAttributes(line, joint);
    WriteDirectionAttributes(line, joint);
    axis.AppendChild(line);
  }
  part.AppendChild(axis);
}

// The axes of one chain nested from the machine's base inwards, ending in the
// part named "table" or "head". In chain order the table axes stand from the
// table outwards, the head axes from the base inwards.
void WriteAxisChain(qvxml::Document& document, const qvxml::Node& machine, const mtkKinematicChain& chain,
                    std::int32_t location) {
  // The node that takes the next part. It moves one level down with each part written, so head
  // axes X and Y give a part for X that holds the part for Y.
  qvxml::Node parent = machine;
  auto writePart = [&](const mtkJoint& joint) {
    // Rigid joints have no axis to write; they are passed over without breaking the nesting.
    if (joint.coordinate.type == mtkJointRigid || joint.location != location) return;
    const qvxml::Node part = document.CreateElement(u"machine_part");
    WriteAxis(document, part, joint);
    joint.WriteModelList(document, part);
    parent.AppendChild(part);
    parent = part;
  };
  // Table axes stored as C, A are walked as A, C: A becomes the outer part and C the one next to
  // the table.
  if (location == mtkLocationTable)
    for (auto joint = chain.joints.rbegin(); joint != chain.joints.rend(); ++joint) writePart(**joint);
  else
    for (const auto& joint : chain.joints) writePart(*joint);
  // Written even when the chain has no axis at this location; the part then sits directly in
  // machine.
  const qvxml::Node end = document.CreateElement(u"machine_part");
  end.SetAttribute(u"NAME", location == mtkLocationTable ? u"table" : u"head");
  parent.AppendChild(end);
}

}  // namespace

qvcom::HRESULT WriteDefinitionDocument(qvxml::Document& document, const mtkKinematicChain& chain) {
  // Whatever the caller's document held is dropped first.
  document = qvxml::Document();
  document.LoadXml(u"<?xml version=\"1.0\" ?><machine />");
  const qvxml::Node machine = document.DocumentElement();
  WriteTableAttachPoint(document, machine, chain);
  WriteHeadAttachPoint(document, machine, chain);
  WriteStaticPart(document, machine, chain);
  WriteAxisChain(document, machine, chain, mtkLocationTable);
  WriteAxisChain(document, machine, chain, mtkLocationHead);
  return qvcom::S_OK;
}

int mtkKinematicChain::GetListing(utlBstring& text) const {
  qvxml::Document document;
  WriteDefinitionDocument(document, *this);
  text = utlBstring(document.Xml());
  return 0;
}
