/*
 * Runs object creation end to end against a real component library. The fixture calls the
 * library's registration entry, then the tests create objects by class identifier or ProgID and
 * check the result code, the name the object reports and the thread's error info. Several tests
 * point the alias class at another file and leave it registered, while one expects it to be absent
 * at the start, so each test needs a settings store of its own. The loaded library, in contrast,
 * is shared by the whole process.
 */
#include "compat/classes/class_creation.h"

#include <dlfcn.h>

#include <fstream>

#include <gtest/gtest.h>

#include "compat/classes/class_table.h"
#include "compat/classes/component_library.h"
#include "compat/classes/test_component.h"
#include "compat/events/named_event.h"
#include "compat/module/module_path.h"
#include "compat/object/errorinfo.h"
#include "compat/settings/settings_store.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"

namespace {

using namespace qvcom;
using qvtest::ITestObject;

const std::string kComponent = QV_TEST_COMPONENT;

// The registration of a class whose library path is given by the test.
HRESULT RegisterAt(const ClassInfo& info, const std::string& path) {
  // Writes the keys directly, without calling into the library, so the path may name a file that
  // is missing or is no component at all. Registering the same class again replaces its earlier
  // path.
  return RegisterClass(info, qvtext::Utf8ToUtf16(path));
}

// Uses EXPECT rather than ASSERT because a fatal assertion can only return from a void function. A
// failed call is recorded and the test goes on with whatever name was filled in.
std::u16string ClassNameOf(ITestObject* object) {
  Bstr name;
  EXPECT_EQ(object->GetClassName(&name), S_OK);
  return name.Str();
}

// The settings member is constructed before SetUp runs, so the registration made there already
// lands in the test's own store. GoogleTest builds a new fixture object for each test, which gives
// each one a fresh store.
class ClassCreationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Error info belongs to the thread and would outlive a test; without clearing it,
    // TakeErrorInfo could return the message of an earlier one.
    ClearErrorInfo();
    auto registered = RegisterComponentLibrary(kComponent);
    // The status only tells that the entry was found and called; what the entry itself answered is
    // in `result`. Asking for exactly S_OK also refuses kRegisteredForThisRun, a success that
    // leaves the store without the keys.
    ASSERT_EQ(registered.status, LibraryRegistration::kCalled) << registered.error;
    ASSERT_EQ(registered.result, S_OK);
  }
  qvtest::TempUserSettings settings_;
};

TEST_F(ClassCreationTest, RegistrationRecordsTheLibrarysOwnPath) {
  EXPECT_EQ(qvsettings::SettingsStore::User().ReadString(
                ClassKeyPath(qvtest::kGreeterClass.clsid) + u"\\InprocServer32", u""),
            qvtext::Utf8ToUtf16(kComponent));
  EXPECT_NE(kComponent.find("/sys/ocx/"), std::string::npos);
}

TEST_F(ClassCreationTest, CreatesByClassIdProgIdAndVersionIndependentProgId) {
  struct Case {
    std::u16string text;
    std::u16string className;
  };
  const Case cases[] = {
      {ClassIdText(qvtest::kGreeterClass.clsid), u"Greeter"},
      {u"qvTest.Greeter.1", u"Greeter"},
      {u"qvTest.Greeter", u"Greeter"},
      {u"QVTEST.COUNTER", u"Counter"},  // ProgIDs are key names: case does not matter
      {u"qvTest.Counter.1", u"Counter"},
  };
  for (const Case& c : cases) {
    // A new pointer for each case, so that a name can't come from the object of the case before.
    ComPtr<ITestObject> object;
    ASSERT_EQ(CreateInstance(c.text, ITestObject::iid, object.PutVoid()), S_OK) << qvtext::Utf16ToUtf8(c.text);
    EXPECT_EQ(ClassNameOf(object.Get()), c.className);
  }
  // The overload that takes the identifier itself, without any text to parse.
  ComPtr<ITestObject> byClsid;
  ASSERT_EQ(CreateInstance(qvtest::kCounterClass.clsid, ITestObject::iid, byClsid.PutVoid()), S_OK);
  EXPECT_EQ(ClassNameOf(byClsid.Get()), u"Counter");
}

TEST_F(ClassCreationTest, VersionIndependentProgIdFollowsCurVer) {
  // A newer version takes over the version-independent ProgID.
  ClassInfo newer = qvtest::kCounterClass;
  // Registering this rewrites CLSID and CurVer below qvTest.Greeter, so that name now leads to the
  // alias identifier. qvTest.Greeter.1 is a key of its own that the registration doesn't touch,
  // and it must keep naming the greeter.
  newer.progId = u"qvTest.Counter.2";
  newer.versionIndependentProgId = u"qvTest.Greeter";  // now points at the counter
  newer.clsid = qvtest::kCounterAliasClass.clsid;
  ASSERT_EQ(RegisterAt(newer, kComponent), S_OK);
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(u"qvTest.Greeter", &clsid), S_OK);
  EXPECT_EQ(clsid, qvtest::kCounterAliasClass.clsid);
  ASSERT_EQ(CLSIDFromProgID(u"qvTest.Greeter.1", &clsid), S_OK);
  EXPECT_EQ(clsid, qvtest::kGreeterClass.clsid);
}

