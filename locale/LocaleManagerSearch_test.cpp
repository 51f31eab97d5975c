// The language-file search: candidate folders, language fallbacks, cookies.
#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "compat/classes/component_library.h"
#include "compat/testing/temp_folder.h"
#include "locale/LocaleManager.h"
#include "locale/testing/LocaleTestSupport.h"

namespace {

using qvcom::Bstr;
using qvcom::S_OK;

// On Linux this link points to the running test program. The trailing slash matches the form in
// which the manager keeps its own folder.
std::string MainFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/"; }

// A file system of names only: records every name the manager asks for.
struct FakeFiles {
  std::set<std::string> existing;
  // Kept in the order of the calls, which is what the tests on search order compare.
  std::vector<std::string> asked;
};

// The probe holds its own share of the file list, so the list lives as long as the manager does,
// while the test can still change it between calls.
qvcom::ComPtr<LocaleManager> ManagerOver(const std::shared_ptr<FakeFiles>& files) {
  return qvcom::MakeObject<LocaleManager>([files](const std::string& name) -> std::optional<std::string> {
    files->asked.push_back(name);
    if (files->existing.count(name)) return name;
    return std::nullopt;
  });
}

std::int32_t CookieOf(LocaleManager& manager, std::int32_t moduleId, std::u16string_view prefixes) {
  // Cookies count up from 0, so -100 in a later comparison shows that no cookie was written.
  std::int32_t cookie = -100;
  EXPECT_EQ(manager.GetLangFileCookie(moduleId, Bstr(prefixes), &cookie), S_OK);
  return cookie;
}

// Gives each test a manager over an empty fake file system, with English as the user's language.
// The order of the members matters: the manager's constructor reads the language and the stored
// font, so both guards must exist before it, and files_ must be there for the probe to share.
class LangFileSearchTest : public ::testing::Test {
 protected:
  qvtest::UserLanguage user_{"en_US.UTF-8"};
  qvtest::TempUserSettings settings_;
  std::shared_ptr<FakeFiles> files_ = std::make_shared<FakeFiles>();
  qvcom::ComPtr<LocaleManager> manager_ = ManagerOver(files_);
  const std::string lang_ = MainFolder() + "Lang/";
};

// Two prefixes, three languages and two folders make twelve names. The prefix changes slowest and
// the folder fastest; 0x0807 gives "des", then "deu" as its default sublanguage, then "enu" for
// the user. Nothing exists, so no search stops early.
TEST_F(LangFileSearchTest, EachPrefixIsSoughtInEveryFolderForEachLanguageInTurn) {
  ASSERT_EQ(manager_->SetCurrentLCID(0x0807), S_OK);
  manager_->AddSearchPath(Bstr(u"/s"));
  // The blanks and capitals are deliberate: the names asked for must come out trimmed and in lower
  // case.
  CookieOf(*manager_, 0, u" Quorvel ; MACHINE ");
  const std::vector<std::string> expected = {
      "/s/quorveldes.po", lang_ + "quorveldes.po", "/s/quorveldeu.po", lang_ + "quorveldeu.po",
      "/s/quorvelenu.po", lang_ + "quorvelenu.po", "/s/machinedes.po", lang_ + "machinedes.po",
      "/s/machinedeu.po", lang_ + "machinedeu.po", "/s/machineenu.po", lang_ + "machineenu.po",
  };
  EXPECT_EQ(files_->asked, expected);
}

TEST_F(LangFileSearchTest, TheFirstLanguageWithAFileWinsThenTheFirstFolder) {
  struct Case {
    const char* name;
    std::int32_t lcid;
    const char* userLanguage;
    std::vector<std::string> existing;  // "L/" stands for the main program's Lang folder
    std::string found;                  // empty: none
  };
  // Each row leaves a tempting wrong file where it can. With ru_RU and just an English file, the
  // names tried end in "des", "deu" and "rus", so English is not a fallback of its own. For 0x0809
  // the file found is the one for 0x0409, ahead of the user's German.
  const Case cases[] = {
      {"the language itself", 0x0807, "en_US", {"/s/quorveldes.po", "/s/quorveldeu.po"}, "/s/quorveldes.po"},
      {"then its default sublanguage", 0x0807, "en_US", {"/s/quorveldeu.po", "/s/quorvelenu.po"}, "/s/quorveldeu.po"},
      {"a later folder for a better language",
       0x0807,
       "en_US",
       {"L/quorveldeu.po", "/s/quorvelenu.po"},
       "L/quorveldeu.po"},
      {"then the user's language", 0x0807, "en_US", {"/s/quorvelenu.po", "/s/quorvelrus.po"}, "/s/quorvelenu.po"},
      {"the user's language is the last resort", 0x0807, "ru_RU", {"/s/quorvelenu.po"}, ""},
      {"English (UK) falls back to English (US)",
       0x0809,
       "de_DE",
       {"/s/quorvelenu.po", "/s/quorveldeu.po"},
       "/s/quorvelenu.po"},
      {"a default sublanguage is tried once", 0x0407, "ru_RU", {"/s/quorvelrus.po"}, "/s/quorvelrus.po"},
      {"nothing", 0x0419, "en_US", {}, ""},
  };
  for (const Case& c : cases) {
    // Set before the manager is made and kept until the search is done, because the last fallback
    // reads the user's language during the search.
    qvtest::UserLanguage user(c.userLanguage);
    auto files = std::make_shared<FakeFiles>();
    // The main program's folder is known only at run time, so the rows write "L/" and it is
    // replaced here and again in the expected name.
    for (const std::string& name : c.existing)
      files->existing.insert(name.starts_with("L/") ? lang_ + name.substr(2) : name);
    auto manager = ManagerOver(files);
    ASSERT_EQ(manager->SetCurrentLCID(c.lcid), S_OK) << c.name;
    manager->AddSearchPath(Bstr(u"/s"));
    Bstr found;
    const qvcom::HRESULT hr = manager->FindLangFileName(0, Bstr(u"quorvel"), Bstr(u""), &found);
    if (c.found.empty()) {
      EXPECT_EQ(hr, qvcom::E_FAIL) << c.name;
    } else {
      EXPECT_EQ(hr, S_OK) << c.name;
      EXPECT_EQ(found.ToUtf8(), c.found.starts_with("L/") ? lang_ + c.found.substr(2) : c.found) << c.name;
    }
  }
}

TEST_F(LangFileSearchTest, FindLangFileNameTakesThePrefixAndExtensionAsGiven) {
  ASSERT_EQ(manager_->SetCurrentLCID(0x0407), S_OK);
  // The folder is joined with a slash as it stands, so its own trailing slash shows up doubled in
  // the names below.
  manager_->AddSearchPath(Bstr(u"/s/"));
  files_->existing = {"/s//Quorveldeu.txt", "/s//Quorveldeu.dll"};
  Bstr found;
  EXPECT_EQ(manager_->FindLangFileName(0, Bstr(u"Quorvel"), Bstr(u".txt"), &found), S_OK);
  EXPECT_EQ(found, u"/s//Quorveldeu.txt");
  EXPECT_EQ(manager_->FindResourceDLL(0, Bstr(u"Quorvel"), &found), S_OK);
  EXPECT_EQ(found, u"/s//Quorveldeu.dll");
  // Cleared so that the first name recorded belongs to the next call.
  files_->asked.clear();
  // Unlike a cookie's prefix list, this prefix is neither trimmed nor put in lower case: the blank
  // stays in the name, and so does the capital. The empty extension turns into ".po".
  EXPECT_EQ(manager_->FindLangFileName(0, Bstr(u" Quorvel"), Bstr(u""), &found), qvcom::E_FAIL);
  ASSERT_FALSE(files_->asked.empty());
  EXPECT_EQ(files_->asked.front(), "/s// Quorveldeu.po");
}

TEST_F(LangFileSearchTest, TheSamePrefixesInTheSameOrderShareACookie) {
  // No file exists here, so the prefix is registered under the place where its file would be, and
  // the next request recognises it by that key.
  const std::int32_t quorvel = CookieOf(*manager_, 0, u"quorvel");
  EXPECT_EQ(CookieOf(*manager_, 0, u" QUORVEL "), quorvel);
  // "quorvel" is file 0 and "machine" becomes file 1, so this set is {0, 1}. The reversed list
  // finds both files registered but forms {1, 0}, which equals no earlier set.
  const std::int32_t both = CookieOf(*manager_, 0, u"quorvel;machine");
  EXPECT_NE(both, quorvel);
  const std::int32_t reversed = CookieOf(*manager_, 0, u"machine;quorvel");
  EXPECT_NE(reversed, both);
  files_->asked.clear();
  EXPECT_EQ(CookieOf(*manager_, 0, u"Quorvel; Machine"), both);
  EXPECT_TRUE(files_->asked.empty()) << "registered files are not sought again";
}

TEST_F(LangFileSearchTest, AllStandsForEveryFileAndEndsTheList) {
  const std::int32_t first = CookieOf(*manager_, 0, u"quorvel; all; machine");
  // The list ends at "all", so no name with the prefix after it may have been asked for.
  for (const std::string& name : files_->asked) EXPECT_EQ(name.find("machine"), std::string::npos) << name;
  // A set with "all" is never shared: it is not made of registered files only.
  EXPECT_NE(CookieOf(*manager_, 0, u"quorvel; all; machine"), first);
  EXPECT_NE(CookieOf(*manager_, 0, u"all"), CookieOf(*manager_, 0, u"all"));
}

TEST_F(LangFileSearchTest, ModulesAreSoughtByTheirOwnNameBesideThePrefix) {
  qvtest::TempFolder folder;
  const auto bin = folder.Path() / "bin";
  std::filesystem::create_directories(bin);
  // The capital in the copy's name shows in the candidates below that a module's base name keeps
  // its case.
  std::filesystem::copy_file(QV_TEST_MODULE, bin / "Machine.so");
  // The module has to be loaded before it can have an id; its exported function then reports the
  // id it was given.
  void* module = qvcom::LoadComponentLibrary((bin / "Machine.so").string());
  ASSERT_NE(module, nullptr);
  auto moduleIdOf = reinterpret_cast<std::int32_t (*)()>(::dlsym(module, "LanghubTestModuleId"));
  ASSERT_NE(moduleIdOf, nullptr);
  const std::int32_t id = moduleIdOf();
  // 0 means no module, so a usable id has to be above it.
  ASSERT_GT(id, 0);

  manager_->AddSearchPath(Bstr(u"/s"));
  const std::string m = bin.string() + "/";
  // In each folder the prefix comes before the module's name. The module's own folders precede the
  // main program's, and the ".." stays in the path unresolved.
  const std::vector<std::string> withPrefix = {
      "/s/p",
      "/s/Machine",
      m + "Lang/p",
      m + "Lang/Machine",
      m + "../Lang/DLLs/p",
      m + "../Lang/DLLs/Machine",
      lang_ + "p",
      lang_ + "Machine",
  };
  EXPECT_EQ(manager_->BuildSearchFolders(id, "p"), withPrefix);
  const std::vector<std::string> moduleOnly = {"/s/Machine", m + "Lang/Machine", m + "../Lang/DLLs/Machine",
                                               lang_ + "Machine"};
  EXPECT_EQ(manager_->BuildSearchFolders(id, ""), moduleOnly);
  EXPECT_EQ(manager_->BuildSearchFolders(0, "p"), (std::vector<std::string>{"/s/p", lang_ + "p"}));
  EXPECT_TRUE(manager_->BuildSearchFolders(0, "").empty());
  // An id that no module has leaves the same candidates as id 0.
  EXPECT_EQ(manager_->BuildSearchFolders(99999, "p"), (std::vector<std::string>{"/s/p", lang_ + "p"}));

  // A module's own file, found through the real file system.
  qvtest::UserLanguage german("de_DE.UTF-8");
  // Made after the language is set, since the constructor takes the current LCID from the
  // environment.
  auto real = qvcom::MakeObject<LocaleManager>();
  // The module is called "Machine" and the file starts with a small letter, so finding it also
  // shows that the default probe ignores case.
  qvtest::WriteTextFile(bin / "Lang" / "machinedeu.po", "msgid \"Spindle\"\nmsgstr \"Spindel\"\n");
  std::int32_t cookie = -1;
  // A list of blanks is accepted because a module id comes with it; with id 0 it would be the
  // empty-prefix error.
  ASSERT_EQ(real->GetLangFileCookie(id, Bstr(u"  "), &cookie), S_OK);
  Bstr text;
  EXPECT_EQ(real->LocalizeString(cookie, Bstr(u"Spindle"), nullptr, &text), S_OK);
  EXPECT_EQ(text, u"Spindel");
}

TEST_F(LangFileSearchTest, APrefixWithoutAFileGetsACookieAndAFileLater) {
  qvtest::UserLanguage german("de_DE.UTF-8");
  qvtest::TempFolder folder;
  auto manager = qvcom::MakeObject<LocaleManager>();
  manager->AddSearchPath(Bstr::FromUtf8(folder.Path().string()));
  std::int32_t cookie = -1;
  // A missing file is no error here: the prefix is registered and its cookie works, returning
  // texts unchanged with S_FALSE.
  ASSERT_EQ(manager->GetLangFileCookie(0, Bstr(u"Late"), &cookie), S_OK);
  Bstr text;
  EXPECT_EQ(manager->LocalizeString(cookie, Bstr(u"Spindle"), nullptr, &text), qvcom::S_FALSE);
  EXPECT_EQ(text, u"Spindle");

  qvtest::WriteTextFile(folder.Path() / "latedeu.po", "msgid \"Spindle\"\nmsgstr \"Spindel\"\n");
  // Writing the file alone changes nothing, as translating does not look at the disk for new
  // files.
  EXPECT_EQ(manager->LocalizeString(cookie, Bstr(u"Spindle"), nullptr, &text), qvcom::S_FALSE);
  // German is already the current language, so this also shows that setting the same LCID reloads
  // the files.
  ASSERT_EQ(manager->SetCurrentLCID(0x0407), S_OK);  // a change of language looks again
  EXPECT_EQ(manager->LocalizeString(cookie, Bstr(u"Spindle"), nullptr, &text), S_OK);
  EXPECT_EQ(text, u"Spindel");
  // The file registered where it would have been is found again under its key.
  std::int32_t again = -1;
  // "Late" was put in lower case when it was registered, so this spelling leads to the same key
  // and the same set, and hence to the same cookie.
  ASSERT_EQ(manager->GetLangFileCookie(0, Bstr(u"late"), &again), S_OK);
  EXPECT_EQ(again, cookie);
}

TEST_F(LangFileSearchTest, QuorvelInGermanFindsItsFileWhateverTheCase) {
  qvtest::UserLanguage german("de_DE.UTF-8");
  auto manager = qvcom::MakeObject<LocaleManager>();
  // The empty u"" in front makes the joined literal UTF-16, whatever kind of literal the macro
  // holds.
  manager->AddSearchPath(Bstr(u"" QV_TEST_DATA_DIR));
  Bstr found;
  ASSERT_EQ(manager->FindLangFileName(0, Bstr(u"Quorvel"), Bstr(u""), &found), S_OK);
  // The name asked for starts with a capital, but the one returned is the file's name as it is on
  // disk.
  EXPECT_EQ(found.ToUtf8(), QV_TEST_DATA_DIR "/quorveldeu.po");
}

}  // namespace
