// What the About dialog shows: its labels, its text, and the program's
// language by the locale manager's LCID.
#include <gtest/gtest.h>

#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/testing/component_library.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "locale/LocaleManagerClass.h"
#include "locale/testing/LocaleTestSupport.h"
#include "shell/core/cntAboutText.h"

namespace {

TEST(AboutText, LabelsAreThePiecesBetweenCommas) {
  // In ",,One,,Two," the two leading empty pieces are skipped, "One" goes to the first slot, the
  // empty piece after it is skipped and "Two" goes to the second; the last comma leaves nothing to
  // read, so the third stays empty. "A,B,C,D" loses its fourth piece, and blanks around a piece
  // are kept.
  const struct {
    const char16_t* arguments;
    cntAboutLabels labels;
  } cases[] = {
      {u"System language,Program language,Command line", {u"System language", u"Program language", u"Command line"}},
      {u"One,Two", {u"One", u"Two", u""}},
      {u",,One,,Two,", {u"One", u"Two", u""}},
      {u"A,B,C,D", {u"A", u"B", u"C"}},
      {u"", {u"", u"", u""}},
      {u" spaced , kept ", {u" spaced ", u" kept ", u""}},
  };
  for (const auto& c : cases) {
    const cntAboutLabels labels = SplitAboutLabels(c.arguments);
    EXPECT_EQ(labels.first, c.labels.first);
    EXPECT_EQ(labels.second, c.labels.second);
    EXPECT_EQ(labels.third, c.labels.third);
  }
}

TEST(AboutText, VersionTextsThenTheThreeLabelledLines) {
  cntAboutTexts texts;
  texts.productVersion = u"Quorvel 3.002 CodeBase 00005";
  // The bare line feed inside this text must come through unchanged; only the breaks between the
  // texts are CR LF.
  texts.legalCopyright = u"Copyright\nAll rights";
  texts.specialBuild = u"Spring";
  texts.comments = u"Built today";
  texts.companyName = u"Orvanta";
  texts.commandLine = u"/opt/q/sys/exec/quorvel job.qvl";
  texts.userLanguage = u"German";
  texts.programLanguage = u"English";
  EXPECT_EQ(AboutDialogText(texts, SplitAboutLabels(u"System language,Program language,Command line")),
            u"Quorvel 3.002 CodeBase 00005\r\nCopyright\nAll rights\r\n\r\nSpring\r\n\r\nBuilt today\r\n\r\n"
            u"Orvanta\r\n\r\nCommand line: /opt/q/sys/exec/quorvel job.qvl\r\nSystem language: German\r\n"
            u"Program language: English");
  // Two labels: the command line's line begins with ": ".
  const std::u16string two = AboutDialogText(texts, SplitAboutLabels(u"System language,Program language"));
  // The blank line is part of the searched text, so a match proves that nothing stands before the
  // colon.
  EXPECT_NE(
      two.find(u"\r\n\r\n: /opt/q/sys/exec/quorvel job.qvl\r\nSystem language: German\r\nProgram language: English"),
      std::u16string::npos);
}

TEST(AboutText, ProgramLanguageByTheLocaleManagersLcid) {
  // Checked before the component is loaded: the path without a manager needs no library.
  EXPECT_EQ(ProgramLanguage(nullptr, 0), u"English");
  ASSERT_TRUE(qvtest::LoadComponent(QV_LANGHUB));
  qvtest::TempFolder translations;
  qvtest::UserLanguage user("en_US.UTF-8");
  // Each file holds a header entry, whose charset the Cyrillic name depends on, and one message
  // keyed by the English name that ProgramLanguage looks up. "English (GB)" differs from its key
  // so that a translated result can be told from the untranslated name.
  for (const auto& [file, english, translated] :
       {std::tuple{"quorveldeu.po", "German", "Deutsch"}, std::tuple{"quorveleng.po", "English", "English (GB)"},
        std::tuple{"quorvelrus.po", "Russian", "Русский"}})
    qvtest::WriteTextFile(translations.Path() / file, std::string("msgid \"\"\nmsgstr \"\"\n"
                                                                  "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                                                  "msgid \"") +
                                                          english + "\"\nmsgstr \"" + translated + "\"\n");
  qvcom::ComPtr<ILocaleManager> manager;
  ASSERT_EQ(qvcom::CreateInstance(kLocaleManagerClass.clsid, ILocaleManager::iid, manager.PutVoid()), qvcom::S_OK);
  manager->AddSearchPath(qvcom::Bstr(qvtext::Utf8ToUtf16(translations.Path().string())));
  std::int32_t cookie = 0;
  // The same cookie is used for every language below, so it has to stay valid when the LCID
  // changes.
  manager->GetLangFileCookie(0, qvcom::Bstr(u"Quorvel"), &cookie);
  const struct {
    std::int32_t lcid;
    // 2057 and 1033 both take the English branch of ProgramLanguage. The first finds the
    // translation written above; the second must give the plain name, even though it comes after
    // three translated languages.
    const char16_t* language;
  } cases[] = {{1031, u"Deutsch"}, {1049, u"Русский"}, {2057, u"English (GB)"}, {1033, u"English"}};
  for (const auto& c : cases) {
    // A failed switch ends the test, since the next check would otherwise run under the previous
    // language.
    ASSERT_EQ(manager->SetCurrentLCID(c.lcid), qvcom::S_OK) << c.lcid;
    EXPECT_EQ(ProgramLanguage(manager.Get(), cookie), c.language) << c.lcid;
  }
}

}  // namespace
