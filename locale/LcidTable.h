#pragma once
// The languages the locale manager knows, by LCID (primary language in bits
// 0 to 9, sublanguage in bits 10 to 15), and the user's language as the
// environment names it. Texts are UTF-8, which shows every language, so every
// LCID of the table can be used.
#include <cstdint>
#include <string>
#include <string_view>

struct LcidInfo {
  std::int32_t lcid;
  std::string_view abbreviation;  // three letters, as translation file names carry them ("DEU")
  std::string_view posixName;     // language_TERRITORY as in LANG ("de_DE"); empty: none
  std::int32_t ansiCodePage;      // the code page the language's texts used before UTF-8
};

inline constexpr std::int32_t kLcidEnglishUS = 0x0409;
inline constexpr std::int32_t kSublangDefault = 1;

// The table's row of an LCID; null for an unknown one.
const LcidInfo* FindLcid(std::int32_t lcid);

// The user's LCID from the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty: its language and territory, or the language's default
// sublanguage for a territory the table lacks; English (US) otherwise.
std::int32_t UserDefaultLCID();
// The LCID of a POSIX locale name ("de_CH.UTF-8@euro"); 0 when unknown.
std::int32_t LcidFromPosixLocale(std::string_view name);

// The three-letter abbreviation in lower case ("deu"); for LCID 0 the user's
// language's; empty for an unknown LCID.
std::string GetLangAbbrev(std::int32_t lcid);

// The English name of an LCID's language ("German" for every German LCID),
// as the system names it; empty for a language the table lacks.
std::string_view EnglishLanguageName(std::int32_t lcid);

// The LCID itself when its sublanguage is the default one, else its primary
// language with the default sublanguage.
std::int32_t DefaultSublangLCID(std::int32_t lcid);
