#pragma once
// The locale manager a page hands to LinkLocale: the VARIANT's dispatch
// pointer (also by reference) queried for ILocaleManager; null for
// anything else.
#include "compat/object/variant.h"
#include "engine/foundation/util/ILocaleManager.h"

inline qvcom::ComPtr<ILocaleManager> LocaleManagerOf(const qvcom::Variant* locale) {
  if (!locale) return {};
  const qvcom::Variant value = locale->Dereferenced();
  if (value.Type() != qvcom::VT_DISPATCH) return {};
  return qvcom::QueryAs<ILocaleManager>(value.DispatchValue());
}
