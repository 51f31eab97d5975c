// The qvlPopups library as programs load it: registered, the popup classes
// created by either ProgID also after unregistration while the controls'
// ProgIDs go, their members by name with their ids, one Version text, and
// no toolkit loaded for any of it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "compat/classes/class_creation.h"
#include "compat/classes/class_table.h"
#include "compat/classes/component_library.h"
#include "compat/object/dispatch.h"
#include "compat/settings/settings_store.h"
#include "compat/testing/component_library.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "controls/popups/IqvlPopups.h"

namespace {

using qvcom::Bstr;
using qvcom::Variant;

// The tests also compare this text with the stored InprocServer32 value and with GetModulePath, so
// it has to be spelled exactly as the library reports its own path.
const std::string kLibrary = QV_POPUPS;

// One row drives several tests. `ids` is either empty or exactly as long as `members`, because one
// index walks both lists.
struct ClassCase {
  const qvcom::ClassInfo& info;
  qvcom::IID iid;
  std::vector<std::u16string> members;  // in slot order
  std::vector<qvcom::DISPID> ids = {};  // the members' ids; none: 1, 2, 3 ...
  // Also selects the classes whose Version is compared: the controls, marked false, are skipped
  // there.
  bool keptOnUnregistration = true;
};

// Where a row gives no ids, a member's place is its expected id, so moving a name changes what the
// test demands. The combo box needs its own list because 8 is unused: ComboForbiddenChars, the
// eighth name, has id 9.
const ClassCase kClasses[] = {
    {kDialogClass,
     IqvlDialog::iid,
     {u"ShowProgressDialog", u"Value", u"HideProgressDialog", u"Shown", u"DialogText", u"Version", u"ParentHWND",
      u"ShowTextEditDialog", u"ShowBlockNotesDialog", u"get_block_notes_n_frame", u"get_block_notes_text",
      u"CloseBlockNotesDialog", u"get_autosave", u"LinkLocale", u"SetText", u"getEditorText", u"SetBlockNotesText"}},
    {kPopupMenuClass,
     IqvlPopupMenu::iid,
     {u"PopUp", u"InsertItem", u"Clear", u"DeleteItem", u"Version", u"ParentHWND", u"DbgCallMenuCommand"}},
    {kCommonDialogsClass,
     IqvlCommonDialogs::iid,
     {u"ShowOpenFolder", u"Version", u"ShowOpenFile", u"ShowSaveFile", u"ParentHWND", u"GetName", u"ShowQVLDialog",
      u"ShowAddAsDialog", u"ShowMessageDialog", u"SetName", u"LinkLocale", u"DbgSetFormatAsName"}},
    {kUtilsClass,
     IqvlUtils::iid,
     {u"WriteUTF8", u"RegGetValue", u"RegSetValue", u"GetUserName", u"Help", u"GetModulePath", u"GetErrorString",
      u"GetCurrentLanguage", u"CreateGUID"}},
    {kComboBoxClass,
     IqvlComboBox::iid,
     {u"AddComboBoxItems", u"AddSingle", u"ComboBoxItemID", u"ComboBoxItemPos", u"ComboBoxItemName", u"ComboStyle",
      u"ComboWidth", u"ComboForbiddenChars", u"DelComboCurSelItem", u"CleanComboBox", u"ComboHWND", u"Disabled",
      u"SetComboBoxItemName", u"ComboLength", u"Remove", u"Rename", u"FindItemPos"},
     {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18},
     false},
    {kWebDialogClass, IqvlWebDialog::iid, {u"DlgCreate", u"DlgDestroy"}, {}, false},
    {kEditBoxClass,
     IuicEditBox::iid,
     {u"Font", u"SetValue", u"GetValue", u"ValueType", u"IsDisabled", u"DbgTypeText"},
     {-512, 1, 2, 3, 4, 5},
     false},
};

// Whether a library whose file name holds `part` is loaded in this process.
bool Loaded(const std::string& part) {
  // Linux lists each mapped file with its path here. The match is on part of a line, so "libgtk-3"
  // also finds a name with a version suffix.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// `settings_` is constructed before SetUp runs, so the temporary settings are in place by the time
// the component is loaded. A failed load ends the test before its body.
class PopupsLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(qvtest::LoadComponent(kLibrary)); }
  qvcom::ComPtr<qvcom::IDispatch> Create(std::u16string_view name) {
    qvcom::ComPtr<qvcom::IDispatch> object;
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value. A
    // failed creation is reported with the name, and the caller still gets the pointer.
    EXPECT_EQ(qvcom::CreateInstance(name, qvcom::IDispatch::iid, object.PutVoid()), qvcom::S_OK)
        << qvtext::Utf16ToUtf8(name);
    return object;
  }
  qvtest::TempUserSettings settings_;
};

