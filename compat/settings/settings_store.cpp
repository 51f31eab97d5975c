#include "compat/settings/settings_store.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "compat/file/replace_check.h"
#include "compat/object/diagnostics.h"
#include "compat/settings/settings_file.h"
#include "compat/settings/settings_text.h"
#include "compat/settings/settings_trust.h"
#include "compat/text/unicode.h"

namespace qvsettings {
namespace {

using qvcom::HRESULT;

constexpr std::u16string_view kNoticeCaption = u"Settings";

std::u16string U16(const std::string& utf8) { return qvtext::Utf8ToUtf16(utf8); }

// A damaged file is reported once per version of it, not at every read.
void ReportUnusable(const std::filesystem::path& file, const std::string& stamp, const std::string& reason) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  {
    std::lock_guard lock(mutex);
    if (!reported.insert(file.string() + '|' + stamp).second) return;
  }
  qvcom::ShowNotice(kNoticeCaption, u"The settings file '" + U16(file.string()) + u"' cannot be used (" + U16(reason) +
                                        u"); it counts as empty.");
}

struct LoadedTree {
  std::optional<SettingsTree> tree;  // nothing when the file is damaged or unreadable
  std::string bytes;                 // the file as read
  FileContent::Status status = FileContent::Status::kMissing;
  int error = 0;
  bool notUsersOwn = false;  // refused, whatever it holds
};

LoadedTree LoadFile(const std::filesystem::path& file) {
  LoadedTree loaded;
  if (file.empty()) return loaded;
  // Another user's settings could name their library for the programs to
  // load: such a file counts as unusable, never as the user's own.
  if (const std::optional<std::string> why = WhyNotUsersOwn(file)) {
    loaded.status = FileContent::Status::kUnreadable;
    loaded.notUsersOwn = true;
    ReportUnusable(file, "not the user's own: " + *why, *why);
    return loaded;
  }
  FileContent content = ReadWholeFile(file);
  loaded.status = content.status;
  loaded.error = content.error;
  switch (content.status) {
    case FileContent::Status::kMissing: loaded.tree.emplace(); break;
    case FileContent::Status::kUnreadable: ReportUnusable(file, "unreadable", std::strerror(content.error)); break;
    case FileContent::Status::kRead: {
      SettingsTextError error;
      loaded.tree = ReadSettingsText(content.bytes, &error);
      if (!loaded.tree) ReportUnusable(file, content.stamp, "line " + std::to_string(error.line) + ": " + error.reason);
      loaded.bytes = std::move(content.bytes);
      break;
    }
  }
  return loaded;
}

HRESULT FromErrno(int error) {
  return error == EACCES || error == EPERM || error == EROFS ? qvcom::E_ACCESSDENIED : qvcom::STG_E_WRITEFAULT;
}

}  // namespace

std::filesystem::path UserSettingsFile() {
  auto env = [](const char* name) -> std::string {
    const char* value = std::getenv(name);
    return value ? value : "";
  };
  if (std::string home = env("QUORVEL_CONFIG_HOME"); !home.empty()) return std::filesystem::path(home) / "settings";
  // The XDG rules ignore a relative XDG_CONFIG_HOME.
  if (std::string xdg = env("XDG_CONFIG_HOME"); !xdg.empty() && xdg.front() == '/')
    return std::filesystem::path(xdg) / "quorvel" / "settings";
  if (std::string home = env("HOME"); !home.empty())
    return std::filesystem::path(home) / ".config" / "quorvel" / "settings";
  return {};
}

SettingsTree SettingsStore::Load() const {
  LoadedTree loaded = LoadFile(file_);
  return loaded.tree ? std::move(*loaded.tree) : SettingsTree();
}

std::optional<std::u16string> SettingsStore::ReadString(std::u16string_view key, std::u16string_view name) const {
  return Load().FindString(key, name);
}

std::optional<std::int64_t> SettingsStore::ReadInteger(std::u16string_view key, std::u16string_view name) const {
  return Load().FindInteger(key, name);
}

bool SettingsStore::KeyExists(std::u16string_view key) const { return Load().FindKey(key) != nullptr; }

