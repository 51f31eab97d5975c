/*
 * Links the message table to a locale manager and fills it. The constructor's order matters: the
 * link and the language must be in place before FillMessageTable, because each text is localized
 * as it is added.
 */
#include "common/catalogue/cntInfoOutput.h"

#include "common/catalogue/cntMessageCatalogue.h"
#include "compat/classes/class_creation.h"
#include "locale/LocaleManagerClass.h"

namespace {

// Relative to the program's folder <root>/sys/exec, which the program makes
// the current directory before it creates components.
constexpr char16_t kTranslationFolder[] = u"../../lib/locale/LC_MESSAGES";
constexpr char16_t kTranslationPrefix[] = u"Quorvel";
constexpr std::int32_t kEnglishUnitedKingdom = 2057;

}  // namespace

cntInfoOutput::cntInfoOutput(bool debugLanguage) {
  ConnectLocaleManager();
  if (debugLanguage && GetLocale()) GetLocale()->SetCurrentLCID(kEnglishUnitedKingdom);
  FillMessageTable();
}

void cntInfoOutput::ConnectLocaleManager() {
  // Dropping the link first means that a failed creation leaves the object unlinked, not tied to
  // an earlier manager.
  SetLocale(nullptr, 0);
  qvcom::ComPtr<ILocaleManager> manager;
  if (qvcom::Failed(qvcom::CreateInstance(kLocaleManagerClass.clsid, ILocaleManager::iid, manager.PutVoid())) ||
      !manager)
    return;
  manager->AddSearchPath(qvcom::Bstr(kTranslationFolder));
  std::int32_t cookie = 0;
  manager->GetLangFileCookie(0, qvcom::Bstr(kTranslationPrefix), &cookie);
  SetLocale(manager.Get(), cookie);
}

void cntInfoOutput::FillMessageTable() { cntFillMessageCatalogue(*this); }

std::optional<std::u16string> cntInfoOutput::TranslateText(const std::u16string& text) {
  ILocaleManager* manager = GetLocale();
  if (!manager) return std::nullopt;
  qvcom::Bstr translated;
  // A failed lookup gives an empty text, which callers can tell from the nullopt that means no
  // manager is linked.
  if (qvcom::Failed(manager->LocalizeString(GetCookie(), qvcom::Bstr(text), nullptr, &translated))) return u"";
  return translated.Str();
}
