/*
 * Writes the program's class registration and browser options into a settings store, and takes
 * them out again. The public functions hand their work to Change, which runs it inside a single
 * SettingsStore::Update; the small writers for the application id, the class and the options are
 * shared between them. The kOptions table drives both writing and removal, so a row added there is
 * handled by both. RegisterScriptDebugging overwrites a value that the table also sets, so it
 * takes effect only when it runs after RegisterAtStart, and the next start puts the table's value
 * back.
 */
#include "shell/core/cntRegistration.h"

#include <functional>
#include <string>
#include <variant>

namespace {

using qvsettings::SettingsKey;
using qvsettings::SettingsTree;
using qvsettings::ValueData;

constexpr char16_t kClasses[] = u"Software\\Classes";
constexpr char16_t kContainer[] = u"Software\\Orvanta\\Quorvel\\Container";

// One row of the option tree, in one of three forms. Without a name, only the key is created. With
// a name and a text, the string is written and the number is ignored, as for FullScreen with "no".
// With a name and a null text, the number is written, as for ChannelSize with 11.
struct OptionValue {
  const char16_t* key;  // below the Container key; empty: the key itself
  const char16_t* name;
  const char16_t* text;  // a string value, or null for the number
  std::int32_t number;
};

// The browser option tree, value for value.
constexpr OptionValue kOptions[] = {
    {u"Desktop", u"ChannelSize", nullptr, 11},
    {u"Desktop", u"OEMSize", nullptr, 0},
    {u"Desktop", u"UpgradedFrom", nullptr, 271},
    {u"Desktop\\Components", u"DeskHtmlVersion", nullptr, 272},
    {u"Desktop\\Components", u"DeskHtmlMinorVersion", nullptr, 3},
    {u"Desktop\\Components", u"Settings", nullptr, 1},
    {u"Desktop\\Components", u"GeneralFlags", nullptr, 4},
    {u"Desktop\\General", nullptr, nullptr, 0},
    {u"Desktop\\SafeMode", nullptr, nullptr, 0},
    {u"Desktop\\Scheme", u"Edit", u"", 0},
    {u"Desktop\\Scheme", u"Display", u"", 0},
    {u"Help_Menu_URLs", nullptr, nullptr, 0},
    {u"International\\1250", u"IEFixedFontName", u"Courier New", 0},
    {u"International\\1250", u"IEPropFontName", u"Times New Roman", 0},
    {u"International\\1250", u"Script", u"Central European", 0},
    {u"International\\1251", u"IEFixedFontName", u"Courier New", 0},
    {u"International\\1251", u"IEPropFontName", u"Times New Roman", 0},
    {u"International\\1251", u"Script", u"Cyrillic", 0},
    {u"International\\1252", u"IEFixedFontName", u"Courier New", 0},
    {u"International\\1252", u"IEPropFontName", u"Times New Roman", 0},
    {u"International\\1252", u"Script", u"Western", 0},
    {u"International\\1253", u"IEFixedFontName", u"Courier New", 0},
    {u"International\\1253", u"IEPropFontName", u"Times New Roman", 0},
    {u"International\\1253", u"Script", u"Greek", 0},
    {u"International\\949", u"IEFixedFontName", u"Gulimche", 0},
    {u"International\\949", u"IEPropFontName", u"Gulim", 0},
    {u"International\\949", u"Script", u"Korean", 0},
    {u"International\\CpMRU", nullptr, nullptr, 0},
    {u"International\\Scripts\\3", u"IEPropFontName", u"Times New Roman", 0},
    {u"International\\Scripts\\3", u"IEFixedFontName", u"Courier New", 0},
    {u"Extensions\\CmdMapping", u"{6224f700-cba3-4071-b251-47cb894244cd}", nullptr, 8192},
    {u"Extensions\\CmdMapping", u"NextId", nullptr, 8194},
    {u"Extensions\\CmdMapping", u"{c95fe080-8f5d-11d2-a20b-00aa003c157a}", nullptr, 8193},
    {u"Main", u"Check_Associations", u"yes", 0},
    {u"Main", u"Use_DlgBox_Colors", u"yes", 0},
    {u"Main", u"Display Inline Images", u"yes", 0},
    {u"Main", u"Anchor Underline", u"yes", 0},
    {u"Main", u"Disable Script Debugger", u"yes", 0},
    {u"Main", u"FullScreen", u"no", 0},
    {u"Main", u"LastCheckedHi", nullptr, 29499597},
    {u"Main", u"Error Dlg Displayed On Every Error", u"no", 0},
    {u"Main", u"Error Dlg Details Pane Open", u"yes", 0},
    {u"Main", u"Use FormSuggest", u"yes", 0},
    {u"Main", u"Expand Alt Text", u"no", 0},
    {u"Main", u"Move System Caret", u"no", 0},
    {u"Main", u"NscSingleExpand", nullptr, 1},
    {u"Main", u"Page_Transitions", nullptr, 1},
    {u"Main", u"Enable Browser Extensions", u"yes", 0},
    {u"Main", u"Force Offscreen Composition", nullptr, 1},
    {u"Main", u"SmoothScroll", nullptr, 1},
    {u"Main", u"Enable AutoImageResize", u"no", 0},
    {u"Main", u"Enable_MyPics_Hoverbar", u"yes", 0},
    {u"Main", u"Play_Animations", u"yes", 0},
    {u"Main", u"Play_Background_Sounds", u"yes", 0},
    {u"Main", u"Display Inline Videos", u"yes", 0},
    {u"Main", u"Show image placeholders", nullptr, 0},
    {u"Security", u"Sending_Security", u"Medium", 0},
    {u"Security", u"Viewing_Security", u"Low", 0},
    {u"Security", u"Safety Warning Level", u"Query", 0},
    {u"Security\\P3Global", u"Enabled", nullptr, 1},
    {u"Settings", u"Anchor Color", u"0,0,255", 0},
    {u"Settings", u"Anchor Color Visited", u"128,0,128", 0},
    {u"Settings", u"Background Color", u"192,192,192", 0},
    {u"Settings", u"Text Color", u"0,0,0", 0},
    {u"Settings", u"Use Anchor Hover Color", u"No", 0},
};

// Adds the separator only when there is a key to add, so that an empty key gives the base path
// without a trailing backslash. For example, kContainer with u"Main" gives
// Software\Orvanta\Quorvel\Container\Main.
std::u16string Path(std::u16string_view base, std::u16string_view key) {
  std::u16string path(base);
  if (!key.empty()) path += u"\\" + std::u16string(key);
  return path;
}

void SetDefault(SettingsKey& key, std::u16string_view text) { key.SetValue(u"", std::u16string(text)); }

// Two keys that refer to one identifier: the key named by the id holds the display name, and the
// key named after the program leads back to the id. UnregisterProgram has to delete both.
void WriteAppId(SettingsTree& tree) {
  SetDefault(*tree.CreateKey(Path(kClasses, u"AppID\\" + std::u16string(kAppId))), u"cntContainer");
  tree.CreateKey(Path(kClasses, u"AppID\\quorvel"))->SetValue(u"AppID", std::u16string(kAppId));
}

void WriteClass(SettingsTree& tree) {
  const std::u16string clsid = kContIFaceClsid;
  // The keys form a chain that must agree: cntContIFace.cntContIFace names the versioned entry in
  // CurVer, the versioned entry names the class id in CLSID, and the class key names both entries
  // in return. A new version number has to change in each of these places and in
  // UnregisterProgram.
  SettingsKey& versioned = *tree.CreateKey(Path(kClasses, u"cntContIFace.cntContIFace.1"));
  SetDefault(versioned, u"cntContIFace Class");
  SetDefault(versioned.SubkeyOrAdd(u"CLSID"), clsid);
  SettingsKey& independent = *tree.CreateKey(Path(kClasses, u"cntContIFace.cntContIFace"));
  SetDefault(independent, u"cntContIFace Class");
  SetDefault(independent.SubkeyOrAdd(u"CurVer"), u"cntContIFace.cntContIFace.1");
  SettingsKey& cls = *tree.CreateKey(Path(kClasses, u"CLSID\\" + clsid));
  SetDefault(cls, u"cntContIFace Class");
  SetDefault(cls.SubkeyOrAdd(u"ProgID"), u"cntContIFace.cntContIFace.1");
  SetDefault(cls.SubkeyOrAdd(u"VersionIndependentProgID"), u"cntContIFace.cntContIFace");
  // The key's presence is the whole mark, so no value is set.
  cls.SubkeyOrAdd(u"Programmable");
  SetDefault(cls.SubkeyOrAdd(u"LocalServer32"), u"quorvel");
  // Ties the class to the key that WriteAppId creates, which is why the callers write both in the
  // same change.
  cls.SetValue(u"AppID", std::u16string(kAppId));
}

// Wraps a writer that returns nothing as the callback Update expects. The callback reports S_OK
// every time, so a failure code returned from here comes from Update itself.
qvcom::HRESULT Change(qvsettings::SettingsStore& store, const std::function<void(SettingsTree&)>& change) {
  return store.Update([&](SettingsTree& tree) {
    change(tree);
    return qvcom::S_OK;
  });
}

}  // namespace

