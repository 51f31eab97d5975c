// The project tree as pages meet it: created by ProgID, called by name,
// its events on a connected sink, its errors in the result, its menus
// translated through the locale manager.
#include <dlfcn.h>

#include <fstream>

#include <gtest/gtest.h>

#include "compat/classes/class_creation.h"
#include "compat/classes/class_table.h"
#include "compat/classes/component_library.h"
#include "compat/object/connection.h"
#include "compat/object/diagnostics.h"
#include "compat/settings/settings_store.h"
#include "compat/testing/component_library.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "controls/common/testing/EventRecorder.h"
#include "controls/projectview/qvlProjectViewClasses.h"
#include "controls/projectview/testing/ProjectTreeFixture.h"

namespace {

using qvcom::HRESULT;
using qvcom::Variant;
using Lines = std::vector<std::string>;

// Each test gets its own tree with two recorders connected, first_ before second_, and with the
// notices it raises collected in notices_. The tree is reached through CallMethod, GetProperty and
// PutProperty by name, as a script would, so a renamed member fails here.
class ProjectTreeControl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qvtest::LoadComponent(QV_PROJECTVIEW_LIBRARY));
    ASSERT_EQ(qvcom::CreateInstance(u"qvlProjectView.qvlProjectTree", IqvlProjectTree::iid, tree_.PutVoid()),
              qvcom::S_OK);
    // The second ConnectSink overwrites the cookie of the first. That is enough here, as no test
    // disconnects a sink.
    std::uint32_t cookie = 0;
    ASSERT_EQ(qvcom::ConnectSink(tree_.Get(), kProjectTreeEventsIid, first_.Get(), &cookie), qvcom::S_OK);
    ASSERT_EQ(qvcom::ConnectSink(tree_.Get(), kProjectTreeEventsIid, second_.Get(), &cookie), qvcom::S_OK);
    // The lambda holds this, so TearDown has to put the previous sink back before the fixture is
    // destroyed. Each notice is kept as "caption: text" in UTF-8.
    previous_ = qvcom::SetNoticeSink([this](std::u16string_view caption, std::u16string_view text) {
      notices_.push_back(utlBstring(caption).ToUtf8() + ": " + utlBstring(text).ToUtf8());
    });
  }
  void TearDown() override { qvcom::SetNoticeSink(previous_); }

  HRESULT Call(std::u16string_view name, std::vector<Variant> args, Variant* result = nullptr) {
    return qvcom::CallMethod(tree_.Get(), name, std::move(args), result);
  }
  Variant Get(std::u16string_view name) {
    Variant value;
    EXPECT_EQ(qvcom::GetProperty(tree_.Get(), name, &value), qvcom::S_OK) << utlBstring(name).ToUtf8();
    return value;
  }
  // Creates the file as well as naming it. A second call with the same name rewrites the same two
  // bytes and returns the same string, so the tests call it again for a path they expect back.
  std::string Path(const std::string& name) {
    const auto path = folder_.Path() / name;
    std::ofstream(path) << "x\n";
    return path.string();
  }
  Variant Text(const std::string& utf8) { return Variant(qvcom::Bstr(utlBstring::FromUtf8(utf8))); }
  // Any object serves to get the tree built: with this one LinkLocale succeeds and the labels stay
  // English, as "New Session" below shows.
  Variant Linkable() { return Variant(static_cast<qvcom::IDispatch*>(first_.Get())); }  // not a locale manager

  // Members are destroyed in reverse order, so the recorders and the tree go before the temporary
  // folder and the settings they were used with.
  qvtest::TempUserSettings settings_;
  qvtest::TempFolder folder_;
  qvcom::ComPtr<IqvlProjectTree> tree_;
  qvcom::ComPtr<qvtest::EventRecorder> first_ = qvcom::MakeObject<qvtest::EventRecorder>();
  qvcom::ComPtr<qvtest::EventRecorder> second_ = qvcom::MakeObject<qvtest::EventRecorder>();
  Lines notices_;
  qvcom::NoticeSink previous_;
};

