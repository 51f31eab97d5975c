// The outline as pages meet it: created by ProgID, called by name with the
// result convention, its events on connected sinks in connection order,
// its titles and menus translated through the locale manager.
#include <dlfcn.h>

#include <fstream>

#include <gtest/gtest.h>

#include "compat/classes/class_creation.h"
#include "compat/classes/class_table.h"
#include "compat/classes/component_library.h"
#include "compat/object/connection.h"
#include "compat/object/diagnostics.h"
#include "compat/object/errorinfo.h"
#include "compat/settings/settings_store.h"
#include "compat/testing/component_library.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "controls/settingsoutline/qvlSettingsOutlineClasses.h"
#include "controls/settingsoutline/testing/OutlineFixture.h"

namespace {

using qvcom::HRESULT;
using qvcom::Variant;
using Lines = std::vector<std::string>;
// The low word, 0xC7, is 199 in decimal.
constexpr HRESULT kError199 = static_cast<HRESULT>(0x800400C7);

// Gives each test a new control with two recording sinks, and collects notices so that TearDown
// can fail a test that showed one.
class OutlineControl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library has to be loaded before its ProgID can be used. The ASSERTs end SetUp at the
    // first failure, as the later steps need tree_.
    ASSERT_TRUE(qvtest::LoadComponent(QV_SETTINGSOUTLINE_LIBRARY));
    ASSERT_EQ(qvcom::CreateInstance(u"QvlSettingsOutline.optTreeControl", IoptTreeControl::iid, tree_.PutVoid()),
              qvcom::S_OK);
    std::uint32_t cookie = 0;
    // Both connections write to the same cookie, which is then dropped: no test disconnects a
    // sink.
    ASSERT_EQ(qvcom::ConnectSink(tree_.Get(), kOptTreeControlEventsIid, first_.Get(), &cookie), qvcom::S_OK);
    ASSERT_EQ(qvcom::ConnectSink(tree_.Get(), kOptTreeControlEventsIid, second_.Get(), &cookie), qvcom::S_OK);
    previous_ = qvcom::SetNoticeSink([this](std::u16string_view caption, std::u16string_view text) {
      notices_.push_back(utlBstring(caption).ToUtf8() + ": " + utlBstring(text).ToUtf8());
    });
  }
  void TearDown() override {
    // The sink captures this, so it must be taken out before the fixture goes.
    qvcom::SetNoticeSink(previous_);
    EXPECT_TRUE(notices_.empty());  // the error hook is silent
  }

  HRESULT Call(std::u16string_view name, std::vector<Variant> args = {}, Variant* result = nullptr) {
    return qvcom::CallMethod(tree_.Get(), name, std::move(args), result);
  }
  // A failed read is reported with the property's name but does not stop the test; the caller then
  // gets whatever the Variant holds.
  Variant Get(std::u16string_view name) {
    Variant value;
    EXPECT_EQ(qvcom::GetProperty(tree_.Get(), name, &value), qvcom::S_OK) << utlBstring(name).ToUtf8();
    return value;
  }
  HRESULT Put(std::u16string_view name, Variant value) { return qvcom::PutProperty(tree_.Get(), name, value); }
  static Variant Text(const std::string& utf8) { return Variant(qvcom::Bstr(utlBstring::FromUtf8(utf8))); }
  static Variant Int(std::int32_t value) { return Variant(value); }
  HRESULT Link() { return Call(u"LinkLocale", {Variant(), Int(0)}); }
  // Without error info this is an empty string, so a comparison fails in the ordinary way instead
  // of reading through null.
  std::string LastError() {
    const auto info = qvcom::TakeErrorInfo();
    return info ? utlBstring(info->description).ToUtf8() : "";
  }

  // Members are destroyed in reverse order, so the control in tree_ is released before the folder
  // and these settings.
  qvtest::TempUserSettings settings_;
  qvtest::TempFolder folder_;
  qvcom::ComPtr<IoptTreeControl> tree_;
  qvcom::ComPtr<qvtest::EventRecorder> first_ = qvcom::MakeObject<qvtest::EventRecorder>();
  qvcom::ComPtr<qvtest::EventRecorder> second_ = qvcom::MakeObject<qvtest::EventRecorder>();
  Lines notices_;
  qvcom::NoticeSink previous_;
};

