/*
 * Maps between LCIDs, POSIX locale names, abbreviations and language names, based on one constant
 * table. UserDefaultLCID reads the environment and passes the value to LcidFromPosixLocale, which
 * looks for an exact row and then for the language's default one. The remaining functions split an
 * LCID into its primary language and sublanguage or look up its row.
 */
#include "locale/LcidTable.h"

#include <array>
#include <cstdlib>

namespace {

// The upper bits of each LCID hold the sublanguage: 0x0807 is primary language 0x07 with
// sublanguage 2. The fallback for unknown territories needs a row with sublanguage 1 for each
// language.
constexpr std::array kLanguages = {
    LcidInfo{0x0409, "ENU", "en_US", 1252}, LcidInfo{0x0809, "ENG", "en_GB", 1252},
    LcidInfo{0x0C09, "ENA", "en_AU", 1252}, LcidInfo{0x1009, "ENC", "en_CA", 1252},
    LcidInfo{0x1409, "ENZ", "en_NZ", 1252}, LcidInfo{0x1809, "ENI", "en_IE", 1252},
    LcidInfo{0x1C09, "ENS", "en_ZA", 1252}, LcidInfo{0x2009, "ENJ", "en_JM", 1252},
    LcidInfo{0x2409, "ENB", "", 1252},  // Caribbean: no POSIX territory
    LcidInfo{0x2809, "ENL", "en_BZ", 1252}, LcidInfo{0x2C09, "ENT", "en_TT", 1252},
    LcidInfo{0x3009, "ENW", "en_ZW", 1252}, LcidInfo{0x3409, "ENP", "en_PH", 1252},
    LcidInfo{0x4009, "ENN", "en_IN", 1252}, LcidInfo{0x4409, "ENM", "en_MY", 1252},
    LcidInfo{0x4809, "ENE", "en_SG", 1252}, LcidInfo{0x0407, "DEU", "de_DE", 1252},
    LcidInfo{0x0807, "DES", "de_CH", 1252}, LcidInfo{0x0C07, "DEA", "de_AT", 1252},
    LcidInfo{0x1007, "DEL", "de_LU", 1252}, LcidInfo{0x1407, "DEC", "de_LI", 1252},
    LcidInfo{0x0419, "RUS", "ru_RU", 1251}, LcidInfo{0x0819, "RUM", "ru_MD", 1251},
};

// The '_' must follow directly, so that "d" does not pass for "de_DE". The size test keeps the
// index in range and rules out an empty name.
bool SameLanguage(std::string_view posixName, std::string_view language) {
  return posixName.size() > language.size() && posixName.substr(0, language.size()) == language &&
         posixName[language.size()] == '_';
}

}  // namespace

// The pointer leads into the constant table and stays valid for the whole run.
const LcidInfo* FindLcid(std::int32_t lcid) {
  for (const LcidInfo& info : kLanguages)
    if (info.lcid == lcid) return &info;
  return nullptr;
}

std::int32_t LcidFromPosixLocale(std::string_view name) {
  // Cuts off encoding and modifier: "de_CH.UTF-8@euro" becomes "de_CH", with the language "de".
  name = name.substr(0, name.find_first_of(".@"));
  const std::string_view language = name.substr(0, name.find('_'));
  if (language.empty()) return 0;
  for (const LcidInfo& info : kLanguages)
    if (info.posixName == name) return info.lcid;
  // Reached by "de" alone or by a territory without a row: "de_BE" gives 0x0407, as 0x0407 >> 10
  // is 1. "fr_FR" matches no row and gives 0.
  for (const LcidInfo& info : kLanguages)
    if (SameLanguage(info.posixName, language) && (info.lcid >> 10) == kSublangDefault) return info.lcid;
  return 0;
}

std::int32_t UserDefaultLCID() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset, so the next one is asked.
    if (!value || !*value) continue;
    // The first one set decides, even when it names a language we lack ("C").
    const std::int32_t lcid = LcidFromPosixLocale(value);
    return lcid ? lcid : kLcidEnglishUS;
  }
  return kLcidEnglishUS;
}

std::string GetLangAbbrev(std::int32_t lcid) {
  const LcidInfo* info = FindLcid(lcid == 0 ? UserDefaultLCID() : lcid);
  std::string abbreviation;
  if (!info) return abbreviation;
  // Plain arithmetic suffices because the abbreviations in the table consist of capital letters A
  // to Z only.
  for (char c : info->abbreviation) abbreviation += static_cast<char>(c - 'A' + 'a');
  return abbreviation;
}

// For 0x0C07 the sublanguage is 3, so the low ten bits, 0x07, are joined with 1 << 10 to give
// 0x0407.
std::int32_t DefaultSublangLCID(std::int32_t lcid) {
  if (((lcid >> 10) & 0x3F) == kSublangDefault) return lcid;
  return (lcid & 0x3FF) | (kSublangDefault << 10);
}

std::string_view EnglishLanguageName(std::int32_t lcid) {
  // Looking up the default sublanguage lets an LCID without a row of its own still get its
  // language's name. LCID 0 does not stand for the user's language here and gives an empty name.
  if (!FindLcid(DefaultSublangLCID(lcid))) return {};
  // A language added to the table needs a case here too, or its name stays empty.
  switch (lcid & 0x3FF) {
    case 0x09: return "English";
    case 0x07: return "German";
    case 0x19: return "Russian";
    default: return {};
  }
}
