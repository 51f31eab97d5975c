// qvlUtils: UTF-8 files, settings values under registry key texts, the
// user's country, identifiers, the user's name and help.
#include "controls/popups/qvlUtils.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "compat/settings/settings_store.h"
#include "compat/testing/file_size_cap.h"
#include "compat/testing/hostile_paths.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/numbers.h"
#include "compat/text/path_text.h"
#include "compat/text/unicode.h"
#include "controls/popups/qvlCountryCode.h"
#include "controls/popups/qvlHelpTarget.h"
#include "controls/popups/testing/PopupsTestSupport.h"

namespace {

namespace fs = std::filesystem;
using qvcom::Bstr;

// Binary mode hands back the bytes as they lie on disk. A file that cannot be opened reads as an
// empty text, so comparing with "" does not prove that the file exists.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Each test gets a new object, so no error text kept by an earlier test can show up in a later
// one. The base class puts the scripted views in place first, which the help test relies on.
class UtilsTest : public qvtest::PopupsTest {
 protected:
  // The result starts at -1, which is neither the 1 of a success nor the 0 of a failure, so a call
  // that never sets it is noticed. The HRESULT is handed out only on request.
  std::int32_t Write(std::u16string text, const fs::path& file, qvcom::HRESULT* hr = nullptr) {
    Bstr value(std::move(text));
    std::int32_t result = -1;
    const qvcom::HRESULT got = utils_->WriteUTF8(&value, Bstr(qvtext::PathToUtf16(file.native())), &result);
    if (hr) *hr = got;
    return result;
  }
  std::u16string ErrorString() {
    Bstr text;
    EXPECT_EQ(utils_->GetErrorString(&text), qvcom::S_OK);
    return text.Str();
  }
  qvcom::ComPtr<qvlUtils> utils_ = qvcom::MakeObject<qvlUtils>();
  qvtest::TempFolder folder_;
  qvtest::TempUserSettings settings_;
};

// The cases share one file, so each of them also has to remove what the one before it left. The
// last text is built with its length, 8, because a constructor without it would stop at the NUL
// and leave nothing to cut.
TEST_F(UtilsTest, WriteUtf8WritesTheWholeTextConvertedFirst) {
  const struct {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"", ""},
      {u"G0 X1\r\nM30", "G0 X1\r\nM30"},                // no byte-order mark, line ends as given
      {u"\u00C4\u20AC", "\xC3\x84\xE2\x82\xAC"},        // two- and three-byte forms
      {std::u16string(u"a\xD800z"), "a\xEF\xBF\xBDz"},  // an unpaired surrogate as U+FFFD
      {std::u16string(u"cut\0here", 8), "cut"},         // up to the first NUL
  };
  const fs::path file = folder_.Path() / "out.txt";
  // The earlier content is longer than the texts that follow, so a write that failed to shorten
  // the file would leave a visible tail. The temporary stream closes at the end of the statement,
  // before the first write.
  std::ofstream(file) << "a much longer earlier content";
  for (const auto& c : cases) {
    // Starts as a failure so that S_OK can only come from the call.
    qvcom::HRESULT hr = qvcom::E_FAIL;
    EXPECT_EQ(Write(c.text, file, &hr), 1) << c.bytes;
    EXPECT_EQ(hr, qvcom::S_OK);
    EXPECT_EQ(ReadFile(file), c.bytes);
  }
  // The other branch: no file stands at the path yet, and the write creates it.
  EXPECT_EQ(Write(u"new", folder_.Path() / "created.txt"), 1);
  EXPECT_EQ(ReadFile(folder_.Path() / "created.txt"), "new");
}

