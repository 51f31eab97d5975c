/*
 * Implements the locale manager's interface on top of the file search. A client first trades a
 * module id and prefixes for a cookie, which stands for an ordered set of indexes into the loaded
 * files, and then passes the cookie with each text to translate. Changing the language reloads the
 * files in place, so cookies handed out before keep working. Methods that change state take the
 * lock exclusively and readers share it; events are fired once it is released.
 */
#include "locale/LocaleManager.h"

#include <algorithm>
#include <mutex>

#include "compat/text/unicode.h"
#include "locale/LangFileSearch.h"
#include "locale/LcidTable.h"
#include "locale/LocaleErrors.h"
#include "locale/LocalizedText.h"

using qvcom::Bstr;
using qvcom::HRESULT;

LocaleManager::LocaleManager() : LocaleManager(&ExistingFileName) {}

LocaleManager::LocaleManager(FileProbe probe)
    : currentLcid_(UserDefaultLCID()), font_(LocaleFont::UserDefault()), probe_(std::move(probe)) {
  // Module 0 asks for the main program's own folder. If it is not found, path_ stays empty and the
  // language folder becomes a relative path.
  if (auto main = GetModuleFolder(0)) path_ = std::move(main->folder);
}

HRESULT LocaleManager::GetCurrentLCID(std::int32_t* lcid) {
  if (!lcid) return qvcom::E_POINTER;
  std::shared_lock lock(mutex_);
  *lcid = currentLcid_;
  return qvcom::S_OK;
}

HRESULT LocaleManager::SetCurrentLCID(std::int32_t lcid) {
  std::int32_t usable = 0;
  // The id is checked before anything changes, so a refused language leaves the current one and
  // its files as they were. CheckLCID takes no lock, which lets it run ahead of the one below.
  CheckLCID(lcid, &usable);
  if (!usable) return ReportLocaleError(kLcidCannotBeUsed);
  bool changed = false;
  {
    std::unique_lock lock(mutex_);
    const bool lcidChanged = lcid != currentLcid_;
    // This has to come before the reload, because FindLangFile reads currentLcid_ to choose the
    // files.
    currentLcid_ = lcid;
    // The reload runs even for the language already set: files that have appeared since are picked
    // up, and clients are told if any file is registered.
    const bool reloaded = ReloadLangFiles();
    changed = lcidChanged || reloaded;
  }
  if (changed) events_.Fire(ILocaleManagerEvents::kOnLCIDChanged);
  return qvcom::S_OK;
}

HRESULT LocaleManager::CheckLCID(std::int32_t lcid, std::int32_t* usable) {
  if (!usable) return qvcom::E_POINTER;
  *usable = FindLcid(lcid) ? 1 : 0;
  return qvcom::S_OK;
}

HRESULT LocaleManager::GetLangFileCookie(std::int32_t moduleId, Bstr prefixes, std::int32_t* cookie) {
  if (!cookie) return qvcom::E_POINTER;
  const std::string text = prefixes.ToUtf8();
  const std::string_view trimmed = TrimBlanks(text);
  // With a module id an empty list is allowed, as the module's own name is then searched for.
  if (trimmed.empty() && moduleId == 0) return ReportLocaleError(kEmptyPrefix);

  std::unique_lock lock(mutex_);
  LangFileSet set;
  const bool servedBefore = LoadLangFiles(SplitPrefixes(trimmed), moduleId, set);
  // The set is empty when the split yields no prefix and no module was given. A prefix whose file
  // is missing still gets an entry, so it does not end here.
  if (set.empty()) {
    lock.unlock();
    return ReportLocaleError(kNoFileForPrefixes);
  }
  // A newly registered index cannot occur in an older set, so comparing pays off only when all
  // files were known. The order counts: {0, 1} and {1, 0} have different cookies.
  if (servedBefore) {
    const auto same = std::find(cookieSets_.begin(), cookieSets_.end(), set);
    if (same != cookieSets_.end()) {
      *cookie = static_cast<std::int32_t>(same - cookieSets_.begin());
      return qvcom::S_OK;
    }
  }
  // Sets are appended and not removed, which keeps each cookie valid as a position in the vector.
  cookieSets_.push_back(std::move(set));
  *cookie = static_cast<std::int32_t>(cookieSets_.size() - 1);
  return qvcom::S_OK;
}

HRESULT LocaleManager::LocalizeString(std::int32_t cookie, Bstr text, const qvcom::SafeArray* args, Bstr* result) {
  return LocalizeStringEx(cookie, std::move(text), 0, args, result);
}

