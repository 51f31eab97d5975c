/*
 * Reads the version block of the module this code runs in and joins its numbers into the text.
 */
#include "controls/popups/qvlPopupVersion.h"

#include <string>

#include "compat/module/module_path.h"
#include "compat/module/module_version.h"
#include "compat/text/numbers.h"

qvcom::HRESULT GetPopupLibraryVersion(qvcom::Bstr* version) {
  if (!version) return qvcom::E_POINTER;
  const std::optional<std::string> self = qvmodule::ThisModulePath();
  // A missing path skips the read; either failure ends in an empty text and S_OK.
  const auto block = self ? qvmodule::ReadModuleVersion(*self) : std::nullopt;
  // The library always carries its block; without one the text stays empty.
  std::u16string text;
  if (block) {
    for (std::size_t i = 0; i < block->fileVersion.size(); ++i) {
      if (i > 0) text += u", ";
      text += qvtext::FormatIntU16(block->fileVersion[i]);
    }
  }
  *version = qvcom::Bstr(std::move(text));
  return qvcom::S_OK;
}
