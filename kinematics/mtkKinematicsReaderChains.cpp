// Reading a parsed definition document into the chain: the machine, its two
// chains of axis parts, the attach points and the model lists.
#include <cmath>

#include "compat/text/numbers.h"
#include "compat/text/path_text.h"
#include "compat/xml/node.h"
#include "engine/foundation/geometry/mtkDefinitionFormat.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlReportedError.h"
#include "kinematics/mtkKbfReader.h"
#include "kinematics/mtkKinematicsReader.h"

namespace {

constexpr const char16_t* kRootNotMachine = u"MTD-format error. Root node name is different from 'machine': %1.";
constexpr const char16_t* kNodeAbsent = u"MTD-format error. Node %1 is absent.";
constexpr const char16_t* kUnexpected = u"Unexpected error during XML-MTD-formatted file reading.";
constexpr const char16_t* kZeroToolVector = u"Zero tool vector in node 'head_attach_point'.";
constexpr const char16_t* kNotANumber =
    u"MTD-format error. Attribute %1 of node '%2' in line %3 of the machine definition is not a number: '%4'.";
constexpr const char16_t* kPointTooFar =
    u"A point of %1 lies farther than 1000000 from the machine's origin: no machine is that large.";

// Farther than this from the origin, in the definition's length units (a
// kilometre in millimetres), a point is a mistake: the multi-axis solvers,
// working in doubles, would lose every digit of a move against it and
// search for seconds before giving up.
constexpr double kFarthestPoint = 1e6;

// Both queries search at any depth, because the end parts lie inside the axis parts that carry
// them. The chains are then read upwards from these ends.
constexpr const char16_t* kTableEnd = u"//machine_part[@NAME = 'table']";
constexpr const char16_t* kHeadEnd = u"//machine_part[@NAME = 'head']";
constexpr const char16_t* kAxisAbsent = u"'axis' (child of 'machine_part' node)";
constexpr const char16_t* kControlInfoAbsent = u"'control_info' (child of 'machine_part' node)";
constexpr const char16_t* kAxisLineAbsent = u"'simple_linear' or 'simple_rotary' (child of 'machine_part' node)";

const matVector3D kUp(0.0, 0.0, 1.0);

// The fallback stands in for a missing attribute only; one that is present goes to the integer
// reader whatever its text.
std::int64_t ReadIntegerAttribute(const qvxml::Node& node, std::u16string_view query, std::int64_t fallback) {
  const qvxml::Node found = node.SelectSingleNode(query);
  return found ? mtkReadDefinitionInteger(found.Text()) : fallback;
}

utlSmartPtr<mtkJoint> RigidJoint(const matVector3D& origin, const matVector3D& direction, const char16_t* name,
                                 std::int32_t location) {
  utlSmartPtr<mtkJoint> joint(new mtkJoint);
  joint->Define(origin, direction, mtkJointRigid, name, location, 0.0, 0.0, 0.0, 0, 1);
  return joint;
}

// A mesh name is taken as written when it names the templates folder or is
// absolute (a drive letter, or a leading '/'); any other is relative to the
// definition file's folder.
utlBstring ModelPath(const utlBstring& folder, const utlBstring& name) {
  // With the folder "C:/defs/", "arm.kbf" becomes "C:/defs/arm.kbf", while "D:/arm.kbf" stays as
  // it is. The size tests keep the character lookups within the name.
  const bool asWritten = name.starts_with(mtkTemplatesPrefix) || (name.size() > 1 && name[1] == u':') ||
                         (!name.empty() && name[0] == u'/');
  return asWritten ? name : utlBstring(folder + name);
}

}  // namespace

