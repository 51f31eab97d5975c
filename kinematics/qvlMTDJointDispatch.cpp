// The joint object's members by name, for the pages and the kinematics tree.
// Dispatch ids as the type library numbers them; a property put takes its
// value as the last argument.
#include "kinematics/qvlMTDJoint.h"

namespace {

using qvcom::HRESULT;
using qvcom::Variant;
using Args = std::span<Variant>;
using Self = qvlMTDJoint;

// Returns from the function it is used in. The result lives inside the if, so the macro can appear
// several times in one scope and as the body of a loop.
#define QV_TRY(expression) \
  if (HRESULT hr_ = (expression); qvcom::Failed(hr_)) return hr_

// The value of a property put: the last argument.
HRESULT PutValue(Args args, Variant* value) {
  // A put without any argument has no value to store. Otherwise the value is dereferenced, since a
  // script may pass a variable by reference.
  if (args.empty()) return qvcom::DISP_E_PARAMNOTOPTIONAL;
  *value = args.back().Dereferenced();
  return qvcom::S_OK;
}

template <class T, HRESULT (Self::*Method)(T*)>
HRESULT GetValue(Self& self, Args, Variant* result) {
  // The result is written only on success, so a failed getter leaves the caller's variant as it
  // was.
  T value{};
  const HRESULT hr = (self.*Method)(&value);
  if (qvcom::Succeeded(hr)) *result = Variant(value);
  return hr;
}

template <HRESULT (Self::*Method)(double)>
HRESULT PutNumber(Self& self, Args args, Variant*) {
  // The number goes on in the client's unit; the setter converts degrees itself. A value that is
  // not a number is refused before the joint is touched.
  Variant value;
  QV_TRY(PutValue(args, &value));
  bool ok = false;
  const double number = value.ToDouble(&ok);
  if (!ok) return qvcom::DISP_E_TYPEMISMATCH;
  return (self.*Method)(number);
}

template <HRESULT (Self::*Method)(qvcom::Variant*)>
HRESULT GetTriple(Self& self, Args, Variant* result) {
  return (self.*Method)(result);
}

template <HRESULT (Self::*Method)(double, double, double)>
HRESULT SetTriple(Self& self, Args args, Variant*) {
  // All three components are read before the setter runs, so a bad third argument leaves the joint
  // unchanged.
  double v[3] = {};
  for (std::size_t i = 0; i < 3; ++i) QV_TRY(qvcom::ArgDouble(args, i, &v[i]));
  return (self.*Method)(v[0], v[1], v[2]);
}

}  // namespace

const qvcom::DispatchTable<qvlMTDJoint>& qvlMTDJoint::DispatchMembers() {
  static const qvcom::DispatchTable<qvlMTDJoint> table = [] {
    qvcom::DispatchTable<qvlMTDJoint> t;
    // A get and a put of one property share an id and are told apart by the kind of call. The ids
    // belong to the published interface, so changing one breaks clients that have stored it.
    t.Get(u"Name", 1, GetValue<qvcom::Bstr, &Self::get_Name>);
    t.Put(u"Name", 1, [](Self& self, Args args, Variant*) {
      Variant value;
      QV_TRY(PutValue(args, &value));
      bool ok = false;
      const qvcom::Bstr name = value.ToBstr(&ok);
      if (!ok) return qvcom::DISP_E_TYPEMISMATCH;
      return self.put_Name(name);
    });
    // Location and TypedNumber have no put entry, which makes them read-only for scripts.
    t.Get(u"Location", 2, GetValue<std::int32_t, &Self::get_Location>);
    t.Get(u"TypedNumber", 3, GetValue<std::int32_t, &Self::get_TypedNumber>);
    t.Get(u"Type", 4, GetValue<std::int32_t, &Self::get_Type>);
    t.Put(u"Type", 4, [](Self& self, Args args, Variant*) {
      Variant value;
      QV_TRY(PutValue(args, &value));
      bool ok = false;
      const std::int32_t type = value.ToInt32(&ok);
      if (!ok) return qvcom::DISP_E_TYPEMISMATCH;
      return self.put_Type(type);
    });
    // GetVector and GetOrigin are methods, not properties, so scripts change them through the
    // matching Set method with three numbers and not by assignment.
    t.Method(u"GetVector", 5, GetTriple<&Self::GetVector>);
    t.Method(u"SetVector", 6, SetTriple<&Self::SetVector>);
    t.Method(u"GetOrigin", 7, GetTriple<&Self::GetOrigin>);
    t.Method(u"SetOrigin", 8, SetTriple<&Self::SetOrigin>);
    t.Get(u"MinimumValue", 9, GetValue<double, &Self::get_MinimumValue>);
    t.Put(u"MinimumValue", 9, PutNumber<&Self::put_MinimumValue>);
    t.Get(u"InitialValue", 10, GetValue<double, &Self::get_InitialValue>);
    t.Put(u"InitialValue", 10, PutNumber<&Self::put_InitialValue>);
    t.Get(u"MaximumValue", 11, GetValue<double, &Self::get_MaximumValue>);
    t.Put(u"MaximumValue", 11, PutNumber<&Self::put_MaximumValue>);
    t.Method(u"LinkLocale", 12, mxsLinkLocaleByName<Self>);
    return t;
  }();
  return table;
}
