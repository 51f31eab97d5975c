#pragma once
// The file version of a module, read from the version block that the build
// puts into it, whole ("3, 0, 17, 2") or cut to major and minor ("3, 0").
// The engine answers its version with the short form and accepts only a
// transformer whose version text is the same.
#include <optional>

#include "compat/object/bstr.h"
#include "engine/foundation/util/utlBstring.h"

class utlVersion {
 public:
  utlVersion() = default;
  virtual ~utlVersion() = default;

  // Reads the module's version block; non-zero on success. A null path is
  // the empty path. Called once, right after construction.
  int Load(const char16_t* modulePath);

  const utlBstring& GetModulePath() const { return modulePath_; }
  // Empty when nothing was loaded or the block has no file version.
  utlBstring GetFileVersion() const;
  // The file version up to, not including, its second comma; empty when it
  // has fewer than two commas.
  utlBstring GetShortVersion() const;
  void GetShortVersionBSTR(qvcom::Bstr* out) const;

  // The short-version rule on any version text.
  static utlBstring ShortVersionOf(std::u16string_view fileVersion);

 private:
  utlBstring modulePath_;
  std::optional<utlBstring> fileVersion_;
};
