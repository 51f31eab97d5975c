/*
 * Implements the helper calls pages make for files, settings, user, language and GUIDs. Each
 * method checks its output pointer, if it has one, and leaves the real work to a helper or the
 * system. WriteUTF8 and GetErrorString share `lastError_`: the first clears or fills it, the
 * second reads it. The two registry calls translate their key text the same way, so a value
 * written by one is found by the other.
 */
#include "controls/popups/qvlUtils.h"

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>

#include "compat/module/module_path.h"
#include "compat/settings/settings_store.h"
#include "compat/text/numbers.h"
#include "compat/text/path_text.h"
#include "compat/text/unicode.h"
#include "controls/popups/qvlCountryCode.h"
#include "controls/popups/qvlHelpTarget.h"
#include "controls/popups/qvlRegistryKey.h"
#include "controls/popups/qvlUtf8File.h"
#include "controls/popups/qvlViewsLoader.h"
#include "engine/foundation/util/utlInfoOutput.h"

using qvcom::Bstr;
using qvcom::HRESULT;

namespace {

// The types RegSetValue accepts. Only kNumber is stored as an integer; the other three are stored
// as text.
enum RegistryType : std::int32_t { kString = 1, kBinary = 3, kNumber = 4, kMultiString = 7 };

std::u16string SystemText(int code) { return utlInfoOutput::SystemErrorText(code); }

// Up to the first NUL, as the registry's strings were read.
std::u16string UpToNul(const std::u16string& text) { return text.substr(0, text.find(u'\0')); }

}  // namespace

// A failed write returns S_FALSE, which still counts as success for an HRESULT, so callers have to
// look at `result`. A null `text` writes an empty file.
HRESULT qvlUtils::WriteUTF8(Bstr* text, Bstr path, std::int32_t* result) {
  if (!result) return qvcom::E_POINTER;
  lastError_.clear();
  const std::u16string content = text ? UpToNul(text->Str()) : std::u16string();
  // Stands only if the path has no byte form; otherwise a failing write replaces it, and an empty
  // reason then selects the system's text.
  std::string reason = "no file can have that name";
  // At the name's bytes as given (qvtext::PathToUtf16), never at another
  // name that its text resembles.
  const std::optional<std::string> name = qvtext::PathToBytes(path.View());
  const int error = name ? WriteUtf8File(content, *name, &reason) : EINVAL;
  if (error == 0) {
    *result = 1;
    return qvcom::S_OK;
  }
  lastError_ = reason.empty() ? SystemText(error) : qvtext::Utf8ToUtf16(reason);
  *result = 0;
  return qvcom::S_FALSE;
}

HRESULT qvlUtils::RegGetValue(Bstr key, Bstr name, Bstr* data) {
  if (!data) return qvcom::E_POINTER;
  *data = Bstr(u"");
  const auto path = SettingsPathOfRegistryKey(key);
  if (!path) return qvcom::E_FAIL;
  const qvsettings::SettingsTree store = qvsettings::SettingsStore::User().Load();
  if (!store.FindKey(*path)) return qvcom::E_FAIL;
  // Points into `store`, which therefore has to stay alive until the value is converted.
  const qvsettings::ValueData* value = store.FindValue(*path, name);
  if (!value) return qvcom::E_FAIL;
  switch (qvsettings::TypeOf(*value)) {
    case qvsettings::ValueType::kString: *data = Bstr(UpToNul(std::get<std::u16string>(*value))); break;
    case qvsettings::ValueType::kInt32: *data = Bstr(qvtext::FormatIntU16(std::get<std::int32_t>(*value))); break;
    case qvsettings::ValueType::kInt64: break;  // a type the pages never read: empty
  }
  return qvcom::S_OK;
}