TEST_F(OutlineControl, RegistrationKeepsItsKeysAndTheLibraryNamesItself) {
  const auto store = qvsettings::SettingsStore::User();
  const std::u16string key = qvcom::ClassKeyPath(kOptTreeControlClass.clsid);
  EXPECT_EQ(store.ReadString(key, u""), u"optTreeControl Class");
  EXPECT_EQ(store.ReadString(key + u"\\ProgID", u""), u"QvlSettingsOutline.optTreeControl.1");
  const auto registered = qvcom::RegisterComponentLibrary(QV_SETTINGSOUTLINE_LIBRARY);
  // The entry point is looked up by name in the loaded library, as a registration tool would do
  // it.
  auto unregister =
      reinterpret_cast<qvcom::UnregisterServerEntry>(dlsym(registered.handle, qvcom::kUnregisterServerEntry));
  ASSERT_NE(unregister, nullptr);
  EXPECT_EQ(unregister(), qvcom::S_OK);
  // Unregistering reports success, yet the class key must still be there; it is read through a new
  // store object.
  EXPECT_EQ(qvsettings::SettingsStore::User().ReadString(key, u""), u"optTreeControl Class");

  EXPECT_EQ(Get(u"Version").ToBstr().ToUtf8(), "1, 0, 4, 1");
  Variant path;
  EXPECT_EQ(Call(u"GetModulePath", {}, &path), qvcom::S_OK);
  EXPECT_EQ(path.ToBstr().ToUtf8(), QV_SETTINGSOUTLINE_LIBRARY);
  struct Member {
    const char16_t* name;
    qvcom::DISPID id;
  };
  // Pins the dispatch ids, on which callers that bind by number depend. The first element spells
  // out Member to fix the list's element type; the bare braces after it convert to it.
  for (const Member& m : {Member{u"CurrentName", 1},
                          {u"LinkLocale", 3},
                          {u"ResetNodesStates", 6},
                          {u"AddNode", 7},
                          {u"rename", 12},
                          {u"Collapse", 18},
                          {u"set_script_nodes_list", 22},
                          {u"DbgSelectItem", 25}}) {
    qvcom::DISPID id = 0;
    EXPECT_EQ(tree_->GetIDOfName(m.name, &id), qvcom::S_OK);
    EXPECT_EQ(id, m.id) << utlBstring(m.name).ToUtf8();
  }
}

TEST_F(OutlineControl, MembersAnswerWithTheirResultConvention) {
  // "Unexpected error" is 0x80040802. Before the skeleton: lists fail, nodes are not added, the hooks miss.
  EXPECT_EQ(Call(u"LinkBlockList", {Text("BR|Rapid|0|0|1")}), static_cast<HRESULT>(0x80040802));
  EXPECT_EQ(Call(u"AddNode", {Text("arc"), Text("arc"), Int(2)}), qvcom::S_OK);
  EXPECT_EQ(Call(u"DbgCallMenuCommand", {Text("Delete")}), kError199);
  EXPECT_EQ(Put(u"Collapse", Int(0)), qvcom::S_OK);
  // Preloaded with 42, so that a getter which writes some other number is noticed; an emptied or
  // unchanged value passes.
  Variant untouched(std::int32_t{42});
  EXPECT_EQ(qvcom::GetProperty(tree_.Get(), u"SelectedNodeType", &untouched), qvcom::S_OK);
  EXPECT_TRUE(untouched.IsEmpty() || untouched.IntegerValue() == 42);
  Variant id;
  EXPECT_EQ(qvcom::GetProperty(tree_.Get(), u"SelectedNodeId", &id), qvcom::S_OK);
  EXPECT_TRUE(id.IsEmpty());
  // Set before the skeleton exists; the root must take it as its title, which the DbgSelectItem
  // call below relies on.
  EXPECT_EQ(Put(u"CurrentName", Text("mill.qvopt")), qvcom::S_OK);
  // An empty VARIANT links no manager and still builds the skeleton.
  Variant result;
  EXPECT_EQ(Call(u"LinkLocale", {Variant(), Int(0), Variant()}, &result), qvcom::S_OK);
  EXPECT_TRUE(result.IsEmpty());
  // A line is the dispatch id, then the arguments joined by bars: event 1, kOnNodeSelected, with
  // id 0 and type 3, the same type that SelectedNodeType returns next.
  EXPECT_EQ(first_->seen, (Lines{"1 0|3"}));
  EXPECT_EQ(Get(u"SelectedNodeType").IntegerValue(), 3);
  EXPECT_EQ(Call(u"DbgSelectItem", {Text("mill.qvopt")}), qvcom::S_OK);
  EXPECT_EQ(Get(u"EnableRedraw").IntegerValue(), 1);
  EXPECT_EQ(Get(u"enable_dragging").IntegerValue(), 0);
  // An unknown node is an error when it is to be selected, but RenameNode below accepts one with
  // S_OK.
  EXPECT_EQ(Call(u"SetCurrentNode", {Int(3), Text("99")}), kError199);
  EXPECT_EQ(Call(u"RenameNode", {Text("none"), Text("x"), Int(2)}), qvcom::S_OK);
  EXPECT_EQ(Call(u"DbgSelectItem", {Text("Nowhere")}), kError199);
  EXPECT_EQ(Call(u"AddNode", {Text(""), Text("E"), Int(4)}), static_cast<HRESULT>(0x80040802));
  // The first field, TP, becomes the id by which SetCurrentNode finds the parameter under type 4.
  EXPECT_EQ(Call(u"LinkParamList", {Text("TP|Tool number|0|0|4|1")}), qvcom::S_OK);
  EXPECT_EQ(Call(u"SetCurrentNode", {Int(4), Text("TP")}), qvcom::S_OK);
  EXPECT_EQ(Get(u"SelectedNodeId").ToBstr().ToUtf8(), "TP");
  // Compares the whole run: both sinks must have received the same events in the same sequence.
  EXPECT_EQ(first_->seen, second_->seen);
}

