/*
 * Answers the collection's calls from the transformer's live chain and keeps no copy of the
 * joints. A member that reads the chain gets it through the binding first and checks its arguments
 * second, so an unbound or outlived collection reports that before a bad pointer. Errors are
 * raised inside Run, which turns them into the result code held by messages_. The dispatch table
 * at the end puts the same members behind names for scripts.
 */
#include "kinematics/qvlMTDChain.h"

#include <type_traits>

#include "engine/foundation/util/utlReportedError.h"
#include "kinematics/qvlMTDJoint.h"

namespace {

using qvcom::HRESULT;
using qvcom::Variant;
using Args = std::span<Variant>;
using Self = qvlMTDChain;

// A member that answers a joint object (null or new) as a dispatch value.
template <class Key, HRESULT (Self::*Method)(Key, IqvlMTDJoint**)>
HRESULT JointByKey(Self& self, Args args, Variant* result) {
  // The key type may be a const reference, as for names; stripping it gives a local that the
  // argument can be read into.
  std::remove_cvref_t<Key> key{};
  HRESULT hr;
  if constexpr (std::is_same_v<std::remove_cvref_t<Key>, qvcom::Bstr>) hr = qvcom::ArgString(args, 0, &key);
  else
    hr = qvcom::ArgInt(args, 0, &key);
  if (qvcom::Failed(hr)) return hr;
  IqvlMTDJoint* joint = nullptr;
  hr = (self.*Method)(key, &joint);
  // Taking over the reference before looking at the result releases it on every path.
  const auto owned = qvcom::ComPtr<IqvlMTDJoint>::Adopt(joint);
  if (qvcom::Succeeded(hr)) *result = Variant(static_cast<qvcom::IDispatch*>(owned.Get()));
  return hr;
}

}  // namespace

// Raising ends the body at once, so callers use the checked pointer on the next line without a
// return in between.
void qvlMTDChain::InvalidParameter(const char16_t* member) {
  messages_.Error(1, 212, u"Invalid parameter in function %1", member);
  throw utlReportedError();
}

// Detach gives the object's reference to the caller, who must release it. The locale is the one
// linked at this moment.
IqvlMTDJoint* qvlMTDChain::NewJointObject(mtkKinematicChain& chain, mtkJoint& joint) {
  auto object = qvcom::MakeObject<qvlMTDJoint>();
  object->Bind(chain, joint);
  object->Messages().SetLocale(messages_.GetLocale(), messages_.GetCookie());
  return object.Detach();
}

qvcom::HRESULT qvlMTDChain::get__NewEnum(qvcom::IUnknown** enumerator) {
  messages_.Clear();
  if (enumerator) *enumerator = nullptr;
  return qvcom::E_NOTIMPL;
}

qvcom::HRESULT qvlMTDChain::get_Item(std::int32_t index, IqvlMTDJoint** joint) {
  if (joint) *joint = nullptr;
  return Run([&] {
    mtkKinematicChain& chain = chain_.Get(messages_);
    // Indexes count from 0: with six joints 0 to 5 are valid, and 6 or -1 gives 212.
    if (!joint || index < 0 || static_cast<std::size_t>(index) >= chain.joints.size()) InvalidParameter(u"Item");
    *joint = NewJointObject(chain, *chain.joints[static_cast<std::size_t>(index)]);
  });
}

qvcom::HRESULT qvlMTDChain::get_ItemByName(const qvcom::Bstr& name, IqvlMTDJoint** joint) {
  if (joint) *joint = nullptr;
  return Run([&] {
    mtkKinematicChain& chain = chain_.Get(messages_);
    if (!joint) InvalidParameter(u"ItemByName");
    const utlBstring wanted(name);
    // The loop has no break, so among joints of the same name the last one wins. No match is a
    // success with a null joint.
    mtkJoint* last = nullptr;
    for (const auto& candidate : chain.joints)
      if (candidate->coordinate.name == wanted) last = candidate.get();
    if (last) *joint = NewJointObject(chain, *last);
  });
}

qvcom::HRESULT qvlMTDChain::get_ItemByID(std::int32_t, IqvlMTDJoint** joint) {
  if (joint) *joint = nullptr;
  return qvcom::E_NOTIMPL;
}

qvcom::HRESULT qvlMTDChain::get_Count(std::int32_t* count) {
  return Run([&] {
    const mtkKinematicChain& chain = chain_.Get(messages_);
    if (!count) InvalidParameter(u"Count");
    *count = static_cast<std::int32_t>(chain.joints.size());
  });
}

qvcom::HRESULT qvlMTDChain::LinkLocale(qvcom::Variant* locale, std::int32_t table, std::int32_t* result) {
  return Run([&] {
    mxsLinkLocale(messages_, locale && locale->Type() == qvcom::VT_DISPATCH ? locale->DispatchValue() : nullptr, table,
                  result);
  });
}

const qvcom::DispatchTable<qvlMTDChain>& qvlMTDChain::DispatchMembers() {
  static const qvcom::DispatchTable<qvlMTDChain> table = [] {
    qvcom::DispatchTable<qvlMTDChain> t;
    // Automation reserves -4 for the enumerator and 0 for the default member, so a script's
    // chain(2) reaches Item.
    t.Get(u"_NewEnum", -4, [](Self& self, Args, Variant*) {
      qvcom::IUnknown* enumerator = nullptr;
      return self.get__NewEnum(&enumerator);
    });
    t.Get(u"Item", 0, JointByKey<std::int32_t, &Self::get_Item>);
    t.Get(u"ItemByName", 1, JointByKey<const qvcom::Bstr&, &Self::get_ItemByName>);
    t.Get(u"ItemByID", 2, JointByKey<std::int32_t, &Self::get_ItemByID>);
    t.Get(u"Count", 3, [](Self& self, Args, Variant* result) {
      std::int32_t count = 0;
      const HRESULT hr = self.get_Count(&count);
      if (qvcom::Succeeded(hr)) *result = Variant(count);
      return hr;
    });
    t.Method(u"LinkLocale", 4, mxsLinkLocaleByName<Self>);
    return t;
  }();
  return table;
}
