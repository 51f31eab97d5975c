/*
 * Resolves an event name to its id by asking the object for its event member table and scanning
 * that table in order, folding only ASCII letters.
 */
#include "compat/object/event_info.h"

namespace qvcom {

HRESULT FindEventId(IUnknown* source, std::u16string_view name, IID* eventInterface, DISPID* id) {
  if (!source || !eventInterface || !id) return E_POINTER;
  ComPtr<IEventInfo> info = QueryAs<IEventInfo>(source);
  if (!info) return E_NOINTERFACE;
  const TypeInfo* members = nullptr;
  // This call fills in the interface id, so it may be set even when the name is then not found;
  // `*id` is written only on a match.
  if (HRESULT hr = info->GetEventInfo(eventInterface, &members); Failed(hr)) return hr;
  if (!members) return DISP_E_UNKNOWNNAME;
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  for (const MemberInfo& m : members->members) {
    // Equal lengths keep m.name[i] in range below and stop a prefix such as "OnClic" from matching
    // "OnClick".
    if (m.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) same = lower(m.name[i]) == lower(name[i]);
    if (same) {
      *id = m.id;
      return S_OK;
    }
  }
  return DISP_E_UNKNOWNNAME;
}

}  // namespace qvcom