TEST_F(OutlineControl, EventsCarryTheirArgumentsAndHandlersMayChangeTheTree) {
  ASSERT_EQ(Link(), qvcom::S_OK);
  ASSERT_EQ(Call(u"AddNode", {Text("MyBlock"), Text("MB"), Int(0)}), qvcom::S_OK);
  // The page deletes the node from its handler, as it does.
  first_->onEvent = [this](qvcom::DISPID id) {
    if (id == 8) Call(u"DeleteNode", {Text("MB"), Int(0)});
  };
  first_->seen.clear();
  EXPECT_EQ(Call(u"DbgCallMenuCommand", {Text("Delete")}), qvcom::S_OK);
  // First the menu command, then event 8 for MB of type 0. The handler deletes the node, and event
  // 1 reports that the selection has moved to id 7 of type 1.
  EXPECT_EQ(first_->seen, (Lines{"22 32786|Delete", "8 MB|0", "1 7|1"}));
  EXPECT_EQ(Call(u"DbgSelectItem", {Text("MyBlock")}), kError199);
  EXPECT_EQ(Get(u"SelectedNodeId").ToBstr().ToUtf8(), "7");  // User Commands
  // A rename asked for, answered by the page from its handler.
  ASSERT_EQ(Call(u"AddNode", {Text("arc"), Text("arc"), Int(2)}), qvcom::S_OK);
  first_->onEvent = [this](qvcom::DISPID id) {
    if (id == 20) Call(u"RenameNode", {Text("arc"), Text("zeta"), Int(2)});
  };
  first_->seen.clear();
  EXPECT_EQ(Call(u"DbgCallMenuCommand", {Text("Rename")}), qvcom::S_OK);
  // Ends the label edit that Rename opened. The control only asks, through event 20 with the typed
  // name last; the handler's RenameNode does the renaming.
  EXPECT_EQ(Call(u"DbgTypeText", {Text("zeta")}), qvcom::S_OK);
  EXPECT_EQ(first_->seen, (Lines{"22 32792|Rename", "20 arc|2|arc|zeta"}));
  // Finding the node under its new name shows that the rename made inside the handler took effect.
  EXPECT_EQ(Call(u"DbgSelectItem", {Text("zeta")}), qvcom::S_OK);
}