// The order of the steps builds the order of the chain. BASE_FRAME must come first, because
// ReadAxis looks it up for the models of a base part and TABLE is inserted after index 0.
// STATIC_BITS must be the last joint when ReadHeadChain starts, as the head axes are placed after
// it. Since the old joints are cleared at once, a failure from here on leaves the chain
// incomplete.
void mtkKinematicsReader::ReadMachine(const utlBstring& folder, const qvxml::Node& root) {
  chain->Clear();
  chain->joints.push_back(RigidJoint(matVector3D(), kUp, mtkBaseFrameName, mtkLocationBase));

  const utlBstring name = root.Name();
  if (name != u"machine") Fail(614, kRootNotMachine, name.c_str());
  ReadTableChain(folder, root);

  // Collects the models of parts that stand alone. A part holding other parts is passed over,
  // because it may be a link of a chain, whose models ReadAxis attaches.
  const utlSmartPtr<mtkJoint> staticBits = RigidJoint(matVector3D(), kUp, mtkStaticBitsName, mtkLocationBase);
  // Fixed parts: parts below the machine with models and no parts inside.
  for (const qvxml::Node part : root.SelectNodes(u"./machine_part[model_list/kbf_file]"))
    if (!part.SelectSingleNode(u"./machine_part")) ReadModelList(folder, part, *staticBits);
  chain->joints.push_back(staticBits);

  ReadHeadChain(folder, root);
}

// Starts at the parent of `end`, so an axis of the end part itself is not read. For machine > Y >
// X > table, `take` gets X and then Y. The walk finishes at the machine element; any other element
// on the way, or running out of parents, raises 616. A base part without an axis yields no joint,
// and the walk goes on.
template <class Take>
void mtkKinematicsReader::WalkChain(const utlBstring& folder, const qvxml::Node& end, std::int32_t location,
                                    Take take) {
  for (qvxml::Node node = end;;) {
    const qvxml::Node parent = node.Parent();
    if (!parent) Fail(616, kUnexpected);
    const utlBstring name = parent.Name();
    if (name != u"machine_part") {
      if (name != u"machine") Fail(616, kUnexpected);
      return;
    }
    if (utlSmartPtr<mtkJoint> joint = ReadAxis(folder, parent, location)) take(std::move(joint));
    node = parent;
  }
}

// The walk appends the axes nearest the table first, and TABLE is then slipped in at index 1:
// BASE_FRAME, X, Y becomes BASE_FRAME, TABLE, X, Y.
void mtkKinematicsReader::ReadTableChain(const utlBstring& folder, const qvxml::Node& root) {
  const qvxml::Node table = root.SelectSingleNode(kTableEnd);
  if (!table) Fail(615, kNodeAbsent, kTableEnd);
  WalkChain(folder, table, mtkLocationTable, [&](utlSmartPtr<mtkJoint> joint) { chain->joints.push_back(joint); });

  utlSmartPtr<mtkJoint> attach(new mtkJoint);
  ReadTableAttachPoint(root, *attach);
  chain->InsertJointAfter(0, attach);
}

// A missing attach point is no error; the joint then keeps the default point.
void mtkKinematicsReader::ReadTableAttachPoint(const qvxml::Node& machine, mtkJoint& joint) {
  matVector3D point;
  if (const qvxml::Node element = machine.SelectSingleNode(u"//table_attach_point[@PART = 'table']"))
    point = ReadPoint(element, u"node 'table_attach_point'");
  joint.Define(point, kUp, mtkJointRigid, mtkTableName, mtkLocationTable, 0.0, 0.0, 0.0, 0, 1);
}

