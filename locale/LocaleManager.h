#pragma once
// The locale manager: the one object through which every component gets its
// texts in the user's language. It keeps the current language, finds and
// loads the translation files of modules and prefixes, hands out cookies for
// sets of them, translates texts with numbered arguments, keeps the
// user-interface font, and tells its clients when the language or the font
// changes.
//
// Several threads may call it at once (the engine's and the translator's
// workers localise while the client's thread works): every method runs under
// one lock, shared by those that only read, and events are fired after it is
// released, so a sink may call back.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "compat/object/connection.h"
#include "compat/object/dispatch.h"
#include "engine/foundation/util/ILocaleManager.h"
#include "locale/LangFile.h"
#include "locale/LocaleFont.h"

class LocaleManager final
    : public qvcom::DispatchObject<LocaleManager, ILocaleManager, qvcom::IConnectionPointContainer> {
 public:
  // Which existing file a name stands for (ExistingFileName by default).
  using FileProbe = std::function<std::optional<std::string>(const std::string& name)>;
  // An index of a cookie's set that stands for every loaded file.
  static constexpr std::int32_t kAllFiles = -1;

  LocaleManager();
  explicit LocaleManager(FileProbe probe);

  // ILocaleManager
  qvcom::HRESULT GetCurrentLCID(std::int32_t* lcid) override;
  qvcom::HRESULT SetCurrentLCID(std::int32_t lcid) override;
  qvcom::HRESULT CheckLCID(std::int32_t lcid, std::int32_t* usable) override;
  qvcom::HRESULT GetLangFileCookie(std::int32_t moduleId, qvcom::Bstr prefixes, std::int32_t* cookie) override;
  qvcom::HRESULT LocalizeString(std::int32_t cookie, qvcom::Bstr text, const qvcom::SafeArray* args,
                                qvcom::Bstr* result) override;
  qvcom::HRESULT LocalizeStringEx(std::int32_t cookie, qvcom::Bstr text, std::int32_t variant,
                                  const qvcom::SafeArray* args, qvcom::Bstr* result) override;
  qvcom::HRESULT get_Path(qvcom::Bstr* path) override;
  qvcom::HRESULT get_LangDir(qvcom::Bstr* folder) override;
  qvcom::HRESULT FindLangFileName(std::int32_t moduleId, qvcom::Bstr prefix, qvcom::Bstr extension,
                                  qvcom::Bstr* fileName) override;
  qvcom::HRESULT GetCurrentFont(std::int16_t* charSet, qvcom::Bstr* faceName) override;
  qvcom::HRESULT SetCurrentFont(std::int16_t charSet, qvcom::Bstr faceName) override;
  qvcom::HRESULT FindResourceDLL(std::int32_t moduleId, qvcom::Bstr prefix, qvcom::Bstr* fileName) override;
  qvcom::HRESULT AddSearchPath(qvcom::Bstr folder) override;

  // IConnectionPointContainer: the one connection point, for ILocaleManagerEvents.
  qvcom::HRESULT FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) override;

  static const qvcom::DispatchTable<LocaleManager>& DispatchMembers();

  // The language-file search, for the methods above and the tests.
  struct FoundFile {
    std::size_t candidate = 0;  // index into the candidates
    std::string name;           // the file's name as it exists
  };
  // Candidate base names, in search order, for a module (0: none) and a prefix.
  std::vector<std::string> BuildSearchFolders(std::int32_t moduleId, const std::string& prefix) const;
  // The first candidate with a file for `lcid` (name: candidate, language
  // abbreviation, extension; the default extension when it is empty).
  std::optional<FoundFile> FindLangFileForLCID(const std::vector<std::string>& candidates, std::int32_t lcid,
                                               const std::string& extension) const;
  // The same for the current LCID, then its default sublanguage, then the
  // user's LCID.
  std::optional<FoundFile> FindLangFile(const std::vector<std::string>& candidates, const std::string& extension) const;

 private:
  using LangFileSet = std::vector<std::int32_t>;

  // Registers the files of the prefixes, appending their indexes to `set`.
  // True when every prefix was served by a file registered before.
  bool LoadLangFiles(const std::vector<std::string>& prefixes, std::int32_t moduleId, LangFileSet& set);
  // Loads every registered file again for the current LCID; true when any is registered.
  bool ReloadLangFiles();
  // The first translation of `msgid` among the files of a set; null when none has one.
  const std::u16string* Translate(const LangFileSet& set, const std::u16string& msgid, std::int32_t variant) const;

  mutable std::shared_mutex mutex_;
  std::int32_t currentLcid_;
  std::string path_;  // the main program's folder, with a trailing '/'
  std::string langDir_ = "Lang";
  std::string dllDir_ = "../Lang/DLLs";
  std::string defaultExtension_ = ".po";
  LocaleFont font_;
  std::vector<std::string> searchFolders_;
  std::vector<std::unique_ptr<LangFile>> langFiles_;
  std::map<std::string, std::int32_t> fileKeys_;  // search key to index into langFiles_
  std::vector<LangFileSet> cookieSets_;           // a cookie is an index
  FileProbe probe_;
  qvcom::SinkList events_{ILocaleManagerEvents::iid};
};