TEST_F(OutlineControl, APageGreysACommandItDoesNotDoUntilItEnablesItAgain) {
  ASSERT_EQ(Link(), qvcom::S_OK);
  ASSERT_EQ(Call(u"AddNode", {Text("MyBlock"), Text("MB"), Int(0)}), qvcom::S_OK);
  // A block's Notes greyed with a reason; its Delete stays.
  ASSERT_EQ(Call(u"EnableCommand", {Int(32789), Int(0), Text("No notes here.")}), qvcom::S_OK);
  first_->seen.clear();
  EXPECT_EQ(Call(u"DbgCallMenuCommand", {Text("Notes")}), kError199);
  // A greyed command must not even fire the general menu event 22.
  EXPECT_EQ(first_->seen, Lines{});
  // The reason may be left out when a command is enabled.
  ASSERT_EQ(Call(u"EnableCommand", {Int(32789), Int(1)}), qvcom::S_OK);
  EXPECT_EQ(Call(u"DbgCallMenuCommand", {Text("Notes")}), qvcom::S_OK);
  // The general event 22 comes first, then the command's own, 18, with the block's id and type.
  EXPECT_EQ(first_->seen, (Lines{"22 32789|Notes", "18 MB|0"}));
}

TEST_F(OutlineControl, TitlesAndMenusAreTranslatedAndTheHooksStillMatchEnglish) {
  ASSERT_TRUE(qvtest::LoadComponent(QV_LANGHUB));
  // The stream is a temporary, closed at the end of the statement, so the catalogue is complete on
  // disk before the manager looks for it. Its name joins the cookie name "Outline" and the German
  // language of LCID 0x0407.
  std::ofstream(folder_.Path() / "outlinedeu.po")
      << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
         "msgid \"NEW option file\"\nmsgstr \"NEUE Optionsdatei\"\n\n"
         "msgid \"Tables\"\nmsgstr \"Tabellen\"\n\n"
         "msgid \"Add Table...\"\nmsgstr \"Tabelle hinzuf\xC3\xBCgen...\"\n\n"
         "msgid \"Tree item '%1' not found.\"\nmsgstr \"Element '%1' fehlt.\"\n";
  qvcom::ComPtr<qvcom::IDispatch> manager;
  ASSERT_EQ(qvcom::CreateInstance(u"langhub.LocaleManager", qvcom::IDispatch::iid, manager.PutVoid()), qvcom::S_OK);
  ASSERT_EQ(qvcom::CallMethod(manager.Get(), u"SetCurrentLCID", {Int(0x0407)}), qvcom::S_OK);
  ASSERT_EQ(qvcom::CallMethod(manager.Get(), u"AddSearchPath", {Text(folder_.Path().string())}), qvcom::S_OK);
  Variant cookie;
  ASSERT_EQ(qvcom::CallMethod(manager.Get(), u"GetLangFileCookie", {Int(0), Text("Outline")}, &cookie), qvcom::S_OK);
  ASSERT_EQ(Call(u"LinkLocale", {Variant(manager.Get()), cookie}), qvcom::S_OK);
  // Items are matched by the title shown, so the German one is found and "Tables" fails below.
  // Menu commands go the other way: the English text works and the German one is refused.
  EXPECT_EQ(Call(u"DbgSelectItem", {Text("NEUE Optionsdatei")}), qvcom::S_OK);
  EXPECT_EQ(Call(u"DbgSelectItem", {Text("Tabellen")}), qvcom::S_OK);
  first_->seen.clear();
  EXPECT_EQ(Call(u"DbgCallMenuCommand", {Text("Add Table...")}), qvcom::S_OK);
  EXPECT_EQ(Call(u"DbgCallMenuCommand", {Text("Tabelle hinzuf\xC3\xBCgen...")}), kError199);
  // Although called in English, event 22 carries the translated caption; event 24 has no
  // arguments.
  EXPECT_EQ(first_->seen, (Lines{"22 257|Tabelle hinzuf\xC3\xBCgen...", "24"}));
  EXPECT_EQ(Call(u"DbgSelectItem", {Text("Tables")}), kError199);
  // The translated template has its %1 filled in, while "Error!" has no entry in the catalogue and
  // stays English, as does the whole message for code 99 below.
  EXPECT_EQ(LastError(), "Error!\nElement 'Tables' fehlt.");
  EXPECT_EQ(Call(u"SetCurrentNode", {Int(3), Text("99")}), kError199);
  EXPECT_EQ(LastError(), "Error!\nCode 99 not found");
}

}  // namespace
