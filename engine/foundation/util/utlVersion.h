#pragma once
// The file version of a module, read from the version block that the build
// puts into it, whole ("3, 0, 17, 2") or cut to major and minor ("3, 0").
// The engine answers its version with the short form and accepts only a
// transformer whose version text is the same.
//
// The graphical program also reads its own block as a whole: the product
// version texts and the string values its About dialog and splash show.
#include <optional>
#include <string>

#include "compat/module/module_version.h"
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

  // Reads the whole version block of a module (the running program's own
  // file); what was read before is dropped first. Nothing read when the
  // file or its block is missing: every text below is then empty.
  void LoadVersionBlock(const std::string& modulePath);
  // The product version's four parts: "3, 2, 1, 45", or in the long form
  // "Quorvel 3.021 CodeBase 00045" (the minor part at least two digits, the
  // last at least four after a literal 0).
  std::u16string GetProductVersionText(bool longForm) const;
  std::u16string GetCompanyName() const { return GetString("CompanyName"); }
  std::u16string GetLegalCopyright() const { return GetString("LegalCopyright"); }
  std::u16string GetComments() const { return GetString("Comments"); }
  std::u16string GetSpecialBuild() const { return GetString("SpecialBuild"); }

  // The long form's rule on any four numbers.
  static std::u16string ProductVersionText(const std::uint16_t (&parts)[4], bool longForm);

 private:
  std::u16string GetString(std::string_view name) const;

  utlBstring modulePath_;
  std::optional<utlBstring> fileVersion_;
  std::optional<qvmodule::ModuleVersion> block_;
};
