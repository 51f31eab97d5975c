#pragma once
// One joint of the transformer's chain as a scriptable object: its name,
// type, direction, origin and limits, read and changed. A change of name,
// type, direction or origin rebuilds the chain at once; limits and the
// initial value are stored without a rebuild.
#include <cstdint>

#include "engine/foundation/geometry/IqvlMTDChain.h"
#include "engine/foundation/geometry/mtkKinematicChain.h"
#include "kinematics/mxsObjectFrame.h"
#include "kinematics/qvlMTDBinding.h"
#include "kinematics/qvlMTDClasses.h"

class qvlMTDJoint final : public qvcom::DispatchObject<qvlMTDJoint, IqvlMTDJoint> {
 public:
  using HRESULT = qvcom::HRESULT;

  // Shows `joint` of `chain` until the chain releases its joints.
  void Bind(mtkKinematicChain& chain, mtkJoint& joint);
  utlInfoOutput& Messages() { return messages_; }

  HRESULT get_Name(qvcom::Bstr* name) override;
  HRESULT put_Name(const qvcom::Bstr& name) override;
  HRESULT get_Location(std::int32_t* location) override;
  HRESULT get_TypedNumber(std::int32_t* number) override;
  HRESULT get_Type(std::int32_t* type) override;
  HRESULT put_Type(std::int32_t type) override;
  HRESULT GetVector(qvcom::Variant* vector) override;
  HRESULT SetVector(double x, double y, double z) override;
  HRESULT GetOrigin(qvcom::Variant* origin) override;
  HRESULT SetOrigin(double x, double y, double z) override;
  HRESULT get_MinimumValue(double* value) override;
  HRESULT put_MinimumValue(double value) override;
  HRESULT get_InitialValue(double* value) override;
  HRESULT put_InitialValue(double value) override;
  HRESULT get_MaximumValue(double* value) override;
  HRESULT put_MaximumValue(double value) override;
  HRESULT LinkLocale(qvcom::Variant* locale, std::int32_t table, std::int32_t* result) override;

  static const qvcom::DispatchTable<qvlMTDJoint>& DispatchMembers();

 private:
  template <class Body>
  HRESULT Run(Body&& body) {
    mxsRunFramed(messages_, utlInfoOutput::kMultiaxisError, body);
    return messages_.GetResultCode();
  }
  mtkJoint& Joint() { return joint_.Get(messages_); }
  // 212 for a missing out-argument of `member`.
  void Require(const void* pointer, const char16_t* member);
  // Rebuilds the chain, reporting its failure here.
  void Rebuild();
  // A limit or initial value in the joint's own unit (radians for a rotary
  // axis) from or to the client's (degrees).
  double FromClient(double value);
  double ToClient(double value);
  HRESULT GetLimit(double* value, double mtkJointCoord::*member, const char16_t* name);

  mxsSilentMessages messages_{IqvlMTDJoint::iid, kMTDJointClass.clsid};
  qvlMTDBinding<mtkKinematicChain> chain_;
  qvlMTDBinding<mtkJoint> joint_;
};
