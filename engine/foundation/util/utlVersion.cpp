/*
 * Reads version data from a module and turns it into text. Load keeps just the file version for
 * the short form, while LoadVersionBlock keeps the whole block for the product texts and named
 * strings. The two fill separate fields, so neither call supplies the other's getters.
 */
#include "engine/foundation/util/utlVersion.h"

#include <cstdio>
#include <filesystem>

#include "compat/module/module_version.h"
#include "compat/text/unicode.h"

int utlVersion::Load(const char16_t* modulePath) {
  modulePath_ = utlBstring(modulePath);
  fileVersion_.reset();
  if (modulePath_.empty()) return 0;
  const auto version = qvmodule::ReadModuleVersion(std::filesystem::path(modulePath_.ToUtf8()));
  // The path stays stored even when reading fails; only the file version is left unset.
  if (!version) return 0;
  fileVersion_ = utlBstring::FromUtf8(version->fileVersionText);
  return 1;
}

utlBstring utlVersion::GetFileVersion() const { return fileVersion_.value_or(utlBstring()); }

utlBstring utlVersion::GetShortVersion() const { return ShortVersionOf(GetFileVersion()); }

void utlVersion::GetShortVersionBSTR(qvcom::Bstr* out) const {
  if (out) *out = GetShortVersion().ToBstr();
}

// For "3, 0, 17, 2" the commas found are at 1 and 4, so the first four characters, "3, 0", are
// returned. With no comma at all, the second search starts at 0 and fails as well.
utlBstring utlVersion::ShortVersionOf(std::u16string_view fileVersion) {
  const std::size_t first = fileVersion.find(u',');
  const std::size_t from = first == std::u16string_view::npos ? 0 : first + 1;
  if (from >= fileVersion.size()) return {};
  const std::size_t second = fileVersion.find(u',', from);
  if (second == std::u16string_view::npos) return {};
  return utlBstring(fileVersion.substr(0, second));
}

void utlVersion::LoadVersionBlock(const std::string& modulePath) {
  block_.reset();
  if (modulePath.empty()) return;
  block_ = qvmodule::ReadModuleVersion(modulePath);
}

// The minor and third parts are printed without a separator: 3, 2, 1, 45 gives "3.021" and
// "00045". The longest result is 40 characters, which fits the buffer.
std::u16string utlVersion::ProductVersionText(const std::uint16_t (&parts)[4], bool longForm) {
  char text[64];
  if (longForm)
    std::snprintf(text, sizeof text, "Quorvel %u.%.2u%u CodeBase 0%.4u", unsigned{parts[0]}, unsigned{parts[1]},
                  unsigned{parts[2]}, unsigned{parts[3]});
  else
    std::snprintf(text, sizeof text, "%u, %u, %u, %u", unsigned{parts[0]}, unsigned{parts[1]}, unsigned{parts[2]},
                  unsigned{parts[3]});
  return qvtext::AsciiToU16(text);
}

std::u16string utlVersion::GetProductVersionText(bool longForm) const {
  // The stored text only decides whether there is a product version; the output is built from the
  // numbers.
  if (!block_ || block_->productVersionText.empty()) return {};
  const qvmodule::VersionNumbers& v = block_->productVersion;
  const std::uint16_t parts[4] = {v[0], v[1], v[2], v[3]};
  return ProductVersionText(parts, longForm);
}

std::u16string utlVersion::GetString(std::string_view name) const {
  return block_ ? qvtext::Utf8ToUtf16(block_->Value(name)) : std::u16string();
}
