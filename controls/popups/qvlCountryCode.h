#pragma once
// GetCurrentLanguage's answer: the ISO 3166 three-letter code of the
// territory of the user's locale, as the environment names it (LC_ALL, then
// LC_ADDRESS, then LANG: "de_CH.UTF-8" gives "CHE"), mapped by a table of
// our own, so no locale needs to be installed. "USA" for a locale without a
// territory or with an unknown one.
#include <string>
#include <string_view>

// The code of a two-letter territory; empty for an unknown one.
std::u16string_view CountryCodeOfTerritory(std::string_view territory);
// The code for a locale name ("de_CH.UTF-8@euro").
std::u16string CountryCodeOfLocaleName(std::string_view name);
// The code for the user's locale as the environment gives it now.
std::u16string UserCountryCode();
