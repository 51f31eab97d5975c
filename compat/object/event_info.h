#pragma once
// What a type library told a script host about an object's events: the
// interface its events come through and the names and ids of their
// members. A page connects a function to an event by name (attachEvent);
// the host finds the id here and connects a sink for that interface.
#include "compat/object/dispatch.h"

namespace qvcom {

struct IEventInfo : IUnknown {
  static constexpr IID iid = MakeGuid("{2B8F4C61-0D7E-4A93-B5C2-7E19A04D6C38}");
  using Base = IUnknown;
  // The object's default event interface (the one its connection point
  // container answers) and its members; the table lives as long as the
  // program. E_NOTIMPL when the object fires no events.
  virtual HRESULT GetEventInfo(IID* eventInterface, const TypeInfo** members) = 0;
};

// The id of the event `name` (ASCII case ignored, as members match);
// DISP_E_UNKNOWNNAME when the object has none of that name.
HRESULT FindEventId(IUnknown* source, std::u16string_view name, IID* eventInterface, DISPID* id);

}  // namespace qvcom
