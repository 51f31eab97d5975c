/*
 * Tests the parser directly on texts in memory, then loading and translation through files written
 * to a temporary folder, and finally two fixture files from the test data. The loading tests
 * follow one object through several calls, since what a failed or empty load leaves behind matters
 * as much as its result.
 */
#include "locale/LangFile.h"

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "locale/testing/LocaleTestSupport.h"

namespace {

using Entries = std::vector<LangFileEntry>;

// Each case gives a whole file text and the exact entries expected, in order. The continuation
// case also shows that msgstr[0] is a different word from msgstr, so its "no" does not replace
// "Mehr". In the case with one quote, the first msgid makes no entry, and the unfinished msgstr
// leaves the translation of "a" empty.
TEST(LangFileReadEntries, ReadsPairsVariantsAndIgnoresEverythingElse) {
  struct Case {
    const char* name;
    std::string text;
    Entries entries;
  };
  const Case cases[] = {
      {"pairs", "msgid \"Open\"\nmsgstr \"Öffnen\"\n", {{0, u"Open", u"Öffnen"}}},
      {"variant numbers after the closing quote",
       "msgid \"Open\"\nmsgstr \"Öffnen\"\nmsgid \"Open\"\nmsgstr \"Öffne\"  2\nmsgid \"x\"\nmsgstr \"y\" -3 z\n",
       {{0, u"Open", u"Öffnen"}, {2, u"Open", u"Öffne"}, {-3, u"x", u"y"}}},
      {"CRLF lines", "msgid \"Open\"\r\nmsgstr \"Öffnen\" 1\r\n", {{1, u"Open", u"Öffnen"}}},
      {"last line without a line end", "msgid \"a\"\nmsgstr \"b\"", {{0, u"a", u"b"}}},
      {"continuation lines, comments and other keywords are ignored",
       "# comment\nmsgid \"Multi\"\n\"line\"\nmsgctxt \"menu\"\nmsgstr \"Mehr\"\n\"zeilig\"\nmsgstr[0] \"no\"\n",
       {{0, u"Multi", u"Mehr"}}},
      {"keywords in any case, after blanks, ended by a comma", " \t\vMSGID,\"A\"\n\tMsgStr \"B\"\n", {{0, u"A", u"B"}}},
      {"texts between the first and the last quote, escapes kept",
       "msgid \"say \"hi\"\\n\"\nmsgstr \"sag \"hallo\"\\n\"\n",
       {{0, u"say \"hi\"\\n", u"sag \"hallo\"\\n"}}},
      {"a line with one quote has no text", "msgid \"open\nmsgid \"a\"\nmsgstr \"b\n", {{0, u"a", u""}}},
      {"a msgstr before any msgid makes an entry with an empty msgid", "msgstr \"lonely\"\n", {{0, u"", u"lonely"}}},
      {"a msgid without msgstr keeps an empty translation",
       "msgid \"a\"\nmsgid \"b\"\nmsgstr \"B\"\n",
       {{0, u"a", u""}, {0, u"b", u"B"}}},
      {"a keyword alone on its line is ignored", "msgstr\nmsgid\n", {}},
      {"a UTF-8 byte-order mark is not part of the first keyword",
       "\xEF\xBB\xBFmsgid \"a\"\nmsgstr \"b\"\n",
       {{0, u"a", u"b"}}},
      {"only comments", "# one\n#, fuzzy\n\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(LangFile::ReadEntries(c.text), c.entries) << c.name;
}

// Guards against a limit on line length: a line cut into pieces would shorten the msgid or lose
// its closing quote.
TEST(LangFileReadEntries, AVeryLongLineIsOneLine) {
  const std::string longText(10000, 'x');
  const Entries entries = LangFile::ReadEntries("msgid \"" + longText + "\"\nmsgstr \"y\"\n");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].msgid.size(), longText.size());
  EXPECT_EQ(entries[0].msgstr, u"y");
}

class LangFileTest : public ::testing::Test {
 protected:
  // Loads a PO text from a file of its own.
  bool LoadText(LangFile& file, std::string_view text, const char* name = "test.po") {
    // The file is written anew on each call, so loading a second text under the same name replaces
    // the first. Module 7 and prefix "quorvel" are fixed here and checked by the translation test.
    const auto path = folder_.Path() / name;
    qvtest::WriteTextFile(path, text);
    return file.Load(path.string(), 7, "quorvel");
  }
  qvtest::TempFolder folder_;
};

// Each msgid in the text sets up one rule of the choice: an exact variant, a fallback to variant
// 0, a fallback to another variant, a single entry, and empty translations.
TEST_F(LangFileTest, TranslateChoosesAmongVariants) {
  LangFile file;
  ASSERT_TRUE(
      LoadText(file,
               "msgid \"Open\"\nmsgstr \"first\"\nmsgid \"Open\"\nmsgstr \"second\" 2\n"
               "msgid \"Two\"\nmsgstr \"\"\nmsgid \"Two\"\nmsgstr \"three\" 3\nmsgid \"Two\"\nmsgstr \"four\" 4\n"
               "msgid \"Zeros\"\nmsgstr \"a\"\nmsgid \"Zeros\"\nmsgstr \"b\" 0\nmsgid \"Zeros\"\nmsgstr \"c\" 1\n"
               "msgid \"Single\"\nmsgstr \"only\" 9\n"
               "msgid \"Empty\"\nmsgstr \"\"\nmsgid \"Empty\"\nmsgstr \"\" 1\n"
               "msgid \"Untranslated\"\nmsgstr \"\"\n"));
  struct Case {
    const char16_t* msgid;
    std::int32_t variant;
    const char16_t* translation;  // null: none
  };
  // "Zeros" has "a" and "b" for variant 0 and "c" for 1: asking for 0 takes the first exact match
  // "a", but asking for 7 falls back to the last of variant 0, "b". "Two" has only an empty text
  // for 0, so 0 ends at "four". "Single" answers 0 although its entry says 9. The lower-case
  // "open" finds nothing, as a msgid must match exactly.
  const Case cases[] = {
      {u"Open", 2, u"second"}, {u"Open", 0, u"first"}, {u"Open", 5, u"first"},        {u"Two", 4, u"four"},
      {u"Two", 0, u"four"},    {u"Zeros", 0, u"a"},    {u"Zeros", 1, u"c"},           {u"Zeros", 7, u"b"},
      {u"Single", 0, u"only"}, {u"Empty", 1, nullptr}, {u"Untranslated", 0, nullptr}, {u"Missing", 0, nullptr},
      {u"open", 0, nullptr},
  };
  for (const Case& c : cases) {
    const std::u16string* found = file.Translate(c.msgid, c.variant);
    // Wrapped in optionals so that the texts are compared and not the addresses, with null on
    // either side handled as well.
    EXPECT_EQ(found ? std::optional<std::u16string>(*found) : std::nullopt,
              c.translation ? std::optional<std::u16string>(c.translation) : std::nullopt)
        << qvtext::Utf16ToUtf8(c.msgid) << " " << c.variant;
  }
  EXPECT_EQ(file.ModuleId(), 7);
  EXPECT_EQ(file.Prefix(), "quorvel");
}

// The first load puts an entry in place, so the test can tell that the second file, readable but
// without entries, really replaced it.
TEST_F(LangFileTest, AFileWithoutEntriesIsNotLoaded) {
  LangFile file;
  ASSERT_TRUE(LoadText(file, "msgid \"a\"\nmsgstr \"b\"\n"));
  EXPECT_FALSE(LoadText(file, "# only comments\n", "comments.po"));
  EXPECT_FALSE(file.IsLoaded());
  EXPECT_TRUE(file.Entries().empty());
  EXPECT_EQ(file.Translate(u"a", 0), nullptr);
}

TEST_F(LangFileTest, AMissingFileKeepsTheOldEntriesUnused) {
  LangFile file;
  ASSERT_TRUE(LoadText(file, "msgid \"a\"\nmsgstr \"b\"\n"));
  const std::string loadedFrom = file.FileName();
  // Two ways to fail: a name that does not exist, and the folder itself, which exists but is no
  // regular file. The second round starts from an object that is already unloaded and must find
  // the same old entry and file name, while the module id has moved on to 3.
  for (const auto& missing : {folder_.Path() / "missing.po", folder_.Path()}) {
    EXPECT_FALSE(file.Load(missing.string(), 3, "other")) << missing;
    EXPECT_FALSE(file.IsLoaded());
    EXPECT_EQ(file.Entries().size(), 1u);
    EXPECT_EQ(file.FileName(), loadedFrom);
    EXPECT_EQ(file.Translate(u"a", 0), nullptr);
    EXPECT_EQ(file.ModuleId(), 3);
  }
}

// Marking alone changes no entries, so loading the same file again is enough to bring the
// translation back.
TEST_F(LangFileTest, AMarkedFileStopsTranslatingUntilLoadedAgain) {
  LangFile file;
  ASSERT_TRUE(LoadText(file, "msgid \"a\"\nmsgstr \"b\"\n"));
  file.MarkUnloaded();
  EXPECT_EQ(file.Translate(u"a", 0), nullptr);
  // Passes the object's own file name by reference, so Load has to cope with an argument that is
  // its own member.
  ASSERT_TRUE(file.Load(file.FileName(), 0, ""));
  ASSERT_NE(file.Translate(u"a", 0), nullptr);
}

TEST_F(LangFileTest, TheFixturesLoad) {
  LangFile german;
  // The macro has to expand to a string literal, as it is joined to the file name at compile time.
  ASSERT_TRUE(german.Load(QV_TEST_DATA_DIR "/quorveldeu.po", 0, "quorvel"));
  const std::u16string* warning = german.Translate(u"Warning", 0);
  // Stops the test before a null pointer is dereferenced below.
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(*warning, u"Warnung");
  LangFile russian;
  ASSERT_TRUE(russian.Load(QV_TEST_DATA_DIR "/quorvelrus.po", 0, "quorvel"));
  ASSERT_NE(russian.Translate(u"Error", 0), nullptr);
  // A text outside Latin script checks the conversion from UTF-8 to UTF-16 on a real file.
  EXPECT_EQ(*russian.Translate(u"Error", 0), u"Ошибка");
}

}  // namespace
