/*
 * Checks how language ids (LCIDs) are looked up, derived from one another and named. One test
 * drives the environment variables that decide the user's language; the others mostly feed fixed
 * ids to the lookup functions. The tests walk lists of ids or cases and put the failing one into
 * the message, so that a bad row can be told from its neighbours.
 */
#include "locale/LcidTable.h"

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"

namespace {

TEST(LcidTable, TheUsersLanguageComesFromTheEnvironmentInPosixOrder) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    std::int32_t lcid;
  };
  const Case cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", 0x0407},
      {nullptr, nullptr, "de_CH.UTF-8", 0x0807},
      {nullptr, nullptr, "de_AT@euro", 0x0C07},
      {nullptr, nullptr, "ru_RU.utf8", 0x0419},
      {nullptr, nullptr, "en_GB", 0x0809},
      {nullptr, nullptr, "de", 0x0407},           // a language alone: its default sublanguage
      {nullptr, nullptr, "de_BE.UTF-8", 0x0407},  // a territory the table lacks: the same
      {nullptr, nullptr, "ru_UA", 0x0419},
      {nullptr, nullptr, "fr_FR.UTF-8", 0x0409},  // a language the table lacks
      {nullptr, nullptr, "C", 0x0409},
      {nullptr, nullptr, nullptr, 0x0409},
      {nullptr, "ru_RU.UTF-8", "de_DE.UTF-8", 0x0419},
      {"en_GB.UTF-8", "ru_RU.UTF-8", "de_DE.UTF-8", 0x0809},
      {"C.UTF-8", nullptr, "de_DE.UTF-8", 0x0409},  // the first one set decides
      {"", "", "de_DE.UTF-8", 0x0407},              // empty counts as not set
  };
  for (const Case& c : cases) {
    qvtest::EnvironmentGuard env;
    // All three variables are set for each row, null ones included, so that the surrounding
    // environment does not decide the result.
    env.Set("LC_ALL", c.lcAll);
    env.Set("LC_MESSAGES", c.lcMessages);
    env.Set("LANG", c.lang);
    EXPECT_EQ(UserDefaultLCID(), c.lcid) << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-")
                                         << " " << (c.lang ? c.lang : "-");
  }
}

TEST(LcidTable, AbbreviationsInLowerCase) {
  struct Case {
    std::int32_t lcid;
    const char* abbreviation;
  };
  // The whole id has to match: 0x10407 has German in its low word, yet its abbreviation is empty.
  const Case cases[] = {
      {0x0409, "enu"}, {0x0809, "eng"}, {0x0407, "deu"}, {0x0807, "des"}, {0x0C07, "dea"},
      {0x0419, "rus"}, {0x0819, "rum"}, {0x0411, ""},    {0x10407, ""},   {-1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetLangAbbrev(c.lcid), c.abbreviation) << std::hex << c.lcid;

  qvtest::EnvironmentGuard env;
  env.Set("LC_ALL", "ru_RU.UTF-8");
  EXPECT_EQ(GetLangAbbrev(0), "rus");  // 0: the user's language
}

TEST(LcidTable, EveryRowIsConsistent) {
  for (std::int32_t lcid : {0x0409, 0x0809, 0x0C09, 0x1009, 0x2409, 0x4809, 0x0407, 0x0807, 0x1407, 0x0419, 0x0819}) {
    const LcidInfo* info = FindLcid(lcid);
    ASSERT_NE(info, nullptr) << std::hex << lcid;
    EXPECT_EQ(info->abbreviation.size(), 3u);
    // A row with a POSIX name must lead back from that name to the same id; a row without one
    // skips the round trip.
    if (!info->posixName.empty()) {
      EXPECT_EQ(LcidFromPosixLocale(info->posixName), lcid) << info->posixName;
    }
    // The low ten bits are the primary language: 0x0419 and 0x0819 both give 0x19, Russian, which
    // uses the Cyrillic code page 1251.
    EXPECT_EQ(info->ansiCodePage, (lcid & 0x3FF) == 0x19 ? 1251 : 1252);
  }
  EXPECT_EQ(FindLcid(0), nullptr);
}

TEST(LcidTable, DefaultSublanguage) {
  struct Case {
    std::int32_t lcid, expected;
  };
  // The primary language stays and the sublanguage becomes 1: 0x0807 keeps 0x07 and gets 0x0400,
  // which makes 0x0407. 0x10807 also loses its upper bits, while 0x10407 already has sublanguage 1
  // and comes back whole.
  const Case cases[] = {
      {0x0407, 0x0407}, {0x0807, 0x0407},   {0x0C07, 0x0407},  {0x0809, 0x0409}, {0x0419, 0x0419},
      {0x0819, 0x0419}, {0x10407, 0x10407}, {0x10807, 0x0407}, {0x0007, 0x0407},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultSublangLCID(c.lcid), c.expected) << std::hex << c.lcid;
}

TEST(LcidTable, EnglishNameOfEachLanguage) {
  struct Case {
    std::int32_t lcid;
    std::string_view name;
  };
  // The primary language alone decides, so 0x0009 without a sublanguage still gives a name.
  const Case cases[] = {
      {0x0409, "English"}, {0x0809, "English"}, {0x2409, "English"}, {0x0407, "German"},  {0x0807, "German"},
      {0x0419, "Russian"}, {0x0819, "Russian"}, {0x040C, ""},        {0x0009, "English"}, {0, ""}};
  for (const Case& c : cases) EXPECT_EQ(EnglishLanguageName(c.lcid), c.name) << std::hex << c.lcid;
}

}  // namespace
