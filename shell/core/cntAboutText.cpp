/*
 * Joins the About dialog's text from ready strings and names the program's language.
 * AboutDialogText takes that language as a finished string, so ProgramLanguage, which alone needs
 * the locale manager, has to run before it.
 */
#include "shell/core/cntAboutText.h"

namespace {

constexpr std::uint32_t kRussian = 305, kEnglish = 306, kGerman = 307;

}  // namespace

cntAboutLabels SplitAboutLabels(std::u16string_view arguments) {
  cntAboutLabels labels;
  std::u16string* const slots[] = {&labels.first, &labels.second, &labels.third};
  std::size_t next = 0;
  // An empty piece uses up no slot, and whatever follows the third filled slot is dropped.
  while (!arguments.empty() && next < 3) {
    const std::size_t comma = arguments.find(u',');
    const std::u16string_view piece = arguments.substr(0, comma);
    arguments = comma == std::u16string_view::npos ? std::u16string_view() : arguments.substr(comma + 1);
    if (!piece.empty()) *slots[next++] = piece;
  }
  return labels;
}

std::u16string AboutDialogText(const cntAboutTexts& t, const cntAboutLabels& labels) {
  const std::u16string line = u"\r\n", gap = u"\r\n\r\n";
  // The labels are printed in the order third, first, second, so the command line leads.
  return t.productVersion + line + t.legalCopyright + gap + t.specialBuild + gap + t.comments + gap + t.companyName +
         gap + labels.third + u": " + t.commandLine + line + labels.first + u": " + t.userLanguage + line +
         labels.second + u": " + t.programLanguage;
}

std::u16string ProgramStringText(std::uint32_t id) {
  switch (id) {
    case kRussian: return u"Russian";
    case kEnglish: return u"English";
    case kGerman: return u"German";
    default: return {};
  }
}

std::u16string ProgramLanguage(ILocaleManager* locale, std::int32_t cookie) {
  std::int32_t lcid = 0;
  if (locale) locale->GetCurrentLCID(&lcid);
  // Without a manager lcid stays 0, which selects English.
  const std::u16string name = ProgramStringText(lcid == 1031 ? kGerman : lcid == 1049 ? kRussian : kEnglish);
  if (!locale) return name;
  qvcom::Bstr translated;
  // The English name is itself the message looked up, so it also serves when the lookup fails.
  if (qvcom::Failed(locale->LocalizeString(cookie, qvcom::Bstr(name), nullptr, &translated))) return name;
  return translated.Str();
}
