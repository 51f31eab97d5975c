#pragma once
// Argument helpers shared by the dispatch tables of the popup objects.
#include <cstdint>
#include <limits>
#include <span>

#include "compat/object/dispatch.h"

namespace qvlpopups {

using Args = std::span<qvcom::Variant>;

// The value of a property put: its last argument.
inline std::size_t PutIndex(Args args) { return args.empty() ? 0 : args.size() - 1; }

// A 16-bit argument, as a short parameter takes it.
inline qvcom::HRESULT ArgShort(Args args, std::size_t index, std::int16_t* out) {
  std::int32_t value = 0;
  if (const qvcom::HRESULT hr = qvcom::ArgInt(args, index, &value); qvcom::Failed(hr)) return hr;
  if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
    return qvcom::DISP_E_OVERFLOW;
  *out = static_cast<std::int16_t>(value);
  return qvcom::S_OK;
}

// Several string arguments from `first` on.
template <std::size_t N>
qvcom::HRESULT ArgStrings(Args args, std::size_t first, qvcom::Bstr (&out)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (const qvcom::HRESULT hr = qvcom::ArgString(args, first + i, &out[i]); qvcom::Failed(hr)) return hr;
  return qvcom::S_OK;
}

// A string argument that may be left out, or given empty or null: nothing then.
inline qvcom::HRESULT ArgOptionalString(Args args, std::size_t index, qvcom::Bstr* out) {
  if (index < args.size()) {
    const qvcom::Variant value = args[index].Dereferenced();
    if (value.IsEmpty() || value.IsNullValue()) {
      *out = qvcom::Bstr();
      return qvcom::S_OK;
    }
  }
  return qvcom::ArgString(args, index, out, qvcom::Bstr());
}

}  // namespace qvlpopups