std::optional<KeyContents> SettingsStore::List(std::u16string_view key) const {
  const SettingsTree tree = Load();
  const SettingsKey* found = tree.FindKey(key);
  if (!found) return std::nullopt;
  KeyContents contents;
  for (const SettingsKey& subkey : found->Subkeys()) contents.subkeys.push_back(subkey.Name());
  contents.values = found->Values();
  return contents;
}

HRESULT SettingsStore::Update(const std::function<HRESULT(SettingsTree&)>& change) {
  if (file_.empty()) return qvcom::E_FAIL;
  int error = 0;
  if (file_.has_parent_path() && !CreatePrivateFolder(file_.parent_path(), &error)) return FromErrno(error);
  // Nothing is made in a folder that is not the user's own, not even the lock.
  if (const std::optional<std::string> why = WhyNotUsersOwn(file_)) {
    ReportUnusable(file_, "not the user's own: " + *why, *why);
    return qvcom::E_ACCESSDENIED;
  }
  // A folder that is a link is refused before the lock is made in it, as
  // the new file would be.
  qvfile::TargetFolder folder;
  if (const qvfile::Refusal refused = folder.Open(file_)) return FromErrno(refused.error);

  std::filesystem::path lockFile = file_;
  lockFile += ".lock";
  auto lock = FileLock::Acquire(lockFile, &error);
  if (!lock) return FromErrno(error);

  // Read again under the lock: another process may have changed the file.
  LoadedTree loaded = LoadFile(file_);
  if (loaded.status == FileContent::Status::kUnreadable)
    return loaded.notUsersOwn ? qvcom::E_ACCESSDENIED : qvcom::STG_E_READFAULT;
  const bool damaged = !loaded.tree;
  SettingsTree tree = damaged ? SettingsTree() : std::move(*loaded.tree);

  const HRESULT hr = change(tree);
  if (hr != qvcom::S_OK) return hr;

  if (damaged) {
    auto copy = KeepDamagedCopy(file_, &error);
    if (!copy) return FromErrno(error);
    qvcom::ShowNotice(kNoticeCaption, u"The damaged settings file was kept as '" + U16(copy->string()) +
                                          u"'; a new settings file was started.");
  }
  const std::string text = WriteSettingsText(tree);
  // A change that leaves the file as it was (a registration made again at
  // every start) needs no new file: no write, no sync, no rename.
  if (!damaged && loaded.status == FileContent::Status::kRead && text == loaded.bytes) return qvcom::S_OK;
  if (!ReplaceFileAtomically(file_, text, &error)) return FromErrno(error);
  return qvcom::S_OK;
}

HRESULT SettingsStore::WriteValue(std::u16string_view key, std::u16string_view name, ValueData data) {
  return Update([&](SettingsTree& tree) {
    SettingsKey* target = tree.CreateKey(key);
    if (!target) return qvcom::E_INVALIDARG;
    target->SetValue(name, std::move(data));
    return qvcom::S_OK;
  });
}

HRESULT SettingsStore::WriteString(std::u16string_view key, std::u16string_view name, std::u16string_view value) {
  return WriteValue(key, name, std::u16string(value));
}

HRESULT SettingsStore::WriteInt32(std::u16string_view key, std::u16string_view name, std::int32_t value) {
  return WriteValue(key, name, value);
}

HRESULT SettingsStore::WriteInt64(std::u16string_view key, std::u16string_view name, std::int64_t value) {
  return WriteValue(key, name, value);
}

HRESULT SettingsStore::DeleteValue(std::u16string_view key, std::u16string_view name) {
  if (!SplitKeyPath(key)) return qvcom::E_INVALIDARG;
  return Update([&](SettingsTree& tree) {
    const SettingsTree& view = tree;
    if (!view.FindValue(key, name)) return qvcom::S_FALSE;
    tree.CreateKey(key)->RemoveValue(name);
    return qvcom::S_OK;
  });
}

HRESULT SettingsStore::DeleteKey(std::u16string_view key) {
  auto parts = SplitKeyPath(key);
  if (!parts || parts->empty()) return qvcom::E_INVALIDARG;
  return Update([&](SettingsTree& tree) { return tree.DeleteKey(key) ? qvcom::S_OK : qvcom::S_FALSE; });
}

}  // namespace qvsettings