// A failed write answers S_FALSE, which COM counts as a success code. A caller that tests only for
// failure misses it and has to look at the result, 0 here.
TEST_F(UtilsTest, AFailedWriteGivesZeroAndTheSystemsTextUntilTheNextWrite) {
  qvcom::HRESULT hr = qvcom::E_FAIL;
  EXPECT_EQ(Write(u"x", folder_.Path() / "missing" / "out.txt", &hr), 0);
  EXPECT_EQ(hr, qvcom::S_FALSE);
  EXPECT_EQ(ErrorString(), u"No such file or directory");
  // The changed errno shows that the text was fixed when the write failed and is not looked up
  // again on each question.
  errno = EACCES;
  EXPECT_EQ(ErrorString(), u"No such file or directory");  // kept
  EXPECT_EQ(Write(u"x", folder_.Path() / "fine.txt"), 1);
  // Set after the successful write, as the system calls in that write may change errno themselves.
  errno = EACCES;
  EXPECT_EQ(ErrorString(), u"Permission denied");  // the thread's last error once none is kept
}

// The old text is 11 bytes and the new one 1000, well over the cap of 64. Writing in place would
// have cut the old text off before the failure came, so this holds only if the new text is
// complete before it takes over the name.
TEST_F(UtilsTest, AWriteThatCannotGrowTheFileLeavesTheOldOneWhole) {
  const fs::path file = folder_.Path() / "kept.txt";
  std::ofstream(file) << "old content";
  {
    // The cap belongs to this block, so that the checks after it run without it.
    qvtest::FileSizeCap cap(64);
    EXPECT_EQ(Write(std::u16string(1000, u'x'), file), 0);
  }
  EXPECT_EQ(ReadFile(file), "old content");
  EXPECT_EQ(ErrorString(), u"File too large");
}