// The two classes of one library behave differently on unregistering: the project tree's key
// survives, the other class's key goes.
TEST_F(ProjectTreeControl, RegistrationKeepsTheProjectTreeAndRemovesTheKinematicsTree) {
  const auto store = qvsettings::SettingsStore::User();
  const std::u16string projectKey = qvcom::ClassKeyPath(kProjectTreeClass.clsid);
  const std::u16string kinematicsKey = qvcom::ClassKeyPath(kMTDTreeClass.clsid);
  EXPECT_EQ(store.ReadString(projectKey + u"\\InprocServer32", u""), qvtext::Utf8ToUtf16(QV_PROJECTVIEW_LIBRARY));
  EXPECT_EQ(store.ReadString(projectKey, u""), u"qvlProjectTree Class");
  EXPECT_EQ(store.ReadString(kinematicsKey, u""), u"qvlMTDTree Class");
  // Registering again is how the test gets the library handle that dlsym needs to look up the
  // unregister entry.
  const auto registered = qvcom::RegisterComponentLibrary(QV_PROJECTVIEW_LIBRARY);
  auto unregister =
      reinterpret_cast<qvcom::UnregisterServerEntry>(dlsym(registered.handle, qvcom::kUnregisterServerEntry));
  // Stops the test here, since the next line calls through the pointer.
  ASSERT_NE(unregister, nullptr);
  EXPECT_EQ(unregister(), qvcom::S_OK);
  const auto after = qvsettings::SettingsStore::User();
  EXPECT_EQ(after.ReadString(projectKey, u""), u"qvlProjectTree Class");
  // The check is for a missing value, not an empty one: ReadString returns an optional, and a key
  // left behind with an empty name would still have a value.
  EXPECT_FALSE(after.ReadString(kinematicsKey, u"").has_value());
}

TEST_F(ProjectTreeControl, StockAndLibraryMembers) {
  EXPECT_EQ(Get(u"Version").ToBstr().ToUtf8(), "3, 0, 2, 5");
  Variant path;
  EXPECT_EQ(Call(u"GetModulePath", {}, &path), qvcom::S_OK);
  EXPECT_EQ(path.ToBstr().ToUtf8(), QV_PROJECTVIEW_LIBRARY);
  EXPECT_EQ(Get(u"Window").IntegerValue(), 0);  // no widget yet
  EXPECT_EQ(qvcom::PutProperty(tree_.Get(), u"AutoSize", Variant(true)), qvcom::S_OK);
  EXPECT_EQ(Get(u"AutoSize").BoolValue(), qvcom::VARIANT_TRUE);
  // The name stays empty until LinkLocale has built the tree.
  EXPECT_EQ(Get(u"SessionName").ToBstr().ToUtf8(), "");
  qvcom::DISPID id = 0;
  struct Member {
    const char16_t* name;
    qvcom::DISPID id;
  };
  // Clients may bind to a dispatch id once and keep it, so the numbers are fixed along with the
  // names. A member that still resolves but under another id would break them.
  for (const Member& m : {Member{u"GetItemName", 0x100},
                          {u"AddItem", 0x101},
                          {u"ChangeFolder", 0x105},
                          {u"KillItem", 0x102},
                          {u"UpdateItem", 1},
                          {u"LinkLocale", 6},
                          {u"DbgCallMenuCommand", 0xE}}) {
    EXPECT_EQ(tree_->GetIDOfName(m.name, &id), qvcom::S_OK);
    EXPECT_EQ(id, m.id) << utlBstring(m.name).ToUtf8();
  }
}

