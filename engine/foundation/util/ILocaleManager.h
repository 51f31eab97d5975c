#pragma once
// The localisation interface (type library LANGHUBLib). The reporting objects
// use LocalizeString: a text (the English message key) goes in with its
// arguments, the user's language comes out. The programs that create the
// locale manager also set the language, the search folders and the font, and
// take the translation-file cookies they hand to each component with it. A
// dual interface: the user-interface pages call it by name through IDispatch.
//
// Modules are named by their module id (compat/module/module_id.h): 0 is the
// main program. Texts are UTF-8 inside the manager, so every language fits.
// Methods are declared in the order of the type library's slots 7 to 19.
#include <cstdint>

#include "compat/object/bstr.h"
#include "compat/object/dispatch.h"
#include "compat/object/guid.h"
#include "compat/object/hresult.h"
#include "compat/object/safearray.h"

struct ILocaleManager : qvcom::IDispatch {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{84D9388C-88B1-4EA1-8DBC-59004CA91746}");
  using Base = qvcom::IDispatch;

  virtual qvcom::HRESULT GetCurrentLCID(std::int32_t* lcid) = 0;
  // Fails with 0x80042710 for an LCID that CheckLCID refuses.
  virtual qvcom::HRESULT SetCurrentLCID(std::int32_t lcid) = 0;
  // *usable := 1 when the language can be used, else 0.
  virtual qvcom::HRESULT CheckLCID(std::int32_t lcid, std::int32_t* usable) = 0;
  // The cookie of the translation files for a module and one or more
  // prefixes separated by ';' ("all": every file).
  virtual qvcom::HRESULT GetLangFileCookie(std::int32_t moduleId, qvcom::Bstr prefixes, std::int32_t* cookie) = 0;
  // Translates `text` through the translation files of `cookie` (the text
  // itself when none has it) and puts each argument in for its placeholder:
  // element 0 of `args` for %1 and so on. `args` is null when there are no
  // arguments. S_OK: translated; S_FALSE: the text was kept.
  virtual qvcom::HRESULT LocalizeString(std::int32_t cookie, qvcom::Bstr text, const qvcom::SafeArray* args,
                                        qvcom::Bstr* result) = 0;
  // The same, choosing the translation numbered `variant` where a text has several.
  virtual qvcom::HRESULT LocalizeStringEx(std::int32_t cookie, qvcom::Bstr text, std::int32_t variant,
                                          const qvcom::SafeArray* args, qvcom::Bstr* result) = 0;
  // The main program's folder, with a trailing '/'.
  virtual qvcom::HRESULT get_Path(qvcom::Bstr* path) = 0;
  // The language folder's name, "Lang".
  virtual qvcom::HRESULT get_LangDir(qvcom::Bstr* folder) = 0;
  // The first existing language-dependent file of a module and prefix with the
  // extension (".po" when empty); E_FAIL when there is none.
  virtual qvcom::HRESULT FindLangFileName(std::int32_t moduleId, qvcom::Bstr prefix, qvcom::Bstr extension,
                                          qvcom::Bstr* fileName) = 0;
  virtual qvcom::HRESULT GetCurrentFont(std::int16_t* charSet, qvcom::Bstr* faceName) = 0;
  virtual qvcom::HRESULT SetCurrentFont(std::int16_t charSet, qvcom::Bstr faceName) = 0;
  // FindLangFileName with the extension ".dll".
  virtual qvcom::HRESULT FindResourceDLL(std::int32_t moduleId, qvcom::Bstr prefix, qvcom::Bstr* fileName) = 0;
  // Appends a folder to the folders searched first.
  virtual qvcom::HRESULT AddSearchPath(qvcom::Bstr folder) = 0;
};

// The locale manager's event interface (_ILocaleManagerEvents): methods
// without arguments, called by id on each connected sink's IDispatch.
struct ILocaleManagerEvents {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{1932C0E3-FD91-46FC-90DD-DBD53E1F886F}");
  static constexpr qvcom::DISPID kOnLCIDChanged = 1;
  static constexpr qvcom::DISPID kOnFontChanged = 2;
};