// The file is replaced whole, with its mode; a link at the path is refused
// and the file it points to kept; a hard link elsewhere keeps the old text
// (another user's file linked to the name is never written).
TEST_F(UtilsTest, TheTargetIsReplacedWholeModeKeptLinksNeverWrittenThrough) {
  const fs::path target = folder_.Path() / "target.txt";
  const fs::path link = folder_.Path() / "link.txt";
  const fs::path hard = folder_.Path() / "hard.txt";
  std::ofstream(target) << "old";
  // Mode 0640 is set explicitly, so that keeping it can be told from giving the replacement a
  // usual default such as 0644.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(target, link);
  // Both names share one inode. If the write changed that inode, the new text would appear under
  // this name too; reading "old" here afterwards proves that a new file took over the target's
  // name.
  fs::create_hard_link(target, hard);
  EXPECT_EQ(Write(u"through the link", link), 0);
  EXPECT_EQ(ErrorString(), u"it is a symbolic link, which is never written through");
  // The refusal has to leave the link itself in place as well, not just the file behind it.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(Write(u"new", target), 1);
  EXPECT_EQ(ReadFile(target), "new");
  EXPECT_EQ(ReadFile(hard), "old");
  // The mask keeps the read, write and execute bits and drops the set-id and sticky bits from the
  // comparison.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The option-file save (and every other file a page saves) on the table
// of hostile paths.
TEST_F(UtilsTest, HostilePathsAreRefusedOrReplacedWhole) {
  // The callback reports success only for the result 1. It writes the same text that the table was
  // given as content, and the two have to stay equal.
  qvtest::RunHostilePathTable({"machine.qvopt", "<qvl:optionfile/>\n"},
                              [this](const fs::path& target) { return Write(u"<qvl:optionfile/>\n", target) == 1; });
}

// A refusal names what stands there; a FIFO never holds up the program.
TEST_F(UtilsTest, ARefusedSaveSaysWhy) {
  const fs::path fifo = folder_.Path() / "fifo.qvopt";
  // Opening a FIFO for writing normally waits until a reader comes, and none does here. A save
  // that opened the path that way before looking at it would hang this test instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(Write(u"x", fifo), 0);
  EXPECT_EQ(ErrorString(), u"it is a FIFO, not a regular file");
}

// The third and fourth letters choose the root and the rest is the path in the store.
// HKCU\Software\Orvanta\Quorvel becomes Software\Orvanta\Quorvel, while HKCR\.qvl becomes
// Software\Classes\.qvl. HKLM and HKCC fail, and so do texts without a path, such as HKCU alone or
// one cut short before its root letters.
TEST_F(UtilsTest, RegistryKeyTextsNameTheUsersStore) {
  auto store = qvsettings::SettingsStore::User();
  store.WriteString(u"Software\\Orvanta\\Quorvel", u"LastFile", u"/jobs/a.qvl");
  store.WriteString(u"Software\\Classes\\.qvl", u"", u"Quorvel.Session");
  // All 32 bits set are -1 as a signed number, and the reading gives that signed decimal text, not
  // 4294967295.
  store.WriteInt32(u"Software\\Orvanta\\Quorvel", u"Big", static_cast<std::int32_t>(0xFFFFFFFFu));
  // A 64-bit value exists but has no text form here: the read succeeds with an empty text, unlike
  // a missing value, which fails.
  store.WriteInt64(u"Software\\Orvanta\\Quorvel", u"Wide", 5);
  const struct {
    const char16_t* key;
    const char16_t* name;
    qvcom::HRESULT result;
    const char16_t* data;
  } cases[] = {
      {u"HKCU\\Software\\Orvanta\\Quorvel", u"LastFile", qvcom::S_OK, u"/jobs/a.qvl"},
      {u"XXCU\\Software\\Orvanta\\Quorvel", u"LastFile", qvcom::S_OK, u"/jobs/a.qvl"},  // two letters only
      {u"HKCR\\.qvl", u"", qvcom::S_OK, u"Quorvel.Session"},
      {u"HKCU\\Software\\Orvanta\\Quorvel", u"Big", qvcom::S_OK, u"-1"},
      {u"HKCU\\Software\\Orvanta\\Quorvel", u"Wide", qvcom::S_OK, u""},
      {u"HKCU\\Software\\Orvanta\\Quorvel", u"Missing", qvcom::E_FAIL, u""},
      {u"HKCU\\Software\\Nowhere", u"LastFile", qvcom::E_FAIL, u""},
      {u"HKLM\\Software\\Orvanta\\Quorvel", u"LastFile", qvcom::E_FAIL, u""},
      {u"HKCC\\Software\\Orvanta\\Quorvel", u"LastFile", qvcom::E_FAIL, u""},
      {u"HKCU", u"LastFile", qvcom::E_FAIL, u""},
      {u"HK\\", u"LastFile", qvcom::E_FAIL, u""},
  };
  for (const auto& c : cases) {
    // Filled beforehand to show that a failed read empties the output and does not leave the
    // caller's old text in it.
    Bstr data(u"unchanged");
    EXPECT_EQ(utils_->RegGetValue(Bstr(c.key), Bstr(c.name), &data), c.result) << qvtext::Utf16ToUtf8(c.key);
    EXPECT_EQ(data, c.data) << qvtext::Utf16ToUtf8(c.key) << " " << qvtext::Utf16ToUtf8(c.name);
  }
}

// Types 1, 3 and 7 read back as the text given. Type 4 takes the leading number: "12abc" gives 12,
// "  -7" gives -7, "abc" gives 0, and 99999999999 is held at 2147483647, the largest 32-bit value.
// Types 2 and 0 are refused and must leave no value behind.
TEST_F(UtilsTest, RegSetValueWritesStringsAndClampedNumbers) {
  const struct {
    std::int32_t type;
    const char16_t* data;
    qvcom::HRESULT result;
    const char16_t* readBack;  // null: nothing written
  } cases[] = {
      {1, u"text", qvcom::S_OK, u"text"},
      {3, u"bytes", qvcom::S_OK, u"bytes"},
      {7, u"first", qvcom::S_OK, u"first"},
      {4, u"12abc", qvcom::S_OK, u"12"},
      {4, u"  -7", qvcom::S_OK, u"-7"},
      {4, u"abc", qvcom::S_OK, u"0"},
      {4, u"99999999999", qvcom::S_OK, u"2147483647"},
      {2, u"%PATH%", qvcom::E_FAIL, nullptr},
      {0, u"x", qvcom::E_FAIL, nullptr},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A name of its own for each case, Value0, Value1 and so on, so a refused case cannot read
    // back what an earlier one stored.
    const Bstr name(u"Value" + qvtext::FormatIntU16(n++));
    EXPECT_EQ(utils_->RegSetValue(Bstr(u"HKCU\\Software\\Test"), c.type, name, Bstr(c.data)), c.result)
        << qvtext::Utf16ToUtf8(c.data);
    Bstr data;
    const qvcom::HRESULT read = utils_->RegGetValue(Bstr(u"HKCU\\Software\\Test"), name, &data);
    if (c.readBack) {
      EXPECT_EQ(read, qvcom::S_OK);
      EXPECT_EQ(data, c.readBack) << qvtext::Utf16ToUtf8(c.data);
    } else {
      EXPECT_EQ(read, qvcom::E_FAIL) << qvtext::Utf16ToUtf8(c.data);
    }
  }
  // An absent value name creates the key and writes nothing; the other roots fail.
  EXPECT_EQ(utils_->RegSetValue(Bstr(u"HKCU\\Software\\Made"), 1, Bstr(), Bstr(u"x")), qvcom::S_OK);
  EXPECT_TRUE(qvsettings::SettingsStore::User().KeyExists(u"Software\\Made"));
  // The key is there but holds no values, which sets an absent name apart from an empty one.
  EXPECT_FALSE(qvsettings::SettingsStore::User().List(u"Software\\Made")->values.size());
  EXPECT_EQ(utils_->RegSetValue(Bstr(u"HKLM\\Software\\Made"), 1, Bstr(u"v"), Bstr(u"x")), qvcom::E_FAIL);
  // An empty name does write: it sets the key's unnamed value, here under Software\Classes because
  // of the root.
  EXPECT_EQ(utils_->RegSetValue(Bstr(u"HKCR\\.cut"), 1, Bstr(u""), Bstr(u"Quorvel.Cldata")), qvcom::S_OK);
  EXPECT_EQ(qvsettings::SettingsStore::User().ReadString(u"Software\\Classes\\.cut", u""), u"Quorvel.Cldata");
}

TEST_F(UtilsTest, ARefusedWriteFails) {
  // A store that cannot be read is never replaced.
  fs::create_directories(settings_.File());
  // A folder now stands where the store's file belongs, so the store cannot be read and the write
  // must report failure.
  EXPECT_EQ(utils_->RegSetValue(Bstr(u"HKCU\\Software\\Test"), 1, Bstr(u"v"), Bstr(u"x")), qvcom::E_FAIL);
}

// LC_ALL goes before LC_ADDRESS, and that before LANG; an empty variable is passed over, so
// "pt_BR" counts in the fourth case. The territory is the part after the underscore, without a
// trailing ".UTF-8" or "@euro". A locale with no territory, like "C", or with an unknown one, like
// QQ, gives USA.
TEST_F(UtilsTest, TheCountryIsTheTerritoryOfTheUsersLocale) {
  const struct {
    const char* all;
    const char* address;
    const char* lang;
    const char16_t* country;
  } cases[] = {
      {"de_CH.UTF-8", nullptr, nullptr, u"CHE"},
      {nullptr, nullptr, "C", u"USA"},
      {nullptr, "fr_BE@euro", "de_DE.UTF-8", u"BEL"},
      {"", "", "pt_BR", u"BRA"},
      {nullptr, nullptr, "xx_QQ.UTF-8", u"USA"},
      {nullptr, nullptr, nullptr, u"USA"},
      {"en_GB", nullptr, nullptr, u"GBR"},
  };
  for (const auto& c : cases) {
    // Made anew in each round, so that one case's variables do not reach the next.
    qvtest::EnvironmentGuard env;
    env.Set("LC_ALL", c.all);
    env.Set("LC_ADDRESS", c.address);
    env.Set("LANG", c.lang);
    Bstr country;
    ASSERT_EQ(utils_->GetCurrentLanguage(&country), qvcom::S_OK);
    EXPECT_EQ(country, c.country) << (c.all ? c.all : "") << (c.lang ? c.lang : "");
  }
  // AD and ZW are the first and last territory codes in the alphabet, the ends where a lookup
  // slips most easily. Codes match in upper case only; an unknown one gives an empty text, and the
  // fallback to USA is made by the caller.
  EXPECT_EQ(CountryCodeOfTerritory("ZW"), u"ZWE");
  EXPECT_EQ(CountryCodeOfTerritory("AD"), u"AND");
  EXPECT_EQ(CountryCodeOfTerritory("ch"), u"");
}

// Only the third field, 7A8B, changes to lower case. The prefix of 4 and the 32 digits make the 36
// characters, with no braces or hyphens.
TEST_F(UtilsTest, IdentifiersAreRandomAndWrittenAsThePagesExpect) {
  EXPECT_EQ(FormatGuidText(*qvcom::GUID::Parse("{1A2B3C4D-5E6F-7A8B-9CAD-BECFD0E1F203}")),
            u"guid1A2B3C4D5E6F7a8b9CADBECFD0E1F203");
  Bstr first, second;
  ASSERT_EQ(utils_->CreateGUID(&first), qvcom::S_OK);
  ASSERT_EQ(utils_->CreateGUID(&second), qvcom::S_OK);
  EXPECT_NE(first, second);
  ASSERT_EQ(first.Length(), 36u);
  EXPECT_EQ(first.Str().substr(0, 4), u"guid");
  // Index 16 is 4 for the prefix, 8 for the first field and 4 for the second, so it is the first
  // digit of the third field. That digit holds the version of a GUID, and 4 means random.
  EXPECT_EQ(first.Str()[16], u'4');  // a random identifier
  EXPECT_EQ(utils_->CreateGUID(nullptr), qvcom::E_FAIL);
}

TEST_F(UtilsTest, TheUsersNameIsTheEffectiveUsers) {
  Bstr name;
  ASSERT_EQ(utils_->GetUserName(&name), qvcom::S_OK);
  // The effective user can differ from the one who logged in, for example in a set-user-ID
  // program. The account running the test needs an entry in the user database.
  EXPECT_EQ(name.ToUtf8(), ::getpwuid(::geteuid())->pw_name);
}

// The text before "::" is the help file or folder and the text after it the topic. An existing
// folder is the topic's base; otherwise the base is the parent, even for gone.htm, which does not
// exist. The topic pages are never created, so the target is worked out without checking for them.
TEST_F(UtilsTest, HelpOpensThePageOfTheTopic) {
  fs::create_directories(folder_.Path() / "help" / "tools");
  std::ofstream(folder_.Path() / "help" / "index.htm") << "<html></html>";
  const std::string root = folder_.Path().string();
  const struct {
    std::string file;
    std::string opened;
  } cases[] = {
      {root + "/help/index.htm::/tools/a.htm", root + "/help/tools/a.htm"},  // a page: beside it
      {root + "/help::tools/a.htm", root + "/help/tools/a.htm"},             // a folder: inside it
      {root + "/help/index.htm", root + "/help/index.htm"},
      {root + "/gone.htm::b.htm", root + "/b.htm"},
  };
  for (const auto& c : cases) {
    // The target is checked twice, from the function alone and then as the path that Help hands to
    // the views.
    EXPECT_EQ(HelpTargetOf(qvtext::Utf8ToUtf16(c.file)), c.opened);
    EXPECT_EQ(utils_->Help(0, Bstr(qvtext::Utf8ToUtf16(c.file)), 15), qvcom::S_OK);
    EXPECT_EQ(views_.opened.back(), c.opened);
  }
  qvlpopups::SetViewsForTesting(nullptr);
  EXPECT_EQ(utils_->Help(0, Bstr(u"/x.htm"), 0), qvcom::S_OK);  // no desktop: still succeeds
}

}  // namespace
