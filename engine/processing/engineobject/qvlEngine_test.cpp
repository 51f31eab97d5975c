// The qvlEngine component as programs use it: registered in the user's
// settings, created by class identifier or ProgID, reached through its fed
// interface and by name.
#include <gtest/gtest.h>

#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/settings/settings_store.h"
#include "compat/testing/component_library.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "engine/processing/engineobject/IQVLEngineProcessing.h"
#include "engine/processing/engineobject/IqvlEngineLink.h"
#include "engine/processing/engineobject/qvlEngineLinkClass.h"

namespace {

using qvcom::ComPtr;
using qvcom::S_OK;

// Tests the built library from outside, through class creation and calls by name, without linking
// to the engine's class. The library is loaded before each test, and what that registers is then
// read back or used to create engines. The path comes from the build and serves both to load the
// library and as the expected value.
const std::string kLibrary = QV_ENGINE_LIBRARY;

class EngineComponentTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without the
  // library.
  void SetUp() override { ASSERT_TRUE(qvtest::LoadComponent(kLibrary)); }
  // As a member it is constructed before SetUp, so it is in place when the library is loaded.
  qvtest::TempUserSettings settings_;
};

TEST_F(EngineComponentTest, TheClassIsRegisteredWithBothProgIds) {
  const auto store = qvsettings::SettingsStore::User();
  const std::u16string classKey = qvcom::ClassKeyPath(kEngineClass.clsid);
  EXPECT_EQ(store.ReadString(classKey + u"\\InprocServer32", u""), qvtext::Utf8ToUtf16(kLibrary));
  EXPECT_EQ(store.ReadString(classKey, u""), u"qvlEngineLink Class");
  // CurVer under the name without a version tells which versioned ProgID it stands for.
  EXPECT_EQ(store.ReadString(u"Software\\Classes\\qvlEngine.qvlEngineLink\\CurVer", u""), u"qvlEngine.qvlEngineLink.1");
}

TEST_F(EngineComponentTest, IsCreatedByEitherNameAndAnswersItsProgIdWhateverNameWasUsed) {
  // The versioned name, the name without a version and the class identifier must lead to the same
  // class.
  for (std::u16string_view name :
       {u"qvlEngine.qvlEngineLink.1", u"qvlEngine.qvlEngineLink", u"{C1C6785A-5031-4A19-9684-A767E1FF5DF5}"}) {
    ComPtr<qvcom::IDispatch> engine;
    ASSERT_EQ(qvcom::CreateInstance(name, qvcom::IDispatch::iid, engine.PutVoid()), S_OK) << qvtext::Utf16ToUtf8(name);
    qvcom::Variant result;
    ASSERT_EQ(qvcom::CallMethod(engine.Get(), u"GetCoreProgID", {}, &result), S_OK);
    EXPECT_EQ(result.ToBstr(), u"qvlEngine.qvlEngineLink.1");
    EXPECT_TRUE(qvcom::QueryAs<IQVLEngineProcessing>(engine.Get()));
    EXPECT_TRUE(qvcom::QueryAs<IqvlEngineLink>(engine.Get()));
  }
}

TEST_F(EngineComponentTest, GivesItsOwnLibraryAsModulePath) {
  ComPtr<qvcom::IDispatch> engine;
  ASSERT_EQ(qvcom::CreateInstance(u"qvlEngine.qvlEngineLink.1", qvcom::IDispatch::iid, engine.PutVoid()), S_OK);
  qvcom::Variant path;
  ASSERT_EQ(qvcom::CallMethod(engine.Get(), u"GetModulePath", {}, &path), S_OK);
  // The texts are compared exactly, so the build must spell the path as the engine reports it.
  EXPECT_EQ(path.ToBstr().ToUtf8(), kLibrary);
}

}  // namespace
