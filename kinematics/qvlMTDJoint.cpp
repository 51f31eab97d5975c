/*
 * Reads and edits one joint of the live chain in place. Members that touch the joint fetch it
 * through its binding first, so a joint already released is reported before a missing out-pointer.
 * Changes to the geometry are written into the joint and then carried through the whole chain by
 * Rebuild, while changes to limits only adjust the stored values and the limit state. Errors
 * raised on the way end the body, and Run returns them as the result code of messages_.
 */
#include "kinematics/qvlMTDJoint.h"

#include <memory>

#include "compat/object/safearray.h"
#include "engine/foundation/geometry/mtkReportText.h"
#include "engine/foundation/util/utlReportedError.h"

namespace {

// Only these two types have limits that can be set; the limit setters leave other joints alone and
// still succeed.
bool IsAxis(const mtkJoint& joint) {
  return joint.coordinate.type == mtkJointRotary || joint.coordinate.type == mtkJointLinear;
}

// The elements are variants and not plain doubles because script languages can index only arrays
// of variants.
qvcom::Variant Triple(const matVector3D& v) {
  auto array = qvcom::SafeArray::Vector(qvcom::VT_VARIANT, 3);
  for (std::int32_t i = 0; i < 3; ++i) array->Put(i, qvcom::Variant(v.Component(i)));
  return qvcom::Variant::Array(std::move(array));
}

}  // namespace

// Both bindings use the token of the joints, not that of the chain. Once the chain drops its
// joints, this object can neither reach its joint nor rebuild the chain, even if the chain itself
// lives on.
void qvlMTDJoint::Bind(mtkKinematicChain& chain, mtkJoint& joint) {
  chain_ = qvlMTDBinding<mtkKinematicChain>(chain, chain.JointsLifetime());
  joint_ = qvlMTDBinding<mtkJoint>(joint, chain.JointsLifetime());
}

void qvlMTDJoint::Require(const void* pointer, const char16_t* member) {
  if (pointer) return;
  messages_.Error(1, 212, u"Invalid parameter in function %1", member);
  throw utlReportedError();
}

void qvlMTDJoint::Rebuild() {
  mtkKinematicChain& chain = chain_.Get(messages_);
  // The chain reports through this object while it is rebuilt, so that its
  // failure is this call's.
  const utlSafePointer<utlInfoOutput> owner = chain.messages;
  chain.messages = &messages_;
  // The chain must get its own message target back on failure too; otherwise it would keep
  // pointing into this object, which a client may release at any time.
  try {
    chain.Update();
  } catch (...) {
    chain.messages = owner;
    throw;
  }
  chain.messages = owner;
}

// The joint's type at the time of the call decides: 180 becomes pi for a rotary axis, while 180 on
// a linear axis stays 180.
double qvlMTDJoint::FromClient(double value) {
  return Joint().coordinate.type == mtkJointRotary ? value / mtkDegreesPerRadian : value;
}

double qvlMTDJoint::ToClient(double value) {
  return Joint().coordinate.type == mtkJointRotary ? value * mtkDegreesPerRadian : value;
}

qvcom::HRESULT qvlMTDJoint::get_Name(qvcom::Bstr* name) {
  return Run([&] {
    const mtkJoint& joint = Joint();
    Require(name, u"Name");
    *name = joint.coordinate.name.ToBstr();
  });
}

qvcom::HRESULT qvlMTDJoint::put_Name(const qvcom::Bstr& name) {
  return Run([&] {
    // Stored before the rebuild so that the rebuild works with the new name.
    Joint().coordinate.name = utlBstring(name);
    Rebuild();
  });
}

qvcom::HRESULT qvlMTDJoint::get_Location(std::int32_t* location) {
  return Run([&] {
    const mtkJoint& joint = Joint();
    Require(location, u"Location");
    *location = joint.location;
  });
}

qvcom::HRESULT qvlMTDJoint::get_TypedNumber(std::int32_t* number) {
  return Run([&] {
    const mtkJoint& joint = Joint();
    Require(number, u"TypedNumber");
    *number = joint.typedNumber;
  });
}

qvcom::HRESULT qvlMTDJoint::get_Type(std::int32_t* type) {
  return Run([&] {
    const mtkJoint& joint = Joint();
    Require(type, u"Type");
    *type = joint.coordinate.type;
  });
}

qvcom::HRESULT qvlMTDJoint::put_Type(std::int32_t type) {
  return Run([&] {
    // The type also decides the unit of the limits and whether a vector, an origin or limits are
    // accepted, so later calls on this joint may behave differently.
    Joint().coordinate.type = type;
    Rebuild();
  });
}

qvcom::HRESULT qvlMTDJoint::GetVector(qvcom::Variant* vector) {
  return Run([&] {
    const mtkJoint& joint = Joint();
    Require(vector, u"GetVector");
    *vector = Triple(joint.definition.vector);
  });
}