// Checks the stored keys first and then unregisters, as the second half changes what the first
// half reads.
TEST_F(PopupsLibraryTest, ClassesAreRegisteredAtTheLibrarysPathAndKeptOnUnregistration) {
  const auto store = qvsettings::SettingsStore::User();
  for (const ClassCase& c : kClasses) {
    const std::u16string key = qvcom::ClassKeyPath(c.info.clsid);
    EXPECT_EQ(store.ReadString(key, u""), c.info.description);
    EXPECT_EQ(store.ReadString(key + u"\\InprocServer32", u""), qvtext::Utf8ToUtf16(kLibrary));
    // An absent ThreadingModel counts as empty, which matches a class that declares none.
    EXPECT_EQ(store.ReadString(key + u"\\InprocServer32", u"ThreadingModel").value_or(u""), c.info.threadingModel);
  }
  // Written out instead of taken from ClassInfo, so that a changed constant there is noticed.
  EXPECT_EQ(store.ReadString(u"Software\\Classes\\QvlPopups.qvlDialog\\CurVer", u""), u"QvlPopups.qvlDialog.1");
  EXPECT_EQ(store.ReadString(u"Software\\Classes\\qvlPopups.qvlUtils2", u""), u"qvlUtils2 Class");

  void* library = qvcom::LoadComponentLibrary(kLibrary);
  // Must hold before dlsym: with glibc a null handle searches the whole process instead of this
  // library.
  ASSERT_NE(library, nullptr);
  auto unregister = reinterpret_cast<qvcom::UnregisterServerEntry>(dlsym(library, qvcom::kUnregisterServerEntry));
  ASSERT_NE(unregister, nullptr);
  unregister();
  for (const ClassCase& c : kClasses) {
    for (std::u16string_view progId : {c.info.progId, c.info.versionIndependentProgId}) {
      qvcom::ComPtr<qvcom::IDispatch> object;
      // Compares success with the flag, so one line covers both outcomes; the controls may fail
      // with any error code.
      EXPECT_EQ(qvcom::Succeeded(qvcom::CreateInstance(progId, qvcom::IDispatch::iid, object.PutVoid())),
                c.keptOnUnregistration)
          << qvtext::Utf16ToUtf8(progId);
    }
  }
}

TEST_F(PopupsLibraryTest, EveryClassAnswersItsInterfaceAndItsMembersInSlotOrder) {
  for (const ClassCase& c : kClasses) {
    // Kept in a variable because the list below holds only views, which would dangle on a
    // temporary.
    const std::u16string classId = qvcom::ClassIdText(c.info.clsid);
    for (std::u16string_view name : {c.info.progId, c.info.versionIndependentProgId, std::u16string_view(classId)}) {
      qvcom::ComPtr<qvcom::IUnknown> object;
      // Asks for the class's own interface, while Create asks for IDispatch, so both are covered.
      ASSERT_EQ(qvcom::CreateInstance(name, c.iid, object.PutVoid()), qvcom::S_OK) << qvtext::Utf16ToUtf8(name);
    }
    auto object = Create(c.info.progId);
    for (std::size_t i = 0; i < c.members.size(); ++i) {
      qvcom::DISPID id = 0;
      EXPECT_EQ(object->GetIDOfName(c.members[i], &id), qvcom::S_OK) << qvtext::Utf16ToUtf8(c.members[i]);
      // At index 7 the dialog's ShowTextEditDialog must have id 8 (7 + 1), while the combo box
      // takes 9 from its list.
      EXPECT_EQ(id, c.ids.empty() ? static_cast<qvcom::DISPID>(i + 1) : c.ids[i]) << qvtext::Utf16ToUtf8(c.members[i]);
    }
  }
}

TEST_F(PopupsLibraryTest, VersionIsTheLibrarysFileVersionOnAllThree) {
  for (const ClassCase& c : kClasses) {
    // Leaves the dialog, the popup menu and the common dialogs. The utilities have no Version
    // member and are checked through GetModulePath below.
    if (c.iid == IqvlUtils::iid || !c.keptOnUnregistration) continue;
    Variant version;
    ASSERT_EQ(qvcom::GetProperty(Create(c.info.progId).Get(), u"Version", &version), qvcom::S_OK);
    EXPECT_EQ(version.StringValue(), u"1, 0, 11, 2");
  }
  Variant path;
  ASSERT_EQ(qvcom::CallMethod(Create(u"qvlPopups.qvlUtils2").Get(), u"GetModulePath", {}, &path), qvcom::S_OK);
  EXPECT_EQ(path.StringValue().Str(), qvtext::Utf8ToUtf16(kLibrary));
}

// Loaded looks at the whole process, so a toolkit still mapped from an earlier test in the same
// run would fail this one too.
TEST_F(PopupsLibraryTest, RegisteringAndCreatingLoadNoToolkit) {
  for (const ClassCase& c : kClasses) Create(c.info.progId);
  // Calls that need no window run without it too.
  auto menu = Create(u"qvlPopups.qvlPopupMenu");
  EXPECT_EQ(qvcom::CallMethod(menu.Get(), u"InsertItem", {Variant(0), Variant(3), Variant(u"&Go")}), qvcom::S_OK);
  EXPECT_FALSE(Loaded("libgtk-3"));
  EXPECT_FALSE(Loaded("libgdk-3"));
  EXPECT_FALSE(Loaded("qvlPopupsViews"));
}

}  // namespace
