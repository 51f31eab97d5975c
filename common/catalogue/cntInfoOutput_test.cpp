// The graphical program's message output: its catalogue in the language of
// the start, with and without a locale manager to localize it.
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "common/catalogue/cntInfoOutput.h"
#include "compat/classes/component_library.h"
#include "compat/testing/component_library.h"
#include "compat/testing/temp_folder.h"
#include "locale/testing/LocaleTestSupport.h"

namespace {

namespace fs = std::filesystem;

// An installation root whose program folder is the current directory, as
// the program makes it before it creates components.
class InstallationRoot {
 public:
  // The old directory is captured in the initializer list, before the body changes it. The
  // destructor body returns there before folder_ is destroyed, so the process does not stay inside
  // the temporary folder.
  InstallationRoot() : previous_(fs::current_path()) {
    fs::create_directories(Exec());
    fs::create_directories(Translations());
    fs::current_path(Exec());
  }
  ~InstallationRoot() { fs::current_path(previous_); }
  fs::path Exec() const { return folder_.Path() / "sys" / "exec"; }
  fs::path Translations() const { return folder_.Path() / "lib" / "locale" / "LC_MESSAGES"; }
  // Writes a translation file with a header entry (the empty msgid) that declares UTF-8, followed
  // by a single text. Both strings go in unescaped, so they must not contain quotes or
  // backslashes.
  void Translate(const char* file, const char* english, const char* translated) const {
    qvtest::WriteTextFile(Translations() / file, std::string("msgid \"\"\nmsgstr \"\"\n"
                                                             "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                                             "msgid \"") +
                                                     english + "\"\nmsgstr \"" + translated + "\"\n");
  }

 private:
  qvtest::TempFolder folder_;
  fs::path previous_;
};

// Sets up a German user and an installation root for each test. Registering the component is left
// to the tests, so they can also create an output while no locale manager is available.
class InfoOutputTest : public ::testing::Test {
 protected:
  // A failed ASSERT in a helper leaves the helper, not the test, which is why most callers then
  // assert that GetLocale() is not null.
  void RegisterLanghub() { ASSERT_TRUE(qvtest::LoadComponent(QV_LANGHUB)); }
  qvtest::TempUserSettings settings_;
  qvtest::UserLanguage user_{"de_DE.UTF-8"};
  InstallationRoot root_;
};

TEST_F(InfoOutputTest, WithoutLocaleManagerTheTextsStayAsListed) {
  cntInfoOutput output;  // nothing registered: no manager can be created
  EXPECT_EQ(output.GetLocale(), nullptr);
  EXPECT_EQ(output.GetMessageText(0), u"Access to Advanced Data");
  EXPECT_EQ(output.GetMessageText(855), u"Select Structure");
  EXPECT_EQ(output.GetMessageText(92), u"This item has links to other items.\\n\\nWould you like to delete it anyway?");
  // 25, 429 and 534 are gaps within the catalogue, and 856 lies just past its last id, 855.
  for (std::int32_t missing : {25, 429, 534, 856, 100000, -1})
    EXPECT_EQ(output.GetMessageText(missing), u"") << missing;
}

TEST_F(InfoOutputTest, LocalizationExpandsEscapesOfUntranslatedTexts) {
  RegisterLanghub();
  cntInfoOutput output;
  ASSERT_NE(output.GetLocale(), nullptr);
  // The catalogue holds a backslash and an n as two characters; the linked manager turns them into
  // a line feed although no translation exists. The unlinked test above expects the two characters
  // unchanged.
  EXPECT_EQ(output.GetMessageText(92), u"This item has links to other items.\n\nWould you like to delete it anyway?");
  EXPECT_EQ(output.GetMessageText(6), u"Cancel");
}

TEST_F(InfoOutputTest, CatalogueKeepsTheLanguageOfTheStart) {
  RegisterLanghub();
  root_.Translate("quorveldeu.po", "Cancel", "Abbrechen");
  cntInfoOutput output;
  ASSERT_NE(output.GetLocale(), nullptr);
  EXPECT_EQ(output.GetMessageText(6), u"Abbrechen");
  // The language changes after the constructor has filled the table. The German text must remain,
  // since the table stores localized texts and does not look them up again.
  ASSERT_EQ(output.GetLocale()->SetCurrentLCID(2057), qvcom::S_OK);
  EXPECT_EQ(output.GetMessageText(6), u"Abbrechen");
}

TEST_F(InfoOutputTest, DebugSwitchLocalizesForEnglishUnitedKingdom) {
  RegisterLanghub();
  root_.Translate("quorveldeu.po", "Cancel", "Abbrechen");
  // With both files present the result shows which language was chosen: without the switch, this
  // German user would get "Abbrechen".
  root_.Translate("quorveleng.po", "Cancel", "Cancel (GB)");
  cntInfoOutput output(true);
  EXPECT_EQ(output.GetMessageText(6), u"Cancel (GB)");
}

TEST_F(InfoOutputTest, InterfaceTextsTranslateInTheCurrentLanguage) {
  // Created before the component is registered, so it has no manager and must report nullopt
  // instead of an empty text.
  cntInfoOutput unlinked;
  EXPECT_EQ(unlinked.TranslateText(u"&Session"), std::nullopt);
  RegisterLanghub();
  root_.Translate("quorveldeu.po", "&Session", "&Sitzung");
  cntInfoOutput output;
  ASSERT_NE(output.GetLocale(), nullptr);
  EXPECT_EQ(output.TranslateText(u"&Session"), u"&Sitzung");
  // A text without a translation comes back as its own key.
  EXPECT_EQ(output.TranslateText(u"Find"), u"Find");
  EXPECT_EQ(output.TranslateText(u""), u"");
}

TEST_F(InfoOutputTest, AnIdAddedAgainKeepsItsFirstText) {
  cntInfoOutput output;
  // The constructor has already filled id 6, so this call is a repeat and must leave the first
  // text in place.
  output.AddMessage(6, u"Something else");
  EXPECT_EQ(output.GetMessageText(6), u"Cancel");
}

}  // namespace
