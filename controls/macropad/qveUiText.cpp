/*
 * Looks up user interface texts through the locale manager of the given output object and falls
 * back to the key itself.
 */
#include "controls/macropad/qveUiText.h"

namespace qvemacropad {

std::u16string TranslateUiText(const utlInfoOutput& output, const char16_t* text) {
  ILocaleManager* locale = output.GetLocale();
  if (!locale) return text;
  qvcom::Bstr result;
  if (qvcom::Failed(locale->LocalizeString(output.GetCookie(), qvcom::Bstr(text), nullptr, &result)) || result.IsNull())
    return text;
  return result.Str();
}

std::u16string TranslateMenuText(const utlInfoOutput& output, const char16_t* text) {
  std::u16string translated = TranslateUiText(output, text);
  // In "Copy\tCtrl+C" the stored pair at 4 becomes one tab, so the search resumes at 5.
  for (std::size_t at = translated.find(u"\\t"); at != std::u16string::npos; at = translated.find(u"\\t", at + 1))
    translated.replace(at, 2, u"\t");
  return translated;
}

}  // namespace qvemacropad
