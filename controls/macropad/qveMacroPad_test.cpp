// The qveMacroPad library as the programs and pages use it: registered,
// its control created by either ProgID without a display, and kept
// registered when the library is unregistered.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "compat/classes/class_creation.h"
#include "compat/classes/class_table.h"
#include "compat/classes/component_library.h"
#include "compat/settings/settings_store.h"
#include "compat/testing/component_library.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "controls/macropad/qveScriptControl.h"

namespace qvemacropad {
namespace {

// Must be the very path that registration writes, since it is compared for equality with
// InprocServer32 and with the result of GetModulePath.
const std::string kLibrary = QV_MACROPAD;

// settings_ is built with the fixture, before SetUp loads the library, and lives until after the
// test body, so loading, registration and lookups all happen within its lifetime.
class MacroPadLibraryTest : public ::testing::Test {
 protected:
  // A fatal failure here makes the test framework skip the test body, so no test runs with a
  // library that didn't load.
  void SetUp() override { ASSERT_TRUE(qvtest::LoadComponent(kLibrary, &handle_)); }
  qvcom::ComPtr<qvcom::IDispatch> Create(std::u16string_view progId) {
    qvcom::ComPtr<qvcom::IDispatch> control;
    // EXPECT is used because the fatal ASSERT macros can't stand in a function that returns a
    // value. Callers therefore check the returned pointer themselves.
    EXPECT_EQ(qvcom::CreateInstance(progId, qvcom::IDispatch::iid, control.PutVoid()), qvcom::S_OK)
        << qvtext::Utf16ToUtf8(progId);
    return control;
  }
  qvtest::TempUserSettings settings_;
  void* handle_ = nullptr;
};

TEST_F(MacroPadLibraryTest, RegistersTheControlUnderBothProgIds) {
  const auto store = qvsettings::SettingsStore::User();
  const std::u16string classKey = qvcom::ClassKeyPath(kScriptControlClass.clsid);
  EXPECT_EQ(store.ReadString(classKey + u"\\InprocServer32", u""), qvtext::Utf8ToUtf16(kLibrary));
  EXPECT_EQ(store.ReadString(classKey + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
  EXPECT_EQ(store.ReadString(classKey, u""), u"qveScriptControl Class");
  // The ProgID without a version leads to the current class through CurVer, which names the
  // versioned one.
  EXPECT_EQ(store.ReadString(u"Software\\Classes\\QveMacroPad.qveScriptControl\\CurVer", u""),
            u"QveMacroPad.qveScriptControl.1");
  EXPECT_NE(kLibrary.find("/stage/sys/ocx/qveMacroPad.so"), std::string::npos);
}

TEST_F(MacroPadLibraryTest, CreatedByEitherProgIdAlsoAfterUnregistration) {
  // The entry is looked up by name in the loaded library, as a registration tool would do, and
  // checked for null before the call.
  const auto unregister = reinterpret_cast<qvcom::UnregisterServerEntry>(dlsym(handle_, qvcom::kUnregisterServerEntry));
  ASSERT_NE(unregister, nullptr);
  // The first pass creates the control by both ProgIDs while registered, the second does so after
  // unregistering. The second works because the class table marks the class as kept on unregister.
  for (bool unregistered : {false, true}) {
    if (unregistered) {
      ASSERT_EQ(unregister(), qvcom::S_OK);
    }
    for (std::u16string_view progId : {std::u16string_view(u"QveMacroPad.qveScriptControl.1"),
                                       std::u16string_view(u"QveMacroPad.qveScriptControl")}) {
      const auto control = Create(progId);
      ASSERT_TRUE(control) << unregistered;
      // No display is needed until the host activates it.
      EXPECT_EQ(qvcom::PutProperty(control.Get(), u"script", qvcom::Variant(u"x")), qvcom::S_OK);
      qvcom::Variant text;
      EXPECT_EQ(qvcom::GetProperty(control.Get(), u"script", &text), qvcom::S_OK);
      // Reading back what was written shows that the object works, not merely that it was created.
      EXPECT_EQ(text.ToBstr().Str(), u"x");
    }
  }
}

TEST_F(MacroPadLibraryTest, GetModulePathNamesTheLibrary) {
  const auto control = Create(u"QveMacroPad.qveScriptControl");
  ASSERT_TRUE(control);
  qvcom::Variant path;
  ASSERT_EQ(qvcom::CallMethod(control.Get(), u"GetModulePath", {}, &path), qvcom::S_OK);
  EXPECT_EQ(path.ToBstr().ToUtf8(), kLibrary);
}

}  // namespace
}  // namespace qvemacropad