qvcom::HRESULT RegisterProgram(qvsettings::SettingsStore& store) {
  return Change(store, [](SettingsTree& tree) {
    WriteAppId(tree);
    WriteClass(tree);
  });
}

namespace {

void WriteBrowserOptions(SettingsTree& tree) {
  for (const OptionValue& v : kOptions) {
    // Comes before the name check so that rows without a name still leave their key behind, as for
    // Desktop\SafeMode. Rows that share a key, such as those of Main, add to it one after another.
    SettingsKey& key = *tree.CreateKey(Path(kContainer, v.key));
    if (!v.name) continue;
    if (v.text) key.SetValue(v.name, std::u16string(v.text));
    else
      key.SetValue(v.name, v.number);
  }
}

}  // namespace

qvcom::HRESULT RegisterBrowserOptions(qvsettings::SettingsStore& store) { return Change(store, WriteBrowserOptions); }

// Calls the writers directly, because RegisterProgram and RegisterBrowserOptions would each run an
// Update of their own. Whatever was changed in a value listed in kOptions is overwritten here.
qvcom::HRESULT RegisterAtStart(qvsettings::SettingsStore& store) {
  return Change(store, [](SettingsTree& tree) {
    WriteAppId(tree);
    WriteClass(tree);
    WriteBrowserOptions(tree);
  });
}

