#pragma once
// Reading the arguments of a control's members called by name, and
// writing an output a member may leave unset.
#include <cstdint>
#include <optional>
#include <span>

#include "compat/object/dispatch.h"
#include "engine/foundation/util/utlBstring.h"

#define QV_TRY(expression) \
  if (::qvcom::HRESULT hr_ = (expression); ::qvcom::Failed(hr_)) return hr_

namespace qvctl {

using DispatchArgs = std::span<qvcom::Variant>;

// The value of a property put (the last argument).
inline qvcom::HRESULT PutValue(DispatchArgs args, qvcom::Variant* value) {
  if (args.empty()) return qvcom::DISP_E_PARAMNOTOPTIONAL;
  *value = args.back().Dereferenced();
  return qvcom::S_OK;
}

inline qvcom::HRESULT PutText(DispatchArgs args, utlBstring* text) {
  qvcom::Variant value;
  QV_TRY(PutValue(args, &value));
  bool ok = false;
  const qvcom::Bstr bstr = value.ToBstr(&ok);
  if (!ok) return qvcom::DISP_E_TYPEMISMATCH;
  *text = utlBstring(bstr);
  return qvcom::S_OK;
}

inline qvcom::HRESULT PutInt(DispatchArgs args, std::int32_t* number) {
  qvcom::Variant value;
  QV_TRY(PutValue(args, &value));
  bool ok = false;
  *number = value.ToInt32(&ok);
  return ok ? qvcom::S_OK : qvcom::DISP_E_TYPEMISMATCH;
}

// A text argument; a missing one reads empty.
inline qvcom::HRESULT TextArg(DispatchArgs args, std::size_t index, utlBstring* text) {
  qvcom::Bstr bstr;
  QV_TRY(qvcom::ArgString(args, index, &bstr, qvcom::Bstr(u"")));
  *text = utlBstring(bstr);
  return qvcom::S_OK;
}

// An output the member left unset reaches the caller as an empty value.
inline void SetOptionalText(qvcom::Variant* result, const std::optional<utlBstring>& text) {
  if (text && result) *result = qvcom::Variant(text->ToBstr());
}

}  // namespace qvctl