TEST_F(ClassCreationTest, ASecondClassIdServesOnceAProgramRegistersIt) {
  ComPtr<ITestObject> object;
  // The two errors differ because they arise at different steps: an identifier is already complete
  // and only lacks a library, while an unknown ProgID can't be turned into an identifier at all.
  EXPECT_EQ(CreateInstance(qvtest::kCounterAliasClass.clsid, ITestObject::iid, object.PutVoid()), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CreateInstance(u"qvTest.CounterAlias", ITestObject::iid, object.PutVoid()), CO_E_CLASSSTRING);

  ASSERT_EQ(RegisterAt(qvtest::kCounterAliasClass, kComponent), S_OK);
  ASSERT_EQ(CreateInstance(u"qvTest.CounterAlias", ITestObject::iid, object.PutVoid()), S_OK);
  // The alias identifier leads to the same class as the counter's own, hence the name "Counter".
  EXPECT_EQ(ClassNameOf(object.Get()), u"Counter");

  // The library's unregistration leaves the program's registration alone.
  auto unregister =
      reinterpret_cast<UnregisterServerEntry>(::dlsym(LoadComponentLibrary(kComponent), kUnregisterServerEntry));
  ASSERT_NE(unregister, nullptr);
  ASSERT_EQ(unregister(), S_OK);
  EXPECT_EQ(CreateInstance(u"qvTest.CounterAlias", ITestObject::iid, object.PutVoid()), S_OK);
}

