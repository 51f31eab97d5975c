/*
 * Turns a locale name into a three-letter country code by plain text handling and a constant
 * table. The environment is read first, the territory is then cut out of the name, and a binary
 * search looks it up. An unknown territory travels back as an empty view, and only the function
 * taking a locale name turns that into the default, so callers of the territory lookup can still
 * tell that nothing was found. Nothing is cached, so a changed environment shows in the next call.
 */
#include "controls/popups/qvlCountryCode.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

// Both arrays have room for the terminating zero, two letters plus one and three plus one. The
// lookup builds string views from them, which find their length by that zero.
struct Country {
  char territory[3];
  char16_t code[4];
};

// ISO 3166-1: alpha-2 to alpha-3, sorted by alpha-2.
constexpr Country kCountries[] = {
    {"AD", u"AND"}, {"AE", u"ARE"}, {"AF", u"AFG"}, {"AG", u"ATG"}, {"AI", u"AIA"}, {"AL", u"ALB"}, {"AM", u"ARM"},
    {"AO", u"AGO"}, {"AQ", u"ATA"}, {"AR", u"ARG"}, {"AS", u"ASM"}, {"AT", u"AUT"}, {"AU", u"AUS"}, {"AW", u"ABW"},
    {"AX", u"ALA"}, {"AZ", u"AZE"}, {"BA", u"BIH"}, {"BB", u"BRB"}, {"BD", u"BGD"}, {"BE", u"BEL"}, {"BF", u"BFA"},
    {"BG", u"BGR"}, {"BH", u"BHR"}, {"BI", u"BDI"}, {"BJ", u"BEN"}, {"BL", u"BLM"}, {"BM", u"BMU"}, {"BN", u"BRN"},
    {"BO", u"BOL"}, {"BQ", u"BES"}, {"BR", u"BRA"}, {"BS", u"BHS"}, {"BT", u"BTN"}, {"BV", u"BVT"}, {"BW", u"BWA"},
    {"BY", u"BLR"}, {"BZ", u"BLZ"}, {"CA", u"CAN"}, {"CC", u"CCK"}, {"CD", u"COD"}, {"CF", u"CAF"}, {"CG", u"COG"},
    {"CH", u"CHE"}, {"CI", u"CIV"}, {"CK", u"COK"}, {"CL", u"CHL"}, {"CM", u"CMR"}, {"CN", u"CHN"}, {"CO", u"COL"},
    {"CR", u"CRI"}, {"CU", u"CUB"}, {"CV", u"CPV"}, {"CW", u"CUW"}, {"CX", u"CXR"}, {"CY", u"CYP"}, {"CZ", u"CZE"},
    {"DE", u"DEU"}, {"DJ", u"DJI"}, {"DK", u"DNK"}, {"DM", u"DMA"}, {"DO", u"DOM"}, {"DZ", u"DZA"}, {"EC", u"ECU"},
    {"EE", u"EST"}, {"EG", u"EGY"}, {"EH", u"ESH"}, {"ER", u"ERI"}, {"ES", u"ESP"}, {"ET", u"ETH"}, {"FI", u"FIN"},
    {"FJ", u"FJI"}, {"FK", u"FLK"}, {"FM", u"FSM"}, {"FO", u"FRO"}, {"FR", u"FRA"}, {"GA", u"GAB"}, {"GB", u"GBR"},
    {"GD", u"GRD"}, {"GE", u"GEO"}, {"GF", u"GUF"}, {"GG", u"GGY"}, {"GH", u"GHA"}, {"GI", u"GIB"}, {"GL", u"GRL"},
    {"GM", u"GMB"}, {"GN", u"GIN"}, {"GP", u"GLP"}, {"GQ", u"GNQ"}, {"GR", u"GRC"}, {"GS", u"SGS"}, {"GT", u"GTM"},
    {"GU", u"GUM"}, {"GW", u"GNB"}, {"GY", u"GUY"}, {"HK", u"HKG"}, {"HM", u"HMD"}, {"HN", u"HND"}, {"HR", u"HRV"},
    {"HT", u"HTI"}, {"HU", u"HUN"}, {"ID", u"IDN"}, {"IE", u"IRL"}, {"IL", u"ISR"}, {"IM", u"IMN"}, {"IN", u"IND"},
    {"IO", u"IOT"}, {"IQ", u"IRQ"}, {"IR", u"IRN"}, {"IS", u"ISL"}, {"IT", u"ITA"}, {"JE", u"JEY"}, {"JM", u"JAM"},
    {"JO", u"JOR"}, {"JP", u"JPN"}, {"KE", u"KEN"}, {"KG", u"KGZ"}, {"KH", u"KHM"}, {"KI", u"KIR"}, {"KM", u"COM"},
    {"KN", u"KNA"}, {"KP", u"PRK"}, {"KR", u"KOR"}, {"KW", u"KWT"}, {"KY", u"CYM"}, {"KZ", u"KAZ"}, {"LA", u"LAO"},
    {"LB", u"LBN"}, {"LC", u"LCA"}, {"LI", u"LIE"}, {"LK", u"LKA"}, {"LR", u"LBR"}, {"LS", u"LSO"}, {"LT", u"LTU"},
    {"LU", u"LUX"}, {"LV", u"LVA"}, {"LY", u"LBY"}, {"MA", u"MAR"}, {"MC", u"MCO"}, {"MD", u"MDA"}, {"ME", u"MNE"},
    {"MF", u"MAF"}, {"MG", u"MDG"}, {"MH", u"MHL"}, {"MK", u"MKD"}, {"ML", u"MLI"}, {"MM", u"MMR"}, {"MN", u"MNG"},
    {"MO", u"MAC"}, {"MP", u"MNP"}, {"MQ", u"MTQ"}, {"MR", u"MRT"}, {"MS", u"MSR"}, {"MT", u"MLT"}, {"MU", u"MUS"},
    {"MV", u"MDV"}, {"MW", u"MWI"}, {"MX", u"MEX"}, {"MY", u"MYS"}, {"MZ", u"MOZ"}, {"NA", u"NAM"}, {"NC", u"NCL"},
    {"NE", u"NER"}, {"NF", u"NFK"}, {"NG", u"NGA"}, {"NI", u"NIC"}, {"NL", u"NLD"}, {"NO", u"NOR"}, {"NP", u"NPL"},
    {"NR", u"NRU"}, {"NU", u"NIU"}, {"NZ", u"NZL"}, {"OM", u"OMN"}, {"PA", u"PAN"}, {"PE", u"PER"}, {"PF", u"PYF"},
    {"PG", u"PNG"}, {"PH", u"PHL"}, {"PK", u"PAK"}, {"PL", u"POL"}, {"PM", u"SPM"}, {"PN", u"PCN"}, {"PR", u"PRI"},
    {"PS", u"PSE"}, {"PT", u"PRT"}, {"PW", u"PLW"}, {"PY", u"PRY"}, {"QA", u"QAT"}, {"RE", u"REU"}, {"RO", u"ROU"},
    {"RS", u"SRB"}, {"RU", u"RUS"}, {"RW", u"RWA"}, {"SA", u"SAU"}, {"SB", u"SLB"}, {"SC", u"SYC"}, {"SD", u"SDN"},
    {"SE", u"SWE"}, {"SG", u"SGP"}, {"SH", u"SHN"}, {"SI", u"SVN"}, {"SJ", u"SJM"}, {"SK", u"SVK"}, {"SL", u"SLE"},
    {"SM", u"SMR"}, {"SN", u"SEN"}, {"SO", u"SOM"}, {"SR", u"SUR"}, {"SS", u"SSD"}, {"ST", u"STP"}, {"SV", u"SLV"},
    {"SX", u"SXM"}, {"SY", u"SYR"}, {"SZ", u"SWZ"}, {"TC", u"TCA"}, {"TD", u"TCD"}, {"TF", u"ATF"}, {"TG", u"TGO"},
    {"TH", u"THA"}, {"TJ", u"TJK"}, {"TK", u"TKL"}, {"TL", u"TLS"}, {"TM", u"TKM"}, {"TN", u"TUN"}, {"TO", u"TON"},
    {"TR", u"TUR"}, {"TT", u"TTO"}, {"TV", u"TUV"}, {"TW", u"TWN"}, {"TZ", u"TZA"}, {"UA", u"UKR"}, {"UG", u"UGA"},
    {"UM", u"UMI"}, {"US", u"USA"}, {"UY", u"URY"}, {"UZ", u"UZB"}, {"VA", u"VAT"}, {"VC", u"VCT"}, {"VE", u"VEN"},
    {"VG", u"VGB"}, {"VI", u"VIR"}, {"VN", u"VNM"}, {"VU", u"VUT"}, {"WF", u"WLF"}, {"WS", u"WSM"}, {"YE", u"YEM"},
    {"YT", u"MYT"}, {"ZA", u"ZAF"}, {"ZM", u"ZMB"}, {"ZW", u"ZWE"},
};

}  // namespace