HRESULT LocaleManager::LocalizeStringEx(std::int32_t cookie, Bstr text, std::int32_t variant,
                                        const qvcom::SafeArray* args, Bstr* result) {
  if (!result) return qvcom::E_POINTER;
  std::shared_lock lock(mutex_);
  if (cookie < 0 || static_cast<std::size_t>(cookie) >= cookieSets_.size()) {
    lock.unlock();
    *result = Bstr();
    return ReportLocaleError(kInvalidCookie);
  }
  // The pointer leads into a loaded file's own storage. The shared lock must be held until the
  // text has been used, since a reload could replace it.
  const std::u16string* translation = Translate(cookieSets_[static_cast<std::size_t>(cookie)], text.Str(), variant);
  std::u16string out;
  // An untranslated text takes the same route, so its arguments are filled in too; S_FALSE tells
  // the caller that no translation was found.
  SubstituteArgumentsAndEscapes(StripContextMarker(translation ? *translation : text.Str()), args, out);
  *result = Bstr(std::move(out));
  return translation ? qvcom::S_OK : qvcom::S_FALSE;
}

const std::u16string* LocaleManager::Translate(const LangFileSet& set, const std::u16string& msgid,
                                               std::int32_t variant) const {
  for (auto index = set.begin(); index != set.end(); ++index) {
    if (*index == kAllFiles) {
      // Every file not asked yet, in the order they were registered.
      for (std::size_t file = 0; file < langFiles_.size(); ++file) {
        // Files named before kAllFiles have had their turn. With the set {2, -1} and four files,
        // file 2 is asked first and then 0, 1 and 3. Files registered after the cookie was made
        // take part as well.
        if (std::find(set.begin(), index, static_cast<std::int32_t>(file)) != index) continue;
        if (const auto* found = langFiles_[file]->Translate(msgid, variant)) return found;
      }
      return nullptr;
    }
    if (const auto* found = langFiles_[static_cast<std::size_t>(*index)]->Translate(msgid, variant)) return found;
  }
  return nullptr;
}

HRESULT LocaleManager::get_Path(Bstr* path) {
  if (!path) return qvcom::E_POINTER;
  std::shared_lock lock(mutex_);
  *path = Bstr::FromUtf8(path_);
  return qvcom::S_OK;
}

HRESULT LocaleManager::get_LangDir(Bstr* folder) {
  if (!folder) return qvcom::E_POINTER;
  std::shared_lock lock(mutex_);
  *folder = Bstr::FromUtf8(langDir_);
  return qvcom::S_OK;
}

HRESULT LocaleManager::FindLangFileName(std::int32_t moduleId, Bstr prefix, Bstr extension, Bstr* fileName) {
  if (!fileName) return qvcom::E_POINTER;
  std::shared_lock lock(mutex_);
  const auto found = FindLangFile(BuildSearchFolders(moduleId, prefix.ToUtf8()), extension.ToUtf8());
  // On failure fileName is left as the caller passed it.
  if (!found) return qvcom::E_FAIL;
  *fileName = Bstr::FromUtf8(found->name);
  return qvcom::S_OK;
}

HRESULT LocaleManager::FindResourceDLL(std::int32_t moduleId, Bstr prefix, Bstr* fileName) {
  return FindLangFileName(moduleId, std::move(prefix), Bstr(u".dll"), fileName);
}

HRESULT LocaleManager::GetCurrentFont(std::int16_t* charSet, Bstr* faceName) {
  if (!charSet || !faceName) return qvcom::E_POINTER;
  std::shared_lock lock(mutex_);
  *charSet = font_.charSet;
  *faceName = Bstr::FromUtf8(font_.faceName);
  return qvcom::S_OK;
}

HRESULT LocaleManager::SetCurrentFont(std::int16_t charSet, Bstr faceName) {
  {
    std::unique_lock lock(mutex_);
    // The low byte is kept: 204 stays 204, and -1 becomes 255.
    font_.charSet = static_cast<std::uint8_t>(charSet & 0xFF);
    font_.SetFaceName(faceName.ToUtf8());
  }
  // The font is not compared with the old one, so setting the same font again also notifies the
  // clients.
  events_.Fire(ILocaleManagerEvents::kOnFontChanged);
  return qvcom::S_OK;
}

HRESULT LocaleManager::AddSearchPath(Bstr folder) {
  std::unique_lock lock(mutex_);
  // The folder counts from the next search on; files already loaded stay until the language is set
  // again.
  searchFolders_.push_back(folder.ToUtf8());
  return qvcom::S_OK;
}

HRESULT LocaleManager::FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) {
  qvcom::SinkList* lists[] = {&events_};
  return qvcom::FindConnectionPointIn(static_cast<ILocaleManager*>(this), lists, eventInterface, out);
}
