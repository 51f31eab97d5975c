// The locale manager's language-file search: candidate base names, the file
// for a language with its fallbacks, and the registration of files behind
// the cookies.
#include "locale/LangFileSearch.h"
#include "locale/LcidTable.h"
#include "locale/LocaleManager.h"

namespace {

// Compared exactly, after SplitPrefixes has trimmed the names and put them in lower case, so "ALL"
// in a client's list matches as well.
constexpr std::string_view kAllPrefix = "all";

}  // namespace

std::vector<std::string> LocaleManager::BuildSearchFolders(std::int32_t moduleId, const std::string& prefix) const {
  // An id that belongs to no module gives no folder, and the search goes on as if the id were 0.
  const std::optional<ModuleFolder> module = moduleId != 0 ? GetModuleFolder(moduleId) : std::nullopt;
  std::vector<std::string> candidates;
  // In each group the prefix comes before the module's own name.
  auto addFor = [&](const std::string& folder) {
    if (!prefix.empty()) candidates.push_back(folder + "/" + prefix);
    if (module) candidates.push_back(folder + "/" + module->baseName);
  };
  // Added folders come first, and the prefix is tried in all of them before the module's name.
  // With /a and /b, prefix p and module M the order is /a/p, /b/p, /a/M, /b/M, whereas addFor
  // would put /a/M second.
  if (!prefix.empty())
    for (const std::string& folder : searchFolders_) candidates.push_back(folder + "/" + prefix);
  if (module) {
    for (const std::string& folder : searchFolders_) candidates.push_back(folder + "/" + module->baseName);
    addFor(module->folder + langDir_);
    addFor(module->folder + dllDir_);
  }
  // path_ ends with a slash, so the folder name is appended directly. With neither prefix nor
  // module nothing is added, and the list comes back empty.
  addFor(path_ + langDir_);
  return candidates;
}

std::optional<LocaleManager::FoundFile> LocaleManager::FindLangFileForLCID(const std::vector<std::string>& candidates,
                                                                           std::int32_t lcid,
                                                                           const std::string& extension) const {
  // The abbreviation follows the base name without a separator: "/s/quorvel" for 0x0407 becomes
  // "/s/quorveldeu.po".
  const std::string suffix = GetLangAbbrev(lcid) + (extension.empty() ? defaultExtension_ : extension);
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (auto name = probe_(candidates[i] + suffix)) return FoundFile{i, std::move(*name)};
  return std::nullopt;
}

std::optional<LocaleManager::FoundFile> LocaleManager::FindLangFile(const std::vector<std::string>& candidates,
                                                                    const std::string& extension) const {
  // Language outranks folder: all candidates are tried for one language before the next language
  // gets a turn. For 0x0807 that means "des", then "deu", then the user's language. The method
  // takes no lock itself; its callers hold it while currentLcid_ is read.
  if (auto found = FindLangFileForLCID(candidates, currentLcid_, extension)) return found;
  const std::int32_t sublangDefault = DefaultSublangLCID(currentLcid_);
  // A language that is its own default sublanguage, such as 0x0407, would otherwise have the same
  // names probed twice.
  if (sublangDefault != currentLcid_)
    if (auto found = FindLangFileForLCID(candidates, sublangDefault, extension)) return found;
  const std::int32_t userDefault = UserDefaultLCID();
  if (userDefault != currentLcid_) return FindLangFileForLCID(candidates, userDefault, extension);
  return std::nullopt;
}

bool LocaleManager::LoadLangFiles(const std::vector<std::string>& prefixes, std::int32_t moduleId, LangFileSet& set) {
  // One empty prefix makes the loop run once, so that BuildSearchFolders offers the module's own
  // name.
  static const std::vector<std::string> kModuleOnly{std::string()};
  const std::vector<std::string>& wanted = moduleId != 0 && prefixes.empty() ? kModuleOnly : prefixes;
  bool servedBefore = true;
  for (const std::string& prefix : wanted) {
    if (prefix == kAllPrefix) {
      set.push_back(kAllFiles);
      // False also keeps the set from being compared with older ones, so each list that reaches
      // "all" gets a cookie of its own.
      return false;  // later prefixes are not looked at
    }
    const std::vector<std::string> candidates = BuildSearchFolders(moduleId, prefix);
    bool registered = false;
    // Keys are base names without language or extension, so a file is recognised whatever language
    // it was loaded for. The module id must match too, because two modules can share a candidate
    // in the main program's folder.
    for (const std::string& candidate : candidates) {
      const auto key = fileKeys_.find(candidate);
      if (key != fileKeys_.end() && langFiles_[static_cast<std::size_t>(key->second)]->ModuleId() == moduleId) {
        set.push_back(key->second);
        registered = true;
        break;
      }
    }
    if (registered) continue;

    servedBefore = false;
    std::string fileKey;
    std::string fileName;
    if (auto found = FindLangFile(candidates, defaultExtension_)) {
      fileKey = candidates[found->candidate];
      fileName = std::move(found->name);
    } else {
      // Where the file would be: a later change of language may find it.
      const std::optional<ModuleFolder> module = moduleId != 0 ? GetModuleFolder(moduleId) : std::nullopt;
      // The key equals a candidate in the main program's language folder, so the next request for
      // the same prefix and module finds this entry and does not register another.
      fileKey = path_ + langDir_ + "/" + (prefix.empty() && module ? module->baseName : prefix);
      fileName = fileKey;
    }
    auto file = std::make_unique<LangFile>();
    // Runs even when no file was found: the module id and the prefix handed over here are what
    // ReloadLangFiles searches with later.
    file->Load(fileName, moduleId, prefix);
    const auto index = static_cast<std::int32_t>(langFiles_.size());
    langFiles_.push_back(std::move(file));
    fileKeys_.emplace(fileKey, index);  // a key already there keeps its first file
    set.push_back(index);
  }
  return servedBefore;
}

bool LocaleManager::ReloadLangFiles() {
  for (const auto& [key, index] : fileKeys_) {
    LangFile& file = *langFiles_[static_cast<std::size_t>(index)];
    // The candidates are built afresh, so folders added since the file was registered count as
    // well.
    const auto found = FindLangFile(BuildSearchFolders(file.ModuleId(), file.Prefix()), defaultExtension_);
    // The object is refilled in place, so its index and the cookies holding it stay valid. One
    // without a file in the new language is marked unloaded but stays registered, and a later
    // change can load it again.
    if (found) file.Load(found->name, file.ModuleId(), file.Prefix());
    else
      file.MarkUnloaded();
  }
  return !fileKeys_.empty();
}
