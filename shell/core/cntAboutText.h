#pragma once
// What the About dialog shows: the product's version texts, then three
// labelled lines (the command line, the user's language, the program's
// language), the labels given by the page as one text split at commas.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundation/util/ILocaleManager.h"

struct cntAboutLabels {
  std::u16string first, second, third;  // user's language, program language, command line
};
// The pieces between commas, empty ones skipped; missing labels are empty.
cntAboutLabels SplitAboutLabels(std::u16string_view arguments);

struct cntAboutTexts {
  std::u16string productVersion;  // the long form
  std::u16string legalCopyright, specialBuild, comments, companyName;
  std::u16string commandLine, userLanguage, programLanguage;
};
// The dialog's text: the version block's texts separated by blank lines,
// then the three lines "label: value" (CR LF between lines).
std::u16string AboutDialogText(const cntAboutTexts& texts, const cntAboutLabels& labels);

// The program's own texts for the language names: 305 "Russian",
// 306 "English", 307 "German"; empty for any other id.
std::u16string ProgramStringText(std::uint32_t id);
// The program's language by the locale manager's LCID: 1031 German, 1049
// Russian, anything else (and no manager) English; translated through the
// manager with the cookie when one is given.
std::u16string ProgramLanguage(ILocaleManager* locale, std::int32_t cookie);
