/*
 * Checks the class table functions without loading a library. The fixture tests register small
 * tables in a temporary settings store and read the keys back, looking at what is written, what
 * unregistration leaves and what a refused registration leaves behind. The plain tests ask the
 * table for class objects and create things through them, which needs no store.
 */
#include "compat/classes/class_table.h"

#include <gtest/gtest.h>

#include "compat/settings/settings_store.h"
#include "compat/testing/temp_folder.h"

namespace {

using namespace qvcom;
using qvsettings::SettingsStore;

struct ITestThing : IUnknown {
  static constexpr IID iid = MakeGuid("{7A1E2B3C-4D5E-4F60-8172-93A4B5C6D7E8}");
  using Base = IUnknown;
};
// Adds no methods, as the tests only create it and query it for interfaces.
class Thing final : public ComObject<ITestThing> {};

constexpr ClassInfo kEngine{MakeGuid("{11111111-2222-3333-4444-555555555501}"), u"qvTest.Engine.1", u"qvTest.Engine",
                            u"Engine Class", u"Apartment"};
// The one class without a threading model, for the check that no such value is written.
constexpr ClassInfo kDialog{MakeGuid("{11111111-2222-3333-4444-555555555502}"), u"qvTest.Dialog.1", u"qvTest.Dialog",
                            u"Dialog Class", u""};
constexpr ClassInfo kSecondId{MakeGuid("{11111111-2222-3333-4444-555555555503}"), u"qvTest.Second.1", u"qvTest.Second",
                              u"Second Class", u"Apartment"};
constexpr ClassInfo kKept{MakeGuid("{11111111-2222-3333-4444-555555555504}"), u"qvTest.Kept.1", u"qvTest.Kept",
                          u"Kept Class", u"Apartment"};

// Covers the three kinds of registration; the first two entries take the default, kRegistered.
const ClassEntry kTable[] = {
    {kEngine, &CreateComObject<Thing>},
    {kDialog, &CreateComObject<Thing>},
    {kSecondId, &CreateComObject<Thing>, ClassRegistration::kServedOnly},
    {kKept, &CreateComObject<Thing>, ClassRegistration::kKeptOnUnregister},
};

// The optional keeps a missing value apart from an empty one.
std::optional<std::u16string> Default(const std::u16string& key) { return SettingsStore::User().ReadString(key, u""); }

class ClassTableTest : public ::testing::Test {
 protected:
  qvtest::TempUserSettings settings_;
};

TEST_F(ClassTableTest, RegistrationWritesTheClassAndProgIdKeys) {
  // The file needn't exist: registration only records the path as text and loads nothing.
  ASSERT_EQ(RegisterClassTable(kTable, std::string("/opt/quorvel/sys/ocx/qvlEngine.so")), S_OK);
  const SettingsStore store = SettingsStore::User();
  const std::u16string clsid = u"Software\\Classes\\CLSID\\{11111111-2222-3333-4444-555555555501}";
  EXPECT_EQ(Default(clsid), u"Engine Class");
  EXPECT_EQ(Default(clsid + u"\\InprocServer32"), u"/opt/quorvel/sys/ocx/qvlEngine.so");
  EXPECT_EQ(store.ReadString(clsid + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
  EXPECT_EQ(Default(clsid + u"\\ProgID"), u"qvTest.Engine.1");
  EXPECT_EQ(Default(clsid + u"\\VersionIndependentProgID"), u"qvTest.Engine");
  EXPECT_EQ(Default(u"Software\\Classes\\qvTest.Engine.1"), u"Engine Class");
  EXPECT_EQ(Default(u"Software\\Classes\\qvTest.Engine.1\\CLSID"), u"{11111111-2222-3333-4444-555555555501}");
  EXPECT_EQ(Default(u"Software\\Classes\\qvTest.Engine\\CLSID"), u"{11111111-2222-3333-4444-555555555501}");
  EXPECT_EQ(Default(u"Software\\Classes\\qvTest.Engine\\CurVer"), u"qvTest.Engine.1");

  // A class without a threading model gets no such value.
  EXPECT_EQ(store.ReadString(ClassKeyPath(kDialog.clsid) + u"\\InprocServer32", u"ThreadingModel"), std::nullopt);
  // A class served under a second identifier is left to the program that registers it.
  EXPECT_FALSE(store.KeyExists(ClassKeyPath(kSecondId.clsid)));
  // The entry is kServedOnly, so registration passes over it for its ProgID as well as its
  // identifier.
  EXPECT_FALSE(store.KeyExists(ProgIdKeyPath(kSecondId.progId)));
}

TEST_F(ClassTableTest, UnregistrationRemovesItsOwnClassesOnly) {
  // Shares only the dialog class with kTable. Removal goes by the identifier and ProgIDs in the
  // table, not by the library path, so this takes the dialog's keys, though kTable wrote them, and
  // leaves the engine's.
  const ClassEntry otherLibrary[] = {{kDialog, &CreateComObject<Thing>}};
  ASSERT_EQ(RegisterClassTable(kTable, std::string("/lib/a.so")), S_OK);
  ASSERT_EQ(RegisterClassTable(kTable, std::string("/lib/a.so")), S_OK);  // registering again changes nothing
  ASSERT_EQ(UnregisterClassTable(otherLibrary), S_OK);

  const SettingsStore store = SettingsStore::User();
  EXPECT_FALSE(store.KeyExists(ClassKeyPath(kDialog.clsid)));
  EXPECT_FALSE(store.KeyExists(ProgIdKeyPath(kDialog.progId)));
  EXPECT_FALSE(store.KeyExists(ProgIdKeyPath(kDialog.versionIndependentProgId)));
  EXPECT_EQ(Default(ClassKeyPath(kEngine.clsid) + u"\\InprocServer32"), u"/lib/a.so");
  EXPECT_EQ(Default(ProgIdKeyPath(kEngine.versionIndependentProgId) + u"\\CurVer"), u"qvTest.Engine.1");

  ASSERT_EQ(UnregisterClassTable(kTable), S_OK);
  EXPECT_FALSE(store.KeyExists(ClassKeyPath(kEngine.clsid)));
  EXPECT_FALSE(store.KeyExists(ProgIdKeyPath(kEngine.progId)));
  // Marked to stay.
  EXPECT_TRUE(store.KeyExists(ClassKeyPath(kKept.clsid)));
  EXPECT_TRUE(store.KeyExists(ProgIdKeyPath(kKept.progId)));
  // By now each RemoveClassKeys call finds nothing and gives S_FALSE, which UnregisterClassTable
  // turns into S_OK.
  EXPECT_EQ(UnregisterClassTable(kTable), S_OK);  // nothing left is no failure
}

TEST_F(ClassTableTest, AProgIdTakenOverByAnotherClassStaysOnUnregistration) {
  // Same ProgIDs, other identifier. The second registration overwrites the CLSID below
  // qvTest.Dialog.1 with the identifier ending in FF. Unregistering kDialog, which ends in 02,
  // finds that they differ, leaves the ProgID keys and deletes only its own class key.
  ClassInfo successor = kDialog;
  successor.clsid = MakeGuid("{11111111-2222-3333-4444-5555555555FF}");
  ASSERT_EQ(RegisterClass(kDialog, u"/lib/old.so"), S_OK);
  ASSERT_EQ(RegisterClass(successor, u"/lib/new.so"), S_OK);
  ASSERT_EQ(UnregisterClass(kDialog), S_OK);

  EXPECT_FALSE(SettingsStore::User().KeyExists(ClassKeyPath(kDialog.clsid)));
  EXPECT_EQ(Default(ProgIdKeyPath(kDialog.progId) + u"\\CLSID"), ClassIdText(successor.clsid));
  EXPECT_EQ(Default(ClassKeyPath(successor.clsid) + u"\\InprocServer32"), u"/lib/new.so");
}

TEST_F(ClassTableTest, BadRegistrationsWriteNothing) {
  ClassInfo nested = kEngine;
  // The backslash makes this a path, here to the engine's own class key, and not a key name.
  nested.progId = u"CLSID\\{11111111-2222-3333-4444-555555555501}";
  // The good entry comes first, so its keys are already in the tree when the second is refused;
  // the last check shows that they never reach the store.
  const ClassEntry table[] = {{kDialog, &CreateComObject<Thing>}, {nested, &CreateComObject<Thing>}};
  // The fallback for this run stops at the same entry, so the store's error is what comes back.
  EXPECT_EQ(RegisterClassTable(table, std::string("/lib/a.so")), E_INVALIDARG);
  EXPECT_EQ(RegisterClassTable(kTable, std::nullopt), E_FAIL);  // the library's path is unknown
  EXPECT_FALSE(SettingsStore::User().KeyExists(u"Software\\Classes"));
}

TEST(ClassTable, ServesEveryClassOfTheTableAndNoOther) {
  // Includes the kServedOnly entry: how a class is registered has no bearing on whether its
  // library creates it.
  for (const ClassEntry& entry : kTable) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(GetClassObjectFromTable(kTable, entry.info.clsid, IClassFactory::iid, factory.PutVoid()), S_OK);
    ComPtr<ITestThing> thing;
    EXPECT_EQ(factory->CreateInstance(nullptr, ITestThing::iid, thing.PutVoid()), S_OK);
    EXPECT_TRUE(thing);
  }
  // A non-null dummy, so the null found below proves that the failing call cleared it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(
      GetClassObjectFromTable(kTable, MakeGuid("{99999999-2222-3333-4444-555555555501}"), IClassFactory::iid, &out),
      CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
}

TEST(ClassFactory, RefusesAggregationAndUnknownInterfaces) {
  auto factory = MakeObject<ClassFactory>(&CreateComObject<Thing>);
  auto outer = MakeObject<Thing>();
  void* out = reinterpret_cast<void*>(1);
  // The outer object is a real one, and it is refused before the create function is called, so no
  // object is made.
  EXPECT_EQ(factory->CreateInstance(outer.Get(), ITestThing::iid, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  // Here a Thing is created, but it doesn't offer IClassFactory, so the query fails and the new
  // object is released.
  EXPECT_EQ(factory->CreateInstance(nullptr, IClassFactory::iid, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(factory->CreateInstance(nullptr, ITestThing::iid, nullptr), E_POINTER);
}

}  // namespace
