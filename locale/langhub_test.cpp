// The langhub component as programs use it: registered, created by ProgID,
// and linked to the engine's message output.
#include <gtest/gtest.h>

#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/object/connection.h"
#include "compat/settings/settings_store.h"
#include "compat/testing/component_library.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "engine/foundation/util/ILocaleManager.h"
#include "engine/processing/messages/corInfoOutput.h"
#include "locale/LocaleManagerClass.h"
#include "locale/testing/LocaleTestSupport.h"

namespace {

using qvcom::Bstr;
using qvcom::ComPtr;
using qvcom::S_OK;

// Loads the built library under temporary user settings, checks the entries registered there,
// creates the manager by name and sends engine messages through it. The fixture gives each test
// its own settings and German as the user's language. In the last test a search path leads to a
// file cookie, and SetLocale hands cookie and manager to the output, whose texts then come out in
// German.
const std::string kLanghub = QV_LANGHUB;

// The engine's message output with its hooks recorded instead of shown.
class RecordingOutput final : public corInfoOutput {
 public:
  // Texts are kept as UTF-8 so that they compare with plain narrow literals.
  void fire_on_message(std::int32_t code, const utlBstring& text) override {
    messages.emplace_back(code, text.ToUtf8());
  }
  // Errors leave no entry in the list; the test reads them back through LastMsgText and
  // GetResultCode.
  void fire_on_error(std::int32_t, const utlBstring&) override {}
  std::vector<std::pair<std::int32_t, std::string>> messages;
};

class LanghubTest : public ::testing::Test {
 protected:
  // The fixture's members are built before SetUp runs, so the temporary settings and the language
  // are in place when the library loads. A failed load keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(qvtest::LoadComponent(kLanghub)); }
  ComPtr<ILocaleManager> Create(std::u16string_view progId) {
    ComPtr<ILocaleManager> manager;
    // ASSERT can't be used in a function that returns a value, so a failure is only recorded here
    // and the caller must check the pointer.
    EXPECT_EQ(qvcom::CreateInstance(progId, ILocaleManager::iid, manager.PutVoid()), S_OK)
        << qvtext::Utf16ToUtf8(progId);
    return manager;
  }
  qvtest::TempUserSettings settings_;
  qvtest::UserLanguage user_{"de_DE.UTF-8"};
};

TEST_F(LanghubTest, TheClassIsRegisteredAtTheLibrarysPath) {
  const auto store = qvsettings::SettingsStore::User();
  const std::u16string classKey = qvcom::ClassKeyPath(kLocaleManagerClass.clsid);
  EXPECT_EQ(store.ReadString(classKey + u"\\InprocServer32", u""), qvtext::Utf8ToUtf16(kLanghub));
  EXPECT_EQ(store.ReadString(classKey + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
  EXPECT_EQ(store.ReadString(classKey, u""), u"LocaleManager Class");
  EXPECT_EQ(store.ReadString(u"Software\\Classes\\langhub.LocaleManager\\CurVer", u""), u"langhub.LocaleManager.1");
  EXPECT_NE(kLanghub.find("/stage/sys/ocx/langhub.so"), std::string::npos);
}

TEST_F(LanghubTest, CreatedByEitherProgIdOrItsClassId) {
  for (std::u16string_view name :
       {std::u16string_view(u"langhub.LocaleManager.1"), std::u16string_view(u"langhub.LocaleManager"),
        std::u16string_view(u"{FC4EAA7E-FD15-4F5C-B78F-786133EA7F10}")}) {
    auto manager = Create(name);
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager.As<qvcom::IDispatch>());
    EXPECT_TRUE(manager.As<qvcom::IConnectionPointContainer>());
    Bstr folder;
    ASSERT_EQ(manager->get_LangDir(&folder), S_OK);
    EXPECT_EQ(folder, u"Lang");
  }
}

TEST_F(LanghubTest, EngineMessagesComeOutTranslated) {
  auto manager = Create(u"langhub.LocaleManager");
  ASSERT_TRUE(manager);
  // The empty u literal joins the narrow path literal and makes the whole a UTF-16 one.
  ASSERT_EQ(manager->AddSearchPath(Bstr(u"" QV_TEST_DATA_DIR)), S_OK);
  std::int32_t cookie = -1;
  ASSERT_EQ(manager->GetLangFileCookie(0, Bstr(u"Quorvel"), &cookie), S_OK);

  RecordingOutput output;
  output.SetLocale(manager.Get(), cookie);
  output.SetToolpathName(u"Pocket");
  output.Message(utlInfoOutput::kWarningKind, 6, u"Block increment value is zero. All block numbers will be equal.");
  ASSERT_EQ(output.messages.size(), 1u);
  // The code is more than the message number: 6 sent as a warning arrives as 0x4006.
  EXPECT_EQ(output.messages[0].first, 0x4006);
  EXPECT_EQ(output.messages[0].second,
            "Warnung!\nSatznummernschritt ist null. Alle Satznummern werden gleich.\nWerkzeugweg: Pocket");

  output.SetMessageCategory(utlInfoOutput::kError);
  // Text and argument are passed apart: %1 becomes X in the German sentence, while the %pr( and )%
  // around it stay.
  output.Error(1, 5, u"Parameter %pr(%1)% isn't initialised", u"X");
  EXPECT_EQ(output.LastMsgText().ToUtf8(), "Fehler!\nParameter %pr(X)% ist nicht initialisiert");
  EXPECT_EQ(output.GetResultCode(), qvcom::MakeResult(0x80040005));

  // Without a translation the English text comes back with its arguments in.
  output.Error(1, 9, u"Unknown command %1", u"ZZ");
  // The category line is translated on its own, so "Fehler!" still heads an English message.
  EXPECT_EQ(output.LastMsgText().ToUtf8(), "Fehler!\nUnknown command ZZ");
}

}  // namespace
