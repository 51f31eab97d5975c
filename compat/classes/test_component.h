#pragma once
// A component library for the tests of class registration, creation and
// module information: two classes, one of them also served under a second
// class identifier that the library does not register itself.
#include <string_view>

#include "compat/classes/class_registration.h"
#include "compat/object/bstr.h"
#include "compat/object/unknown.h"

namespace qvtest {

struct ITestObject : qvcom::IUnknown {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{5C0B7F0E-2A41-4E0B-9D6A-1F2E3D4C5B6A}");
  using Base = qvcom::IUnknown;
  virtual qvcom::HRESULT GetClassName(qvcom::Bstr* name) = 0;
  // The state of the named event as the library sees it: -1 none, 0 reset, 1 set.
  virtual qvcom::HRESULT GetEventState(std::u16string_view eventName, int* state) = 0;
};

inline constexpr qvcom::ClassInfo kGreeterClass{qvcom::MakeGuid("{0D6B3F59-6C1E-4B2A-8F53-0A1B2C3D4E01}"),
                                                u"qvTest.Greeter.1", u"qvTest.Greeter", u"Greeter Class", u"Apartment"};
inline constexpr qvcom::ClassInfo kCounterClass{qvcom::MakeGuid("{0D6B3F59-6C1E-4B2A-8F53-0A1B2C3D4E02}"),
                                                u"qvTest.Counter.1", u"qvTest.Counter", u"Counter Class", u"Both"};
// The counter under its second identifier, which a program registers.
inline constexpr qvcom::ClassInfo kCounterAliasClass{qvcom::MakeGuid("{0D6B3F59-6C1E-4B2A-8F53-0A1B2C3D4E03}"),
                                                     u"qvTest.CounterAlias.1", u"qvTest.CounterAlias",
                                                     u"Counter alias for one program only", u"Apartment"};

}  // namespace qvtest