// With B nearest the head and C outside it, both rotary, the walk gives B and then C. Each
// insertion lands directly behind STATIC_BITS, so the result is STATIC_BITS, C, B. The pivot then
// follows C and the gauge face closes the chain: STATIC_BITS, C, PIVOT, B, GAUGE_FACE.
void mtkKinematicsReader::ReadHeadChain(const utlBstring& folder, const qvxml::Node& root) {
  // Each head axis goes right after the base's last joint, so that the
  // walk from the head outwards leaves them outermost first.
  const utlBstring last = chain->joints.back()->coordinate.name;
  const qvxml::Node head = root.SelectSingleNode(kHeadEnd);
  if (!head) Fail(615, kNodeAbsent, kHeadEnd);

  // The pivot is the outermost rotary head axis, the last one the walk meets.
  utlSafePointer<mtkJoint> outermostRotary;
  WalkChain(folder, head, mtkLocationHead, [&](utlSmartPtr<mtkJoint> joint) {
    if (joint->coordinate.type == mtkJointRotary) outermostRotary = joint;
    chain->InsertJointAfterName(last, joint);
  });

  // Read before the pivot is made, since the pivot borrows its point and direction when the head
  // has no rotary axis.
  utlSmartPtr<mtkJoint> gaugeFace(new mtkJoint);
  ReadHeadAttachPoint(root, *gaugeFace);
  const mtkJoint& pivotSource = outermostRotary ? *outermostRotary : *gaugeFace;
  const utlSmartPtr<mtkJoint> pivot =
      RigidJoint(pivotSource.definition.point, pivotSource.definition.vector, mtkPivotName, gaugeFace->location);
  // The insertion goes by name, so a rotary axis without an ADDRESS cannot mark the place; the
  // pivot then goes behind the last head axis.
  if (outermostRotary && !outermostRotary->coordinate.name.empty())
    chain->InsertJointAfterName(outermostRotary->coordinate.name, pivot);
  else
    chain->joints.push_back(pivot);
  chain->joints.push_back(gaugeFace);
}

// The fallback is returned unchecked and applies only when the attribute is missing; an attribute
// that is present but empty is an error.
double mtkKinematicsReader::ReadNumber(const qvxml::Node& node, std::u16string_view attribute, double fallback) {
  std::u16string text;
  if (!node.AttributeInto(attribute, text)) return fallback;
  // The whole text a finite number: "abc", "", "5,0", "12abc" or "0x10"
  // would change the machine's geometry without a word.
  const std::optional<double> value = qvtext::ParseDouble(text);
  if (value && std::isfinite(*value)) return *value;
  const utlBstring line = utlBstring::FromInt(static_cast<int>(node.Line()));
  // Calls the sink directly because Fail passes on a single argument and this message needs four;
  // the throw below keeps the same contract.
  if (messages)
    messages->Error(1, 622, kNotANumber, utlBstring(attribute).c_str(), utlBstring(node.Name()).c_str(), line.c_str(),
                    utlBstring(qvtext::PathForMessage(text)).c_str());
  throw utlReportedError();
}

// Components left out count as 0, and the vector is not scaled to unit length here.
matVector3D mtkKinematicsReader::ReadDirection(const qvxml::Node& node) {
  return matVector3D(ReadNumber(node, u"I", 0.0), ReadNumber(node, u"J", 0.0), ReadNumber(node, u"K", 0.0));
}

matVector3D mtkKinematicsReader::ReadPoint(const qvxml::Node& node, const utlBstring& where) {
  const matVector3D point(ReadNumber(node, u"X", 0.0), ReadNumber(node, u"Y", 0.0), ReadNumber(node, u"Z", 0.0));
  // The limit holds for each coordinate on its own: -1000000 passes, 1000000.5 raises 621. The
  // negated comparison would refuse a NaN too.
  for (const double coordinate : {point.x, point.y, point.z})
    if (!(std::abs(coordinate) <= kFarthestPoint)) Fail(621, kPointTooFar, where.c_str());
  return point;
}

// Without the element the tool points along +Z. An element that is present must give a direction
// itself: leaving out I, J and K makes a zero vector and raises 620.
void mtkKinematicsReader::ReadHeadAttachPoint(const qvxml::Node& machine, mtkJoint& joint) {
  matVector3D point, direction = kUp;
  if (const qvxml::Node element = machine.SelectSingleNode(u"./head_attach_point[@PART = 'head']")) {
    point = ReadPoint(element, u"node 'head_attach_point'");
    direction = ReadDirection(element);
    if (direction.IsZero(matZeroTolerance)) Fail(620, kZeroToolVector);
  }
  joint.Define(point, direction, mtkJointRigid, mtkGaugeFaceName, mtkLocationHead, 0.0, 0.0, 0.0, 0, 1);
}

