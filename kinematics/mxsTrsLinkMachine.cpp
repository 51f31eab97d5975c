// The transformer object's queries and changes of the loaded machine.
#include <memory>

#include "compat/object/safearray.h"
#include "engine/foundation/geometry/mtkReportText.h"
#include "kinematics/matGlobalTolerances.h"
#include "kinematics/mxsTrsLink.h"
#include "kinematics/qvlMTDChain.h"

namespace {

// SetAxisInfo takes rotary limits in degrees and multiplies them by this before they reach the
// joint: 90 becomes about 1.5708. GetAxisInfo converts the other way with mtkDegreesPerRadian.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Needs an existing joint; GetAxisProperties itself supplies "absent" for a name that is not
// found. A joint whose type is neither linear nor rotary still gets a word here, whereas
// GetAxisInfo gives an empty string for it.
const char16_t* TypeWord(const mtkJoint& joint) {
  switch (joint.coordinate.type) {
    case mtkJointLinear: return u"linear";
    case mtkJointRotary: return u"rotary";
    default: return u"not_axis";
  }
}

}  // namespace

// A null pointer is accepted here, and the chain is then not asked at all.
qvcom::HRESULT mxsTrsLink::GetAxesNumber(int* axesNumber) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    if (axesNumber) *axesNumber = processor_.chain.CountRotaryAndRigidJoints();
  });
}

qvcom::HRESULT mxsTrsLink::GetNumOfHeadRotayAxes(int* result) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    if (result) *result = processor_.chain.CountHeadRotaryAxes();
  });
}

qvcom::HRESULT mxsTrsLink::GetAxesNames(Bstr* names) {
  return Run(utlInfoOutput::kMachineKinematicsError, [&] {
    if (names) *names = processor_.chain.GetAxisValues().names.ToBstr();
  });
}

// An unknown name is not a failure: type becomes "absent" and typedNumber keeps the caller's
// value, so look at the type before using the number. Either output may be null, which GetAxisType
// relies on.
qvcom::HRESULT mxsTrsLink::GetAxisProperties(const Bstr& axisName, Bstr* type, int* typedNumber) {
  return Run(utlInfoOutput::kMachineKinematicsError, [&] {
    const utlSafePointer<mtkJoint> joint = processor_.chain.FindJoint(utlBstring(axisName));
    if (type) *type = Bstr(joint ? TypeWord(*joint) : u"absent");
    if (joint && typedNumber) *typedNumber = joint->typedNumber;
  });
}

qvcom::HRESULT mxsTrsLink::GetAxisType(const Bstr& axisName, Bstr* type) {
  return GetAxisProperties(axisName, type, nullptr);
}

// Reads the vector from the definition of the GAUGE_FACE joint. The checks run in order, so a bad
// index on a machine without that joint is reported as 206, not 223.
qvcom::HRESULT mxsTrsLink::GetInitialToolvectorCoord(int coordIndex, double* coordValue) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    if (!coordValue) Fail(222, u"Wrong pointer to double");
    const utlSafePointer<mtkJoint> gaugeFace = processor_.chain.FindJoint(u"GAUGE_FACE");
    if (!gaugeFace) Fail(206, u"Unknown error during Multi-Axis Transformation");
    if (coordIndex < 0 || coordIndex > 2) Fail(223, u"Coordinate index should be from 0 to 2");
    *coordValue = gaugeFace->definition.vector.Component(coordIndex);
  });
}

// Shared body of the four point and vector getters below. Since get is a plain function pointer,
// the lambdas passed in cannot capture anything. The value is complete before the array is
// touched, so a failing get leaves the caller's numbers as they were.
qvcom::HRESULT mxsTrsLink::GetChainPoint(double point[3], const char16_t* wrongArgument,
                                         matVector3D (*get)(mtkKinematicChain&)) {
  return Run(utlInfoOutput::kMachineKinematicsError, [&] {
    if (!point) Fail(2, wrongArgument);
    const matVector3D value = get(processor_.chain);
    point[0] = value.x;
    point[1] = value.y;
    point[2] = value.z;
  });
}