qvcom::HRESULT qvlMTDJoint::SetVector(double x, double y, double z) {
  return Run([&] {
    mtkJoint& joint = Joint();
    const utlBstring& name = joint.coordinate.name;
    // On any other joint the call changes nothing and still succeeds.
    if (!IsAxis(joint) && name != u"TABLE" && name != u"GAUGE_FACE") return;
    const matVector3D given(x, y, z);
    joint.definition.vector = given;
    joint.definition.vector.Normalize();
    // Tests the vector as the client gave it, since normalizing hides its length: (0, 0, 5) is
    // stored as (0, 0, 1) and rebuilds the chain, while a zero vector starts no rebuild.
    if (!given.IsZero(matZeroTolerance)) Rebuild();
  });
}

qvcom::HRESULT qvlMTDJoint::GetOrigin(qvcom::Variant* origin) {
  return Run([&] {
    const mtkJoint& joint = Joint();
    Require(origin, u"GetOrigin");
    *origin = Triple(joint.definition.point);
  });
}

qvcom::HRESULT qvlMTDJoint::SetOrigin(double x, double y, double z) {
  return Run([&] {
    mtkJoint& joint = Joint();
    // A linear axis is defined by its direction alone, so an origin given for one is ignored
    // without an error.
    if (joint.coordinate.type != mtkJointRotary && joint.coordinate.name != u"GAUGE_FACE") return;
    joint.definition.point = matVector3D(x, y, z);
    Rebuild();
  });
}

// The three limit getters differ only in the field and the name used in message 212. There is no
// axis check here, so other joints answer too, with their value unconverted.
qvcom::HRESULT qvlMTDJoint::GetLimit(double* value, double mtkJointCoord::*member, const char16_t* name) {
  return Run([&] {
    const mtkJoint& joint = Joint();
    Require(value, name);
    *value = ToClient(joint.coordinate.*member);
  });
}

qvcom::HRESULT qvlMTDJoint::get_MinimumValue(double* value) {
  return GetLimit(value, &mtkJointCoord::minimum, u"MinimumValue");
}

qvcom::HRESULT qvlMTDJoint::get_InitialValue(double* value) {
  return GetLimit(value, &mtkJointCoord::initial, u"InitialValue");
}

qvcom::HRESULT qvlMTDJoint::get_MaximumValue(double* value) {
  return GetLimit(value, &mtkJointCoord::maximum, u"MaximumValue");
}

// The limits mark where the current value now stands; a limit that leaves
// the two in the wrong order makes the axis unlimited.
qvcom::HRESULT qvlMTDJoint::put_MinimumValue(double value) {
  return Run([&] {
    mtkJoint& joint = Joint();
    if (!IsAxis(joint)) return;
    mtkJointCoord& coordinate = joint.coordinate;
    const double v = FromClient(value);
    coordinate.minimum = v;
    // With a maximum of 90, a minimum of 100 gives unlimited. With a current value of 10, a
    // minimum of 20 gives below minimum, provided the gap is wider than the band; otherwise the
    // state stays as it was.
    if (v > coordinate.maximum) coordinate.limitState = mtkUnlimited;
    else if (v - mtkJointCoord::kLimitBand > coordinate.value)
      coordinate.limitState = mtkBelowMinimum;
  });
}

qvcom::HRESULT qvlMTDJoint::put_MaximumValue(double value) {
  return Run([&] {
    mtkJoint& joint = Joint();
    if (!IsAxis(joint)) return;
    mtkJointCoord& coordinate = joint.coordinate;
    const double v = FromClient(value);
    coordinate.maximum = v;
    // Mirrors the minimum: with a current value of 45, a maximum of 30 marks the axis above its
    // maximum if the gap exceeds the band.
    if (v < coordinate.minimum) coordinate.limitState = mtkUnlimited;
    else if (v + mtkJointCoord::kLimitBand < coordinate.value)
      coordinate.limitState = mtkAboveMaximum;
  });
}

// Only the coordinate's own initial value changes; the joint's, from which
// the links are built, stays.
qvcom::HRESULT qvlMTDJoint::put_InitialValue(double value) {
  return Run([&] {
    mtkJoint& joint = Joint();
    if (!IsAxis(joint)) return;
    mtkJointCoord& coordinate = joint.coordinate;
    const double v = FromClient(value);
    coordinate.initial = v;
    // Here the new initial value itself is compared, not the current one, and without a band: with
    // limits of -90 and 90, 120 gives above maximum and 45 leaves the state alone.
    if (v > coordinate.maximum) coordinate.limitState = mtkAboveMaximum;
    else if (v < coordinate.minimum)
      coordinate.limitState = mtkBelowMinimum;
  });
}

qvcom::HRESULT qvlMTDJoint::LinkLocale(qvcom::Variant* locale, std::int32_t table, std::int32_t* result) {
  return Run([&] {
    // Does not touch the joint, so a locale can be linked to an unbound object too. A variant that
    // holds no dispatch object is passed on as null.
    mxsLinkLocale(messages_, locale && locale->Type() == qvcom::VT_DISPATCH ? locale->DispatchValue() : nullptr, table,
                  result);
  });
}
