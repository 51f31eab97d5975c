// What the program writes to the settings store at start, with -Debug, and
// what -UnregServer takes away.
#include "shell/core/cntRegistration.h"

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"

namespace {

// Spelled out instead of built from kContIFaceClsid, so an accidental change of the constant makes
// the test fail.
constexpr char16_t kClass[] = u"Software\\Classes\\CLSID\\{9CF26E6E-595F-41EF-A2D3-95F0E905CCCC}";
constexpr char16_t kMain[] = u"Software\\Orvanta\\Quorvel\\Container\\Main";

// One store is carried through start, debug, start and unregister, so the order of the steps is
// part of the test. The steps themselves are asserted, because later checks mean nothing if one of
// them failed.
TEST(Registration, StartDebugAndUnregister) {
  qvtest::TempFolder folder;
  qvsettings::SettingsStore store(folder.Path() / "settings");
  ASSERT_EQ(RegisterAtStart(store), qvcom::S_OK);
  EXPECT_EQ(store.ReadString(kClass, u""), u"cntContIFace Class");
  EXPECT_EQ(store.ReadString(std::u16string(kClass) + u"\\LocalServer32", u""), u"quorvel");
  EXPECT_EQ(store.ReadString(kClass, u"AppID"), u"{873826D1-ECBB-4731-B967-EA9B1CBADCA0}");
  EXPECT_EQ(store.ReadString(u"Software\\Classes\\cntContIFace.cntContIFace\\CurVer", u""),
            u"cntContIFace.cntContIFace.1");
  EXPECT_EQ(store.ReadString(u"Software\\Classes\\AppID\\{873826D1-ECBB-4731-B967-EA9B1CBADCA0}", u""),
            u"cntContainer");
  EXPECT_EQ(store.ReadString(kMain, u"Disable Script Debugger"), u"yes");
  EXPECT_EQ(store.ReadInteger(kMain, u"LastCheckedHi"), 29499597);
  EXPECT_EQ(store.ReadString(u"Software\\Orvanta\\Quorvel\\Container\\International\\949", u"Script"), u"Korean");
  // This table row has no name, so only the existence of the key can be checked.
  EXPECT_TRUE(store.KeyExists(u"Software\\Orvanta\\Quorvel\\Container\\Desktop\\SafeMode"));

  ASSERT_EQ(RegisterScriptDebugging(store), qvcom::S_OK);
  EXPECT_EQ(store.ReadString(kMain, u"Disable Script Debugger"), u"no");
  ASSERT_EQ(RegisterAtStart(store), qvcom::S_OK);  // a plain start resets it
  EXPECT_EQ(store.ReadString(kMain, u"Disable Script Debugger"), u"yes");

  // A value in the Container key itself, which no row of kOptions names, so that the last check
  // can show that unregistering leaves it alone.
  ASSERT_EQ(store.WriteInt32(u"Software\\Orvanta\\Quorvel\\Container", u"SN", 620), qvcom::S_OK);
  ASSERT_EQ(UnregisterProgram(store), qvcom::S_OK);
  EXPECT_FALSE(store.KeyExists(kClass));
  EXPECT_FALSE(store.KeyExists(u"Software\\Classes\\cntContIFace.cntContIFace"));
  EXPECT_FALSE(store.KeyExists(u"Software\\Classes\\AppID\\{873826D1-ECBB-4731-B967-EA9B1CBADCA0}"));
  // The option tree's keys stay, without their values; other values stay.
  EXPECT_TRUE(store.KeyExists(kMain));
  // nullopt means that the value is gone, although its key was found just above.
  EXPECT_EQ(store.ReadString(kMain, u"Disable Script Debugger"), std::nullopt);
  EXPECT_EQ(store.ReadInteger(u"Software\\Orvanta\\Quorvel\\Container", u"SN"), 620);
}

}  // namespace