qvcom::HRESULT mxsTrsLink::GetPivotPoint(double point[3]) {
  return GetChainPoint(point, u"Wrong argument in GetPivotPoint()",
                       [](mtkKinematicChain& chain) { return chain.GetMachineXYZ(); });
}

qvcom::HRESULT mxsTrsLink::GetGaugeFacePoint(double point[3]) {
  return GetChainPoint(point, u"Wrong argument in GetGaugeFacePoint()",
                       [](mtkKinematicChain& chain) { return chain.GetGaugeFacePoint(); });
}

qvcom::HRESULT mxsTrsLink::GetToolTipPoint(double point[3]) {
  return GetChainPoint(point, u"Wrong argument in GetToolTipPoint()",
                       [](mtkKinematicChain& chain) { return chain.GetToolTip(); });
}

qvcom::HRESULT mxsTrsLink::GetToolVector(double vector[3]) {
  return GetChainPoint(vector, u"Wrong argument in GetToolVector()",
                       [](mtkKinematicChain& chain) { return chain.GetToolVector(); });
}

// Hands out the address of the processor's own chain, not a copy: a later draw shows through the
// pointer, and changes made through it act on this transformer. The caller must not delete it or
// use it after the transformer is gone.
qvcom::HRESULT mxsTrsLink::GetKinematicChain(mtkKinematicChain** chain) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    Require(chain, u"GetKinematicChain");
    *chain = &processor_.chain;
  });
}

// The tolerances come from matGlobalTolerances() and not from a member, so a value set through
// this pointer is not confined to this transformer.
qvcom::HRESULT mxsTrsLink::GetTolerancesObjectPtr(matTolerances** tolerances) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    Require(tolerances, u"GetTolerancesObjectPtr");
    *tolerances = &matGlobalTolerances();
  });
}

// An unknown code is ignored without a failure, and nothing is written through the last pointer.
// userPoint is read only for the user point code and may be null for the others.
qvcom::HRESULT mxsTrsLink::SetMachineAttachPoint(int settingCode, const double userPoint[3], int*) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    mtkKinematicChain& chain = processor_.chain;
    if (settingCode >= mtkKinematicChain::kAttachToolTip && settingCode <= mtkKinematicChain::kAttachPivot) {
      // Choosing the same fixed point again changes nothing and skips the derivation below. The
      // user point has no such shortcut, because its coordinates may differ under the same code.
      if (settingCode == chain.attachCode) return;
      chain.attachCode = settingCode;
    } else if (settingCode == mtkKinematicChain::kAttachUserPoint) {
      // Checked before the code is stored, so a null point cannot leave the chain set to a user
      // point that was never given.
      Require(userPoint, u"SetMachineAttachPoint");
      chain.attachCode = settingCode;
      chain.userPoint = matVector3D(userPoint[0], userPoint[1], userPoint[2]);
      chain.attachPoint = chain.userPoint;
    } else {
      return;
    }
    // The attach point takes the new code now: left to the next set-up of
    // the initial position, which only a changed tool length brings, the
    // output of a first tool of length 0 would be the bare slide position.
    if (chain.valid != 0) processor_.RederiveAttachPoint();
  });
}

