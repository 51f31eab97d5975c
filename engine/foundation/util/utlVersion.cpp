#include "engine/foundation/util/utlVersion.h"

#include <filesystem>

#include "compat/module/module_version.h"

int utlVersion::Load(const char16_t* modulePath) {
  modulePath_ = utlBstring(modulePath);
  fileVersion_.reset();
  if (modulePath_.empty()) return 0;
  const auto version = qvmodule::ReadModuleVersion(std::filesystem::path(modulePath_.ToUtf8()));
  if (!version) return 0;
  fileVersion_ = utlBstring::FromUtf8(version->fileVersionText);
  return 1;
}

utlBstring utlVersion::GetFileVersion() const { return fileVersion_.value_or(utlBstring()); }

utlBstring utlVersion::GetShortVersion() const { return ShortVersionOf(GetFileVersion()); }

void utlVersion::GetShortVersionBSTR(qvcom::Bstr* out) const {
  if (out) *out = GetShortVersion().ToBstr();
}

utlBstring utlVersion::ShortVersionOf(std::u16string_view fileVersion) {
  const std::size_t first = fileVersion.find(u',');
  const std::size_t from = first == std::u16string_view::npos ? 0 : first + 1;
  if (from >= fileVersion.size()) return {};
  const std::size_t second = fileVersion.find(u',', from);
  if (second == std::u16string_view::npos) return {};
  return utlBstring(fileVersion.substr(0, second));
}