HRESULT qvlUtils::RegSetValue(Bstr key, std::int32_t type, Bstr name, Bstr data) {
  if (type != kString && type != kBinary && type != kNumber && type != kMultiString) return qvcom::E_FAIL;
  const auto path = SettingsPathOfRegistryKey(key);
  if (!path) return qvcom::E_FAIL;
  const HRESULT hr = qvsettings::SettingsStore::User().Update([&](qvsettings::SettingsTree& tree) {
    qvsettings::SettingsKey* target = tree.CreateKey(*path);
    if (!target) return qvcom::E_INVALIDARG;
    // CreateKey has already made the key by now, so a null name creates it without a value.
    if (name.IsNull()) return qvcom::S_OK;  // the key alone
    if (type == kNumber) {
      const std::int64_t number = qvtext::ParseIntPrefix(data.View());
      // Clamped so that a large number does not wrap: "3000000000" is stored as 2147483647.
      target->SetValue(name, static_cast<std::int32_t>(std::clamp<std::int64_t>(number, INT32_MIN, INT32_MAX)));
    } else {
      // Passed on uncut; RegGetValue stops at the first NUL when it reads the text back.
      target->SetValue(name, data.Str());
    }
    return qvcom::S_OK;
  });
  // A write the store refuses is a failure.
  return qvcom::Failed(hr) ? qvcom::E_FAIL : qvcom::S_OK;
}

HRESULT qvlUtils::GetUserName(Bstr* name) {
  if (!name) return qvcom::E_POINTER;
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  // getpwuid_r returns 0 with a null `found` when the user has no entry, so both are checked. The
  // name lies in `buffer` and must be converted before returning.
  if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found || !found->pw_name ||
      !*found->pw_name)
    return qvcom::E_FAIL;
  *name = Bstr::FromUtf8(found->pw_name);
  return qvcom::S_OK;
}

HRESULT qvlUtils::Help(std::int32_t, Bstr file, std::int32_t) {
  // The desktop opens it later, if at all: Help always succeeds.
  if (qvlpopups::PopupViews* views = qvlpopups::Views()) views->OpenWithDesktop(HelpTargetOf(file));
  return qvcom::S_OK;
}

HRESULT qvlUtils::GetModulePath(qvcom::Variant* path) {
  if (!path) return qvcom::E_POINTER;
  *path = qvcom::Variant(Bstr::FromUtf8(qvmodule::ThisModulePath().value_or(std::string())));
  return qvcom::S_OK;
}

HRESULT qvlUtils::GetErrorString(Bstr* text) {
  if (!text) return qvcom::E_FAIL;
  // With no stored message the current errno is used, and its text is kept for later calls until
  // WriteUTF8 clears it.
  if (lastError_.empty()) lastError_ = SystemText(errno);
  *text = Bstr(lastError_);
  return qvcom::S_OK;
}

HRESULT qvlUtils::GetCurrentLanguage(Bstr* country) {
  if (!country) return qvcom::E_FAIL;
  *country = Bstr(UserCountryCode());
  return qvcom::S_OK;
}

HRESULT qvlUtils::CreateGUID(Bstr* text) {
  if (!text) return qvcom::E_FAIL;
  std::random_device source;
  qvcom::GUID guid;
  guid.data1 = source();
  guid.data2 = static_cast<std::uint16_t>(source());
  // Version 4 (random), variant 1.
  guid.data3 = static_cast<std::uint16_t>((source() & 0x0FFF) | 0x4000);
  // Two 32-bit draws fill the eight bytes of data4, lowest byte first.
  const std::uint32_t high = source(), low = source();
  for (int i = 0; i < 4; ++i) {
    guid.data4[i] = static_cast<std::uint8_t>(high >> (8 * i));
    guid.data4[4 + i] = static_cast<std::uint8_t>(low >> (8 * i));
  }
  // Forces the top two bits to 10, so 0xFF becomes 0xBF.
  guid.data4[0] = static_cast<std::uint8_t>((guid.data4[0] & 0x3F) | 0x80);
  *text = Bstr(FormatGuidText(guid));
  return qvcom::S_OK;
}

// Gives "guid" and 32 hex digits without separators, 36 characters plus the NUL in a buffer of 40.
// The third group is in lower case: 0x4BCD prints as "4bcd".
std::u16string FormatGuidText(const qvcom::GUID& guid) {
  char text[40];
  std::snprintf(text, sizeof text, "guid%08X%04X%04x%02X%02X%02X%02X%02X%02X%02X%02X", guid.data1, guid.data2,
                guid.data3, guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5],
                guid.data4[6], guid.data4[7]);
  return qvtext::AsciiToU16(text);
}