// Returns the joint without adding it to the chain; placing it is left to the `take` of WalkChain.
// Models are attached here, to the new joint or, for a base part, to BASE_FRAME.
utlSmartPtr<mtkJoint> mtkKinematicsReader::ReadAxis(const utlBstring& folder, const qvxml::Node& part,
                                                    std::int32_t location) {
  if (!part.SelectSingleNode(u"./axis")) {
    // Only a part directly below the machine may be a fixed base without an axis.
    if (part.Parent().Name() != u"machine") Fail(615, kNodeAbsent, kAxisAbsent);
    const utlSafePointer<mtkJoint> baseFrame = chain->FindJoint(mtkBaseFrameName);
    if (!baseFrame) Fail(616, kUnexpected);
    ReadModelList(folder, part, *baseFrame);
    return {};
  }

  const qvxml::Node control = part.SelectSingleNode(u"./axis/control_info");
  if (!control) Fail(615, kNodeAbsent, kControlInfoAbsent);
  const qvxml::Node address = control.SelectSingleNode(u"./@ADDRESS");
  const utlBstring name = address ? utlBstring(address.Text()) : utlBstring();
  // Limits left out take the defaults, which for a rotary axis are converted from degrees below
  // just like written ones.
  double minimum = ReadNumber(control, u"MIN", mtkDefaultMinimum);
  double maximum = ReadNumber(control, u"MAX", mtkDefaultMaximum);
  double initial = ReadNumber(control, u"VALUE", 0.0);

  std::int32_t type = mtkJointRotary;
  // Rotary is looked for first, so it wins if a part has both kinds.
  qvxml::Node line = part.SelectSingleNode(u"./axis/simple_rotary");
  if (!line) {
    type = mtkJointLinear;
    line = part.SelectSingleNode(u"./axis/simple_linear");
  }
  if (!line) Fail(615, kNodeAbsent, kAxisLineAbsent);
  const matVector3D origin = ReadPoint(line, u"node '" + utlBstring(line.Name()) + u"' of axis '" + name + u"'");
  matVector3D direction = ReadDirection(line);

  // Angles are written in degrees and held in radians: a MAX of 180 becomes about 3.14159. Linear
  // values stay as written.
  if (type == mtkJointRotary) {
    initial *= mtkRadiansPerDegree;
    minimum *= mtkRadiansPerDegree;
    maximum *= mtkRadiansPerDegree;
  }
  // A table-chain joint holds its direction reversed: the table moves
  // against the tool.
  if (location == mtkLocationTable) direction = matVector3D(-direction.x, -direction.y, -direction.z);

  utlSmartPtr<mtkJoint> joint(new mtkJoint);
  joint->Define(origin, direction, type, name, location, minimum, maximum, initial, 0, 1);
  ReadModelList(folder, part, *joint);
  return joint;
}

void mtkKinematicsReader::ReadModelList(const utlBstring& folder, const qvxml::Node& part, mtkJoint& joint) {
  for (const qvxml::Node file : part.SelectNodes(u"./model_list/kbf_file")) {
    const qvxml::Node name = file.SelectSingleNode(u"./path/@FILE");
    // An entry without a file name is skipped, not reported.
    if (!name) continue;
    const auto byte = [&](const char16_t* query) {
      return static_cast<std::int32_t>(ReadIntegerAttribute(file, query, 0) & 0xFF);
    };
    // Red fills the lowest byte: R 255, G 128, B 0 gives 255 + 128 * 256 = 33023. Each component
    // keeps its low eight bits, so 300 becomes 44, and a missing one counts as 0.
    const std::int32_t colour = byte(u"./rgb/@R") | byte(u"./rgb/@G") << 8 | byte(u"./rgb/@B") << 16;
    joint.AddModelFile(ModelPath(folder, utlBstring(name.Text())), colour);
  }
}