// Matches exact capitals only, so "de" finds nothing. The view returned points into the constant
// table and stays valid for the whole run.
std::u16string_view CountryCodeOfTerritory(std::string_view territory) {
  // The binary search relies on the table being sorted by territory in byte order, not by the
  // three-letter code: KM stands among the K entries although its code is COM. An entry added out
  // of order could be missed, or hide others.
  const auto* found =
      std::lower_bound(std::begin(kCountries), std::end(kCountries), territory,
                       [](const Country& c, std::string_view t) { return std::string_view(c.territory) < t; });
  // lower_bound gives the first entry not below the one sought, which need not be equal: "DD"
  // lands on DE and must be rejected. "ZZ" lies past ZW and gives the end, so that test has to
  // come before the entry is read.
  if (found == std::end(kCountries) || std::string_view(found->territory) != territory) return {};
  return found->code;
}

std::u16string CountryCodeOfLocaleName(std::string_view name) {
  // Names such as "C" or "POSIX" have no underscore; the code then stays empty and the default
  // applies.
  const std::size_t underscore = name.find('_');
  std::u16string_view code;
  if (underscore != std::string_view::npos) {
    std::string_view territory = name.substr(underscore + 1);
    // Drops the encoding and the modifier: "de_CH.UTF-8@euro" leaves "CH.UTF-8@euro" after the
    // underscore and "CH" after this cut. With neither present, find_first_of gives npos and the
    // whole rest is kept.
    territory = territory.substr(0, territory.find_first_of(".@"));
    code = CountryCodeOfTerritory(territory);
  }
  // The conversion is written out because a string view does not turn into a string by itself. It
  // also copies the text, so the result is independent of the table.
  return std::u16string(code.empty() ? u"USA" : code);
}

std::u16string UserCountryCode() {
  // An empty variable counts as unset and the next one is tried. The first with a value decides
  // even if it names no territory: LC_ALL=C with LANG=de_DE.UTF-8 gives USA, not DEU.
  for (const char* variable : {"LC_ALL", "LC_ADDRESS", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return CountryCodeOfLocaleName(value);
  }
  return u"USA";
}
