#pragma once
// The transformer's kinematic chain as a scriptable, read-only collection of
// its joints. The transformer makes one per GetMTDChain; each joint object
// it hands out is new, bound to its joint, and linked to the collection's
// locale manager.
#include <cstdint>

#include "engine/foundation/geometry/IqvlMTDChain.h"
#include "engine/foundation/geometry/mtkKinematicChain.h"
#include "kinematics/mxsObjectFrame.h"
#include "kinematics/qvlMTDBinding.h"
#include "kinematics/qvlMTDClasses.h"

class qvlMTDChain final : public qvcom::DispatchObject<qvlMTDChain, IqvlMTDChain> {
 public:
  using HRESULT = qvcom::HRESULT;

  // Shows `chain` for as long as it exists.
  void Bind(mtkKinematicChain& chain) { chain_ = qvlMTDBinding<mtkKinematicChain>(chain, chain.Lifetime()); }
  utlInfoOutput& Messages() { return messages_; }

  HRESULT get__NewEnum(qvcom::IUnknown** enumerator) override;
  HRESULT get_Item(std::int32_t index, IqvlMTDJoint** joint) override;
  HRESULT get_ItemByName(const qvcom::Bstr& name, IqvlMTDJoint** joint) override;
  HRESULT get_ItemByID(std::int32_t id, IqvlMTDJoint** joint) override;
  HRESULT get_Count(std::int32_t* count) override;
  HRESULT LinkLocale(qvcom::Variant* locale, std::int32_t table, std::int32_t* result) override;

  static const qvcom::DispatchTable<qvlMTDChain>& DispatchMembers();

 private:
  template <class Body>
  HRESULT Run(Body&& body) {
    mxsRunFramed(messages_, utlInfoOutput::kMultiaxisError, body);
    return messages_.GetResultCode();
  }
  // 212 naming `member`.
  [[noreturn]] void InvalidParameter(const char16_t* member);
  // A new joint object for `joint`, linked to this collection's locale manager.
  IqvlMTDJoint* NewJointObject(mtkKinematicChain& chain, mtkJoint& joint);

  mxsSilentMessages messages_{IqvlMTDChain::iid, kMTDChainClass.clsid};
  qvlMTDBinding<mtkKinematicChain> chain_;
};
