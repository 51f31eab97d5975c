#pragma once
// The localisation interface as the reporting objects use it: a text (the
// English message key) goes in with its arguments, the user's language comes
// out. The locale manager component implements it; a reporting object holds
// one reference together with the translation-file cookie it was linked with.
#include <cstdint>

#include "compat/object/bstr.h"
#include "compat/object/guid.h"
#include "compat/object/hresult.h"
#include "compat/object/safearray.h"
#include "compat/object/unknown.h"

struct ILocaleManager : qvcom::IUnknown {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{84D9388C-88B1-4EA1-8DBC-59004CA91746}");
  using Base = qvcom::IUnknown;

  // Translates `text` through the translation files of `cookie` (the text
  // itself when none has it) and puts each argument in for its placeholder:
  // element 0 of `args` for %1 and so on. `args` is null when there are no
  // arguments. S_OK: translated; S_FALSE: the text was kept.
  virtual qvcom::HRESULT LocalizeString(std::int32_t cookie, qvcom::Bstr text, const qvcom::SafeArray* args,
                                        qvcom::Bstr* result) = 0;
};