qvcom::HRESULT RegisterScriptDebugging(qvsettings::SettingsStore& store) {
  return Change(store, [](SettingsTree& tree) {
    // Key, name and string type match the row in kOptions, so this replaces that value, and
    // UnregisterProgram removes it with the rest.
    tree.CreateKey(Path(kContainer, u"Main"))->SetValue(u"Disable Script Debugger", std::u16string(u"no"));
  });
}

// Deletes the class keys whole but clears the options value by value, so values that kOptions does
// not list survive. The loop asks FindKey before it calls CreateKey, so that unregistering does
// not create an option key that was absent.
qvcom::HRESULT UnregisterProgram(qvsettings::SettingsStore& store) {
  return Change(store, [](SettingsTree& tree) {
    const std::u16string clsid = kContIFaceClsid;
    // The result is kept for the last step, which depends on whether the class key was really
    // deleted.
    const bool classWent = tree.DeleteKey(Path(kClasses, u"CLSID\\" + clsid));
    tree.DeleteKey(Path(kClasses, u"cntContIFace.cntContIFace.1"));
    tree.DeleteKey(Path(kClasses, u"cntContIFace.cntContIFace"));
    // The option tree's keys stay; only its values go.
    for (const OptionValue& v : kOptions)
      if (v.name)
        if (tree.FindKey(Path(kContainer, v.key))) tree.CreateKey(Path(kContainer, v.key))->RemoveValue(v.name);
    // If deleting the class key returned false, both application id keys stay in place.
    if (classWent) {
      tree.DeleteKey(Path(kClasses, u"AppID\\" + std::u16string(kAppId)));
      tree.DeleteKey(Path(kClasses, u"AppID\\quorvel"));
    }
  });
}
