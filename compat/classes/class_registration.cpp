/*
 * Writes and removes the keys that tie a class identifier, its ProgIDs and its library path
 * together. WriteClassKeys and RemoveClassKeys work on whatever settings tree they are given; the
 * other functions run them inside one update of the user's store, or on a tree kept in this
 * process behind a mutex. Code that registers several classes as one change calls the tree
 * functions within an update of its own.
 */
#include "compat/classes/class_registration.h"

#include <mutex>

#include "compat/settings/settings_store.h"
#include "compat/text/unicode.h"

namespace qvcom {
namespace {

using qvsettings::SettingsKey;
using qvsettings::SettingsTree;

// Empty passes because it stands for "no ProgID". Other names must be a single key name: one such
// as CLSID\{...} would otherwise write into the keys of another class.
bool IsValidProgId(std::u16string_view progId) { return progId.empty() || qvsettings::IsValidKeyName(progId); }

// The value with the empty name is the key's default value.
void SetDefault(SettingsKey& key, std::u16string_view text) { key.SetValue(u"", std::u16string(text)); }

// True when the ProgID key names `clsid` as its class.
bool ProgIdNamesClass(const SettingsTree& tree, std::u16string_view progId, const CLSID& clsid) {
  auto text = tree.FindString(ProgIdKeyPath(progId) + u"\\CLSID", u"");
  // Text that doesn't parse gives an empty optional, which equals no identifier, so a damaged key
  // counts as not naming the class.
  return text && ParseClassId(*text) == clsid;
}

struct ThisRun {
  std::mutex mutex;
  SettingsTree classes;
};

// Created on first use; the language makes that initialization safe when several threads arrive
// together.
ThisRun& ClassesOfThisRun() {
  static auto* run = new ThisRun;  // never destroyed: objects may be created until the very end
  return *run;
}

}  // namespace

std::u16string ClassIdText(const CLSID& clsid) { return qvtext::AsciiToU16(clsid.ToString()); }

std::optional<CLSID> ParseClassId(std::u16string_view text) { return GUID::Parse(qvtext::Utf16ToUtf8(text)); }

std::u16string ClassKeyPath(const CLSID& clsid) {
  return std::u16string(kClassesKey) + u"\\CLSID\\" + ClassIdText(clsid);
}

std::u16string ProgIdKeyPath(std::u16string_view progId) {
  return std::u16string(kClassesKey) + u"\\" + std::u16string(progId);
}

HRESULT WriteClassKeys(SettingsTree& tree, const ClassInfo& info, std::u16string_view libraryPath) {
  // Both names are checked before the first key is created, so a refused class leaves the tree
  // unchanged. The tree for this run is written in place and relies on this.
  if (!IsValidProgId(info.progId) || !IsValidProgId(info.versionIndependentProgId)) return E_INVALIDARG;
  const std::u16string clsidText = ClassIdText(info.clsid);
  const std::u16string classKey = ClassKeyPath(info.clsid);

  SetDefault(*tree.CreateKey(classKey), info.description);
  SettingsKey& server = *tree.CreateKey(classKey + u"\\InprocServer32");
  SetDefault(server, libraryPath);
  // Removing the value matters when the class is registered again: a model left by an earlier
  // registration would otherwise stay.
  if (!info.threadingModel.empty()) server.SetValue(u"ThreadingModel", std::u16string(info.threadingModel));
  else
    server.RemoveValue(u"ThreadingModel");

  if (!info.progId.empty()) {
    SetDefault(*tree.CreateKey(classKey + u"\\ProgID"), info.progId);
    SettingsKey& key = *tree.CreateKey(ProgIdKeyPath(info.progId));
    SetDefault(key, info.description);
    SetDefault(key.SubkeyOrAdd(u"CLSID"), clsidText);
  }
  if (!info.versionIndependentProgId.empty()) {
    SetDefault(*tree.CreateKey(classKey + u"\\VersionIndependentProgID"), info.versionIndependentProgId);
    SettingsKey& key = *tree.CreateKey(ProgIdKeyPath(info.versionIndependentProgId));
    SetDefault(key, info.description);
    SetDefault(key.SubkeyOrAdd(u"CLSID"), clsidText);
    if (!info.progId.empty()) SetDefault(key.SubkeyOrAdd(u"CurVer"), info.progId);
  }
  return S_OK;
}

HRESULT RemoveClassKeys(SettingsTree& tree, const ClassInfo& info) {
  bool removed = false;
  // A ProgID that another class has taken over since stays with that class.
  for (std::u16string_view progId : {info.progId, info.versionIndependentProgId}) {
    // An invalid name is skipped rather than refused, so the class's remaining keys are still
    // removed.
    if (!progId.empty() && IsValidProgId(progId) && ProgIdNamesClass(tree, progId, info.clsid))
      removed |= tree.DeleteKey(ProgIdKeyPath(progId));
  }
  // `|=` always evaluates its right side, so the class key is deleted even when a ProgID key was
  // removed before.
  removed |= tree.DeleteKey(ClassKeyPath(info.clsid));
  return removed ? S_OK : S_FALSE;
}

HRESULT RegisterClass(const ClassInfo& info, std::u16string_view libraryPath) {
  return qvsettings::SettingsStore::User().Update(
      [&](SettingsTree& tree) { return WriteClassKeys(tree, info, libraryPath); });
}

HRESULT UnregisterClass(const ClassInfo& info) {
  const HRESULT hr =
      qvsettings::SettingsStore::User().Update([&](SettingsTree& tree) { return RemoveClassKeys(tree, info); });
  return hr == S_FALSE ? S_OK : hr;  // nothing left to remove is success too
}

HRESULT RegisterClassForThisRun(const ClassInfo& info, std::u16string_view libraryPath) {
  ThisRun& run = ClassesOfThisRun();
  std::lock_guard lock(run.mutex);
  return WriteClassKeys(run.classes, info, libraryPath);
}

// The mutex isn't recursive: `read` must not call this function or RegisterClassForThisRun, and
// must not keep the reference after it returns.
void ReadClassesOfThisRun(const std::function<void(const SettingsTree&)>& read) {
  ThisRun& run = ClassesOfThisRun();
  std::lock_guard lock(run.mutex);
  read(run.classes);
}

}  // namespace qvcom