TEST_F(ClassCreationTest, UnregisteredClassesCannotBeCreated) {
  // Finds the entry by its exported name in the loaded library, so the library removes its keys
  // itself, as a program would have it do.
  auto unregister =
      reinterpret_cast<UnregisterServerEntry>(::dlsym(LoadComponentLibrary(kComponent), kUnregisterServerEntry));
  ASSERT_NE(unregister, nullptr);
  ComPtr<ITestObject> survivor;  // objects made before stay usable: the library stays loaded
  ASSERT_EQ(CreateInstance(u"qvTest.Greeter", ITestObject::iid, survivor.PutVoid()), S_OK);
  ASSERT_EQ(unregister(), S_OK);

  ComPtr<ITestObject> object;
  EXPECT_EQ(CreateInstance(qvtest::kGreeterClass.clsid, ITestObject::iid, object.PutVoid()), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CreateInstance(u"qvTest.Greeter", ITestObject::iid, object.PutVoid()), CO_E_CLASSSTRING);
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID(u"qvTest.Counter.1", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(ClassNameOf(survivor.Get()), u"Greeter");
}

TEST_F(ClassCreationTest, UnknownAndMalformedNamesAreClassStringErrors) {
  // The second braced text is one digit short: its last group has 11 instead of 12. The two texts
  // with a backslash are paths to keys below Software\Classes, not names, and must not be followed
  // even where such a key exists, as it does for qvTest.Greeter\CurVer.
  for (std::u16string_view text : {u"", u"qvTest.Nothing", u"{not-a-guid}", u"{0D6B3F59-6C1E-4B2A-8F53-0A1B2C3D4E0}",
                                   u"CLSID\\{0D6B3F59-6C1E-4B2A-8F53-0A1B2C3D4E01}", u"qvTest.Greeter\\CurVer"}) {
    // Starts as a non-null dummy, so finding null afterwards proves that the failing call cleared
    // it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateInstance(text, ITestObject::iid, &out), CO_E_CLASSSTRING) << qvtext::Utf16ToUtf8(text);
    EXPECT_EQ(out, nullptr);
  }
}

TEST_F(ClassCreationTest, AnInterfaceTheClassLacksIsRefused) {
  // IClassFactory belongs to the class object, not to the objects it creates, so the greeter is
  // created and then fails the query.
  ComPtr<IClassFactory> wrong;
  EXPECT_EQ(CreateInstance(qvtest::kGreeterClass.clsid, IClassFactory::iid, wrong.PutVoid()), E_NOINTERFACE);
  EXPECT_FALSE(wrong);
}

TEST_F(ClassCreationTest, AMissingLibraryIsReportedWithTheLoadersMessage) {
  const std::string missing = QV_STAGE_DIR "/sys/ocx/qvNoSuchLibrary.so";
  ASSERT_EQ(RegisterAt(qvtest::kCounterAliasClass, missing), S_OK);
  ComPtr<ITestObject> object;
  EXPECT_EQ(CreateInstance(qvtest::kCounterAliasClass.clsid, ITestObject::iid, object.PutVoid()), CO_E_DLLNOTFOUND);
  auto error = TakeErrorInfo();
  ASSERT_TRUE(error);
  // Only the file name is looked for, as the rest of the text is the loader's own wording.
  EXPECT_NE(error->description.ToUtf8().find("qvNoSuchLibrary.so"), std::string::npos) << error->description.ToUtf8();
  EXPECT_EQ(error->clsid, qvtest::kCounterAliasClass.clsid);
}

TEST_F(ClassCreationTest, ALibraryWithoutTheEntryIsAnErrorInTheLibrary) {
  // qvcompat itself is a library that serves no classes.
  auto compat = qvmodule::ModulePathOf(reinterpret_cast<const void*>(&CLSIDFromProgID));
  ASSERT_TRUE(compat);
  // This file lies in the component folder itself, so taking the library from there still finds
  // it. It loads, and only the lookup of the class object entry fails.
  ASSERT_EQ(RegisterAt(qvtest::kCounterAliasClass, *compat), S_OK);
  ComPtr<ITestObject> object;
  EXPECT_EQ(CreateInstance(qvtest::kCounterAliasClass.clsid, ITestObject::iid, object.PutVoid()), CO_E_ERRORINDLL);
}

TEST_F(ClassCreationTest, ObjectsOfALibrarySeeTheProcesssNamedEvents) {
  qvsync::NamedEvent event = qvsync::NamedEvent::Create(u"terminate_processing_test");
  ComPtr<ITestObject> object;
  ASSERT_EQ(CreateInstance(u"qvTest.Counter", ITestObject::iid, object.PutVoid()), S_OK);
  // 7 is none of the expected answers, so a call that leaves the state unwritten is noticed. The
  // answers are 0 for an event that exists but isn't set, 1 once it is set, and -1 for a name
  // nobody created.
  int state = 7;
  ASSERT_EQ(object->GetEventState(u"terminate_processing_test", &state), S_OK);
  EXPECT_EQ(state, 0);
  event.Set();
  ASSERT_EQ(object->GetEventState(u"terminate_processing_test", &state), S_OK);
  EXPECT_EQ(state, 1);
  ASSERT_EQ(object->GetEventState(u"end_processing_test", &state), S_OK);
  EXPECT_EQ(state, -1);
}

// Needs no settings fixture: none of the cases gets as far as calling a registration entry, so
// nothing is written to a store.
TEST(RegisterComponentLibrary, TellsUnloadableLibrariesFromLibrariesWithoutTheEntry) {
  qvtest::TempFolder folder;
  const std::string notALibrary = (folder.Path() / "text.so").string();
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // file is loaded.
  std::ofstream(notALibrary) << "not a shared library\n";
  auto compat = qvmodule::ModulePathOf(reinterpret_cast<const void*>(&RegisterComponentLibrary));
  ASSERT_TRUE(compat);

  struct Case {
    std::string path;
    LibraryRegistration status;
  };
  const Case cases[] = {
      {(folder.Path() / "missing.so").string(), LibraryRegistration::kCannotLoad},
      {notALibrary, LibraryRegistration::kCannotLoad},
      {*compat, LibraryRegistration::kNoEntry},
  };
  for (const Case& c : cases) {
    auto outcome = RegisterComponentLibrary(c.path);
    EXPECT_EQ(outcome.status, c.status) << c.path;
    // The message is present exactly when loading failed; a library that loads but lacks the entry
    // leaves it empty.
    EXPECT_EQ(outcome.error.empty(), c.status != LibraryRegistration::kCannotLoad) << c.path;
  }
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// Whatever folder the settings name, a class's library is loaded from the
// program's own folder of them (where the object layer lies): a library
// planted elsewhere, under the name of one of ours or of its own, never is.
TEST_F(ClassCreationTest, LibrariesComeFromTheProgramsOwnFolderWhateverTheSettingsSay) {
  qvtest::TempFolder elsewhere;
  const fs::path planted = elsewhere.Path() / fs::path(kComponent).filename();
  // Plain text can't be loaded, so the successful creation below proves that the file of the same
  // name in the program's folder was used.
  std::ofstream(planted) << "not the library it names\n";
  ASSERT_EQ(RegisterAt(qvtest::kCounterAliasClass, planted.string()), S_OK);
  ComPtr<ITestObject> object;
  ASSERT_EQ(CreateInstance(qvtest::kCounterAliasClass.clsid, ITestObject::iid, object.PutVoid()), S_OK);
  EXPECT_EQ(ClassNameOf(object.Get()), u"Counter");

  const fs::path own = elsewhere.Path() / "planted.so";
  // This time the planted file is a working library. CO_E_DLLNOTFOUND therefore shows that its
  // folder was never tried, and the message names the path that was: the component folder plus
  // planted.so.
  fs::copy_file(kComponent, own);
  ASSERT_EQ(RegisterAt(qvtest::kCounterAliasClass, own.string()), S_OK);
  EXPECT_EQ(CreateInstance(qvtest::kCounterAliasClass.clsid, ITestObject::iid, object.PutVoid()), CO_E_DLLNOTFOUND);
  auto error = TakeErrorInfo();
  ASSERT_TRUE(error);
  EXPECT_NE(error->description.ToUtf8().find(fs::path(kComponent).parent_path().string() + "/planted.so"),
            std::string::npos)
      << error->description.ToUtf8();
}

}  // namespace