// An unknown axis gives one item, "absent". Otherwise the order is location, typed number, type,
// name, vector, point, then minimum, initial value and maximum. That makes 13 items for a table or
// head joint, but 12 for a joint with neither location, where every index is one lower.
qvcom::HRESULT mxsTrsLink::GetAxisInfo(const Bstr& name, qvcom::Variant* result) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    Require(result, u"GetAxisInfo");
    const utlSafePointer<mtkJoint> joint = processor_.chain.FindJoint(utlBstring(name));
    std::vector<qvcom::Variant> items;
    if (!joint) {
      items.emplace_back(u"absent");
    } else {
      if (joint->location == mtkLocationTable) items.emplace_back(u"TABLE");
      if (joint->location == mtkLocationHead) items.emplace_back(u"HEAD");
      items.emplace_back(static_cast<std::int32_t>(joint->typedNumber));
      const std::int32_t type = joint->coordinate.type;
      items.emplace_back(type == mtkJointLinear ? u"linear" : type == mtkJointRotary ? u"rotary" : u"");
      items.emplace_back(name);
      const mtkSpacePosition& definition = joint->definition;
      for (const matVector3D* v : {&definition.vector, &definition.point})
        for (int k = 0; k < 3; ++k) items.emplace_back(v->Component(k));
      // The joint holds rotary limits in radians and the caller gets degrees, so 1.5708 comes out
      // as about 90. Linear limits, the vector and the point go out unscaled.
      const double unit = type == mtkJointRotary ? mtkDegreesPerRadian : 1.0;
      for (double limit : {joint->coordinate.minimum, joint->initialValue, joint->coordinate.maximum})
        items.emplace_back(limit * unit);
    }
    auto array = qvcom::SafeArray::Vector(qvcom::VT_VARIANT, static_cast<std::uint32_t>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) array->Put(static_cast<std::int32_t>(i), items[i]);
    *result = qvcom::Variant::Array(std::move(array));
  });
}

// Takes its numbers in the order and units in which GetAxisInfo lists them, so values read there
// can be passed back. An unknown axis is left alone without a failure.
qvcom::HRESULT mxsTrsLink::SetAxisInfo(const Bstr& name, double vectorX, double vectorY, double vectorZ, double originX,
                                       double originY, double originZ, double limitsMin, double limitsInit,
                                       double limitsMax) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    mtkKinematicChain& chain = processor_.chain;
    const utlSafePointer<mtkJoint> joint = chain.FindJoint(utlBstring(name));
    if (!joint) return;
    // Define rewrites the coordinate: keep what stays first.
    const std::int32_t type = joint->coordinate.type, locked = joint->coordinate.locked;
    // A copy, not a reference: Define writes to the very coordinate that holds this name.
    const utlBstring jointName = joint->coordinate.name;
    const double unit = type == mtkJointRotary ? kRadiansPerDegree : 1.0;
    // The argument order differs from this method's own: Define takes the origin before the
    // vector, and the maximum before the initial value.
    joint->Define(matVector3D(originX, originY, originZ), matVector3D(vectorX, vectorY, vectorZ), type, jointName,
                  joint->location, limitsMin * unit, limitsMax * unit, limitsInit * unit, locked, 0);
    // Tests the vector as Define stored it, not the arguments; the chain is brought up to date
    // only for an axis that has a direction.
    if (!joint->definition.vector.IsZero(matZeroTolerance)) chain.Update();
  });
}

// The listing is built before the pointer is looked at, so a failure in building it is reported
// even to a caller who passes null.
qvcom::HRESULT mxsTrsLink::GetMTDListing(Bstr* listing) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    utlBstring text;
    processor_.chain.GetListing(text);
    if (listing) *listing = text.ToBstr();
  });
}

qvcom::HRESULT mxsTrsLink::GetMTDInfo(Bstr* info) {
  return Run(
      utlInfoOutput::kMachineKinematicsError,
      [&] {
        mtkKinematicChain& chain = processor_.chain;
        // The frames are refreshed first so that the text describes the joints as they now stand.
        chain.UpdateJointFrames();
        utlBstring text;
        chain.GetInfoText(text);
        if (info) *info = text.ToBstr();
        // Comes last on purpose: if the limits are refused, the caller already has the text. kKeep
        // spares the loaded machine the clean-up that a failure in Run otherwise brings.
        chain.CheckLimits();
      },
      OnFailure::kKeep);
}

qvcom::HRESULT mxsTrsLink::GetMTDChain(IqvlMTDChain** chain) {
  // Cleared outside Run, so the caller finds null after any failure, not a stale pointer.
  if (chain) *chain = nullptr;
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    Require(chain, u"GetMTDChain");
    auto object = qvcom::MakeObject<qvlMTDChain>();
    object->Bind(processor_.chain);
    // Gives the new object this transformer's locale, so that its messages match. Detach then
    // passes the reference on to the caller, who must release it.
    object->Messages().SetLocale(messages_.GetLocale(), messages_.GetCookie());
    *chain = object.Detach();
  });
}