TEST_F(ProjectTreeControl, MembersAnswerByNameWithTheirResults) {
  EXPECT_EQ(Call(u"LinkLocale", {Variant(), Variant(std::int32_t{0})}), qvcom::S_OK);  // empty: builds nothing
  // Without a built tree AddItem still returns S_OK. The failure shows only in the notice, so a
  // caller cannot tell it from the result.
  EXPECT_EQ(Call(u"AddItem", {Text(""), Text(Path("part1.cut")), Variant(std::int32_t{5}), Text("")}), qvcom::S_OK);
  EXPECT_EQ(notices_, (Lines{"ERROR: AddItem says: I AM NULL :(((("}));
  Variant unchanged(std::int32_t{42});
  EXPECT_EQ(Call(u"LinkLocale", {Linkable(), Variant(std::int32_t{0})}, &unchanged), qvcom::S_OK);
  EXPECT_EQ(Get(u"SessionName").ToBstr().ToUtf8(), "New Session");
  ASSERT_EQ(Call(u"AddItem", {Text(""), Text(Path("part1.cut")), Variant(std::int32_t{5}), Text("")}), qvcom::S_OK);
  // The first argument names the parent by its path, so the item of kind 5 has to be added before
  // this one of kind 6. The last argument is the option file that GetItemOptFile returns below.
  ASSERT_EQ(Call(u"AddItem",
                 {Text(Path("part1.cut")), Text(Path("part1.tap")), Variant(std::int32_t{6}), Text(Path("m.qvopt"))}),
            qvcom::S_OK);
  Variant out;
  EXPECT_EQ(Call(u"GetItemOptFile", {Text(Path("part1.tap"))}, &out), qvcom::S_OK);
  EXPECT_EQ(out.ToBstr().ToUtf8(), Path("m.qvopt"));
  // Cleared first, or the option file path from the call above would still be in it and IsEmpty
  // would say nothing about GetParent.
  out = Variant();
  EXPECT_EQ(Call(u"GetParent", {Text("ROOT")}, &out), qvcom::S_OK);
  EXPECT_TRUE(out.IsEmpty());  // left unset
  // The call answers S_FALSE and yet takes effect: the next name read back is "/x/part1.tap", with
  // the folder replaced and the file name kept.
  EXPECT_EQ(Call(u"ChangeFolder", {Text("/x/")}), qvcom::S_FALSE);
  EXPECT_EQ(Call(u"GetItemName", {Variant(false), Variant(std::int32_t{0})}, &out), qvcom::S_OK);
  EXPECT_EQ(out.ToBstr().ToUtf8(), "/x/part1.tap");
  EXPECT_EQ(Get(u"CanProcessAll").IntegerValue(), 1);
  EXPECT_EQ(Get(u"CanProcessSelected").IntegerValue(), 0);
  // Only the number of VARIANT_TRUE switches it on: 1 is accepted with S_OK but reads back as 0,
  // while -1 reads back as 1.
  EXPECT_EQ(qvcom::PutProperty(tree_.Get(), u"CompareEnabled", Variant(std::int32_t{1})), qvcom::S_OK);
  EXPECT_EQ(Get(u"CompareEnabled").IntegerValue(), 0);
  EXPECT_EQ(qvcom::PutProperty(tree_.Get(), u"CompareEnabled", Variant(std::int32_t{-1})), qvcom::S_OK);
  EXPECT_EQ(Get(u"CompareEnabled").IntegerValue(), 1);
}

TEST_F(ProjectTreeControl, EventsReachEverySinkInConnectionOrderWithTypedArguments) {
  ASSERT_EQ(Call(u"LinkLocale", {Linkable(), Variant(std::int32_t{0})}), qvcom::S_OK);
  // Only first_ is cleared. The match of second_ below therefore also requires that LinkLocale
  // sent it no event.
  first_->seen.clear();
  ASSERT_EQ(Call(u"AddItem", {Text(""), Text(Path("a.cut")), Variant(std::int32_t{5}), Text("")}), qvcom::S_OK);
  ASSERT_EQ(Call(u"AddItem", {Text(Path("a.cut")), Text(Path("a.tap")), Variant(std::int32_t{6}), Text("o")}),
            qvcom::S_OK);
  // Each line is the event's id, a space and its arguments joined by bars. Adding the item of kind
  // 5 gives one event, 15. Adding the one of kind 6 gives two, 5 with its path and option file
  // "o", then 15, and that order is part of the check.
  const Lines expected{"15 5|" + Path("a.cut") + "|a.cut|1", "5 " + Path("a.tap") + "|o|0",
                       "15 6|" + Path("a.tap") + "|a.tap|1"};
  EXPECT_EQ(first_->seen, expected);
  EXPECT_EQ(second_->seen, expected);
}

TEST_F(ProjectTreeControl, HooksFailWith199AndShowNothing) {
  // The low 16 bits of 0x800400C7 are 0xC7, which is 12 * 16 + 7 = 199. Here the hook fails
  // because no tree has been built yet.
  EXPECT_EQ(Call(u"DbgSelectItem", {Text("part1.tap")}), static_cast<HRESULT>(0x800400C7));
  ASSERT_EQ(Call(u"LinkLocale", {Linkable(), Variant(std::int32_t{0})}), qvcom::S_OK);
  EXPECT_EQ(Call(u"DbgSelectItem", {Text("CLDATA files")}), qvcom::S_OK);
  EXPECT_EQ(Call(u"DbgCallMenuCommand", {Text("Explorer")}), static_cast<HRESULT>(0x800400C7));
  first_->seen.clear();
  EXPECT_EQ(Call(u"DbgCallMenuCommand", {Text("Add")}), qvcom::S_OK);
  // Event 11 is kAddCutEvent, sent without arguments.
  EXPECT_EQ(first_->seen, (Lines{"11"}));
  EXPECT_TRUE(notices_.empty());
}

TEST_F(ProjectTreeControl, APageGreysACommandItDoesNotDoUntilItEnablesItAgain) {
  ASSERT_EQ(Call(u"LinkLocale", {Linkable(), Variant(std::int32_t{0})}), qvcom::S_OK);
  ASSERT_EQ(Call(u"DbgSelectItem", {Text("CLDATA files")}), qvcom::S_OK);
  // Add's id in the tree's menus, greyed with a reason; Unload All stays.
  ASSERT_EQ(Call(u"EnableCommand", {Variant(std::int32_t{32776}), Variant(std::int32_t{0}), Text("Not here.")}),
            qvcom::S_OK);
  first_->seen.clear();
  EXPECT_EQ(Call(u"DbgCallMenuCommand", {Text("Add")}), static_cast<HRESULT>(0x800400C7));
  EXPECT_EQ(Call(u"DbgCallMenuCommand", {Text("Unload All")}), qvcom::S_OK);
  // One entry alone shows that the greyed Add sent no event, while Unload All sent 13.
  EXPECT_EQ(first_->seen, (Lines{"13"}));
  // Enabled again without a reason: the control's own rule decides.
  ASSERT_EQ(Call(u"EnableCommand", {Variant(std::int32_t{32776}), Variant(std::int32_t{1})}), qvcom::S_OK);
  EXPECT_EQ(Call(u"DbgCallMenuCommand", {Text("Add")}), qvcom::S_OK);
  // The list was not cleared in between, so 11 follows the 13 from before.
  EXPECT_EQ(first_->seen, (Lines{"13", "11"}));
  EXPECT_TRUE(notices_.empty());
}

TEST_F(ProjectTreeControl, MenusAreTranslatedAndTheHookStillMatchesEnglish) {
  ASSERT_TRUE(qvtest::LoadComponent(QV_LANGHUB));
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before the manager looks for it. The bytes C3 BC are the UTF-8 form of the u with umlaut, and
  // the hex escape ends at the g, which is not a hex digit.
  std::ofstream(folder_.Path() / "treedeu.po")
      << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
         "msgid \"New Session\"\nmsgstr \"Neue Sitzung\"\n\n"
         "msgid \"CLDATA files\"\nmsgstr \"CLDATA-Dateien\"\n\n"
         "msgid \"Add\"\nmsgstr \"Hinzuf\xC3\xBCgen\"\n";
  qvcom::ComPtr<qvcom::IDispatch> manager;
  ASSERT_EQ(qvcom::CreateInstance(u"langhub.LocaleManager", qvcom::IDispatch::iid, manager.PutVoid()), qvcom::S_OK);
  // 0x0407 is German (Germany). The language and the search path are set before the cookie is
  // asked for, and LinkLocale then needs both manager and cookie.
  ASSERT_EQ(qvcom::CallMethod(manager.Get(), u"SetCurrentLCID", {Variant(std::int32_t{0x0407})}), qvcom::S_OK);
  ASSERT_EQ(qvcom::CallMethod(manager.Get(), u"AddSearchPath", {Text(folder_.Path().string())}), qvcom::S_OK);
  Variant cookie;
  ASSERT_EQ(qvcom::CallMethod(manager.Get(), u"GetLangFileCookie", {Variant(std::int32_t{0}), Text("Tree")}, &cookie),
            qvcom::S_OK);
  ASSERT_EQ(Call(u"LinkLocale", {Variant(manager.Get()), cookie}), qvcom::S_OK);
  EXPECT_EQ(Get(u"SessionName").ToBstr().ToUtf8(), "Neue Sitzung");
  // Items are matched by the label shown, here the German one, whereas menu commands are matched
  // by their English text: "Add" works and its translation fails with 199.
  EXPECT_EQ(Call(u"DbgSelectItem", {Text("CLDATA-Dateien")}), qvcom::S_OK);
  first_->seen.clear();
  EXPECT_EQ(Call(u"DbgCallMenuCommand", {Text("Add")}), qvcom::S_OK);
  EXPECT_EQ(Call(u"DbgCallMenuCommand", {Text("Hinzuf\xC3\xBCgen")}), static_cast<HRESULT>(0x800400C7));
  EXPECT_EQ(first_->seen, (Lines{"11"}));
}

}  // namespace
