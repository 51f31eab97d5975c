/*
 * Drives the settings store through real files in a temporary folder and checks what callers and
 * the disk see: the HRESULT, the values read back, the raw bytes, and the modes and neighbours of
 * the file. Most tests share a fixture that gives each one its own folder and gathers the notices,
 * so a test can count reports as well as results. Damage and hostile names are planted directly on
 * disk, past the store's lock, and the store is then asked to read and write over them. The
 * concurrency tests run one writer routine in threads and in forked processes, then look for every
 * value. The ownership test needs the superuser, because it gives files away.
 */
#include "compat/settings/settings_store.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "compat/object/diagnostics.h"
#include "compat/testing/hostile_paths.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"

namespace {

using namespace qvsettings;
using qvcom::HRESULT;

// A file that cannot be opened gives an empty string, not an error, so a comparison with known
// non-empty bytes also proves that the file is there.
std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Truncates and writes in place, without the store's lock or its replace step. The temporary
// stream closes at the end of the statement, so the bytes are in the file before the next read.
void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

std::u16string U16(const std::string& s) { return qvtext::Utf8ToUtf16(s); }

// A fresh folder for each test, with the store's file inside, and the notices
// that the store shows collected instead of printed.
class SettingsStoreTest : public ::testing::Test {
 protected:
  // The sink captures this fixture, so it must not stay installed once the test is over; the
  // former sink is kept for TearDown to put back.
  void SetUp() override {
    old_sink_ =
        qvcom::SetNoticeSink([this](std::u16string_view, std::u16string_view text) { notices_.emplace_back(text); });
  }
  void TearDown() override { qvcom::SetNoticeSink(old_sink_); }
  std::filesystem::path File() const { return folder_ / "settings"; }
  SettingsStore Store() const { return SettingsStore(File()); }

  qvtest::TempFolder temp_;
  // Bound to temp_'s path, so temp_ has to be declared first: members are initialised in the order
  // of their declaration.
  const std::filesystem::path& folder_ = temp_.Path();
  std::vector<std::u16string> notices_;
  qvcom::NoticeSink old_sink_;
};

TEST_F(SettingsStoreTest, ValuesRoundTripThroughTheFile) {
  SettingsStore store = Store();
  // Each piece could upset a file of "name=value" lines: a line break, an equals sign with spaces,
  // backslashes before a space and before a letter, text that looks like a percent escape, and
  // letters outside ASCII.
  const std::u16string awkward = u"line1\nline2 = x \\ y\\z %20 Ärger 寸法";
  const std::u16string key = u"Software\\Orvanta\\Quorvel";
  ASSERT_EQ(store.WriteString(key, u"Text", awkward), qvcom::S_OK);
  ASSERT_EQ(store.WriteString(key, u"", u"default"), qvcom::S_OK);
  ASSERT_EQ(store.WriteInt32(key, u"Left", -5), qvcom::S_OK);
  // Needs more than 32 bits, and more than the 53 bits a double holds exactly, so a narrowing or a
  // detour through floating point would change its last digits.
  ASSERT_EQ(store.WriteInt64(key, u"Big", 1234567890123456789), qvcom::S_OK);

  SettingsStore other(File());  // nothing is cached in the object
  EXPECT_EQ(other.ReadString(key, u"Text"), awkward);
  EXPECT_EQ(other.ReadString(key, u""), u"default");
  EXPECT_EQ(other.ReadInteger(key, u"Left"), -5);
  EXPECT_EQ(other.ReadInteger(key, u"Big"), 1234567890123456789);
  // Values of another type, and missing ones, give nothing.
  EXPECT_EQ(other.ReadString(key, u"Left"), std::nullopt);
  // No conversion is tried in either direction: a string does not read as a number, nor a number
  // as a string.
  EXPECT_EQ(other.ReadInteger(key, u"Text"), std::nullopt);
  EXPECT_EQ(other.ReadString(key, u"Missing"), std::nullopt);
  EXPECT_EQ(other.ReadString(u"Software\\Missing", u"Text"), std::nullopt);
  EXPECT_TRUE(notices_.empty());
}

TEST_F(SettingsStoreTest, LookupIgnoresAsciiCaseAndListingKeepsTheFirstSpelling) {
  SettingsStore store = Store();
  ASSERT_EQ(store.WriteString(u"Software\\Orvanta", u"UserName", u"a"), qvcom::S_OK);
  // Finds the key and value made by the line before and replaces the data, here "a" by "b",
  // without adding a second entry or changing the stored names.
  ASSERT_EQ(store.WriteString(u"SOFTWARE\\ORVANTA", u"USERNAME", u"b"), qvcom::S_OK);
  ASSERT_EQ(store.WriteString(u"SOFTWARE\\ORVANTA\\Container", u"", u"c"), qvcom::S_OK);

  EXPECT_EQ(store.ReadString(u"software\\orvanta", u"username"), u"b");
  EXPECT_TRUE(store.KeyExists(u"software\\ORVANTA\\container"));
  auto listing = store.List(u"Software\\Orvanta");
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->subkeys, std::vector<std::u16string>{u"Container"});
  // One value, not two: both spellings of the name met in the same entry.
  ASSERT_EQ(listing->values.size(), 1u);
  EXPECT_EQ(listing->values[0].name, u"UserName");
  EXPECT_EQ(store.List(u"Software\\Nothing"), std::nullopt);
}

TEST_F(SettingsStoreTest, DeletesValuesAndWholeKeys) {
  SettingsStore store = Store();
  // Written before its parent has any value of its own, so {X} first comes into being only as a
  // step on this path.
  ASSERT_EQ(store.WriteString(u"Software\\Classes\\CLSID\\{X}\\InprocServer32", u"", u"/lib/x.so"), qvcom::S_OK);
  ASSERT_EQ(store.WriteString(u"Software\\Classes\\CLSID\\{X}", u"", u"X Class"), qvcom::S_OK);
  ASSERT_EQ(store.WriteString(u"Software\\Classes\\CLSID\\{Y}", u"", u"Y Class"), qvcom::S_OK);
  ASSERT_EQ(store.WriteInt32(u"Software\\Classes\\CLSID\\{Y}", u"n", 1), qvcom::S_OK);

  // Case is ignored for deletes too. Only the value n goes; the key {Y} keeps its default value,
  // which is read further down.
  EXPECT_EQ(store.DeleteValue(u"software\\classes\\clsid\\{y}", u"N"), qvcom::S_OK);
  EXPECT_EQ(store.ReadInteger(u"Software\\Classes\\CLSID\\{Y}", u"n"), std::nullopt);
  EXPECT_EQ(store.DeleteValue(u"Software\\Classes\\CLSID\\{Y}", u"n"), qvcom::S_FALSE);

  EXPECT_EQ(store.DeleteKey(u"Software\\Classes\\CLSID\\{X}"), qvcom::S_OK);
  EXPECT_FALSE(store.KeyExists(u"Software\\Classes\\CLSID\\{X}\\InprocServer32"));
  EXPECT_FALSE(store.KeyExists(u"Software\\Classes\\CLSID\\{X}"));
  EXPECT_EQ(store.ReadString(u"Software\\Classes\\CLSID\\{Y}", u""), u"Y Class");
  // A second delete finds nothing and says so with S_FALSE, which is not a failure; Update then
  // returns before it writes.
  EXPECT_EQ(store.DeleteKey(u"Software\\Classes\\CLSID\\{X}"), qvcom::S_FALSE);
}

// A write that changes nothing leaves the very file alone (the same inode:
// no new file was renamed over it); a change still replaces it.
TEST_F(SettingsStoreTest, AWriteThatChangesNothingLeavesTheFileAlone) {
  SettingsStore store = Store();
  const std::u16string key = u"Software\\Orvanta\\Quorvel";
  ASSERT_EQ(store.WriteString(key, u"Name", u"same"), qvcom::S_OK);
  // The replacement file exists beside the old one until it is renamed over it, so the two cannot
  // share an inode number, and a changed number shows that a replacement took place.
  const auto inode = [&] {
    struct stat info {};
    return ::stat(File().c_str(), &info) == 0 ? info.st_ino : 0;
  };
  const auto before = inode();
  const std::string bytes = ReadBytes(File());
  EXPECT_EQ(store.WriteString(key, u"Name", u"same"), qvcom::S_OK);
  // The callback claims success without touching the tree, so Update goes on to compare texts.
  // Writing out a tree just read must give the same bytes as the file, or every such call would
  // replace it.
  EXPECT_EQ(store.Update([](SettingsTree&) { return qvcom::S_OK; }), qvcom::S_OK);
  EXPECT_EQ(inode(), before);
  EXPECT_EQ(ReadBytes(File()), bytes);
  EXPECT_EQ(store.WriteString(key, u"Name", u"other"), qvcom::S_OK);
  EXPECT_NE(inode(), before);
  EXPECT_EQ(store.ReadString(key, u"Name"), u"other");
}

TEST_F(SettingsStoreTest, MalformedKeyPathsAreRefusedWithoutWriting) {
  SettingsStore store = Store();
  // The paths fail for an empty name in the middle, at the start and, below, at the end. The empty
  // path given to DeleteKey is well formed but means the root, which cannot be deleted. The writes
  // are refused inside Update, when CreateKey gives no key, and the deletes before Update is
  // called.
  EXPECT_EQ(store.WriteString(u"Software\\\\Orvanta", u"a", u"b"), qvcom::E_INVALIDARG);
  EXPECT_EQ(store.WriteInt32(u"\\Software", u"a", 1), qvcom::E_INVALIDARG);
  EXPECT_EQ(store.DeleteKey(u""), qvcom::E_INVALIDARG);
  EXPECT_EQ(store.DeleteValue(u"a\\", u"x"), qvcom::E_INVALIDARG);
  EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(SettingsStoreTest, ALeftOverTemporaryFileNeverReplacesTheStore) {
  SettingsStore store = Store();
  ASSERT_EQ(store.WriteString(u"A", u"v", u"kept"), qvcom::S_OK);
  const std::string before = ReadBytes(File());
  // What a writer that died half-way leaves behind.
  WriteBytes(folder_ / "settings.tmp", "#quorvel-settings 1\n[A]\nstr v=half-wr");

  EXPECT_EQ(store.ReadString(u"A", u"v"), u"kept");
  EXPECT_EQ(ReadBytes(File()), before);
  // Both values present afterwards show that the change was built on the store's own file, and
  // that the taken name did not stop the write.
  ASSERT_EQ(store.WriteString(u"A", u"w", u"next"), qvcom::S_OK);
  EXPECT_EQ(store.ReadString(u"A", u"v"), u"kept");
  EXPECT_EQ(store.ReadString(u"A", u"w"), u"next");
  // Another writer's file, never read, written or removed.
  EXPECT_EQ(ReadBytes(folder_ / "settings.tmp"), "#quorvel-settings 1\n[A]\nstr v=half-wr");
  EXPECT_TRUE(notices_.empty());
}

// Six writers with fifteen writes each make 90 rounds of lock, read, change and replace on one
// file. The write count has to stay below 1000 for the numbers of different writers to stay
// distinct.
constexpr int kWriters = 6;
constexpr int kWritesEach = 15;

// Each writer sets its own values; a lost update would drop some of them.
bool WriteMany(const std::filesystem::path& file, int writer) {
  // Every writer has its own store object, so only the file and its lock connect them. Write 7 of
  // writer 3, for example, sets v7 under Writers\W3 to 3007.
  SettingsStore store(file);
  for (int i = 0; i < kWritesEach; ++i) {
    const std::u16string key = u"Writers\\W" + U16(std::to_string(writer));
    if (store.WriteInt32(key, U16("v" + std::to_string(i)), writer * 1000 + i) != qvcom::S_OK) return false;
  }
  return true;
}

void ExpectAllWritesLanded(const SettingsStore& store) {
  // The ASSERT below leaves only this helper, not the test that called it, so callers use it as
  // their last step.
  auto writers = store.List(u"Writers");
  ASSERT_TRUE(writers);
  EXPECT_EQ(writers->subkeys.size(), std::size_t{kWriters});
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kWritesEach; ++i)
      EXPECT_EQ(store.ReadInteger(u"Writers\\W" + U16(std::to_string(w)), U16("v" + std::to_string(i))), w * 1000 + i)
          << "writer " << w << " write " << i;
}

TEST_F(SettingsStoreTest, ConcurrentThreadsLoseNoWrite) {
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int w = 0; w < kWriters; ++w)
    threads.emplace_back([&, w] {
      // The writer's number is captured by value because the loop moves on while the thread runs.
      // A lock held by the process as a whole would not keep these threads apart; the store's lock
      // has to work between threads too.
      if (!WriteMany(File(), w)) ++failures;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  ExpectAllWritesLanded(Store());
}

TEST_F(SettingsStoreTest, ConcurrentProcessesLoseNoWrite) {
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child must leave here. _Exit skips destructors and exit handlers, so the child neither
    // tears down the fixture it shares with the parent nor goes on to run the remaining tests. The
    // exit code carries the result back.
    if (pid == 0) std::_Exit(WriteMany(File(), w) ? 0 : 1);
    children.push_back(pid);
  }
  // Waiting starts only after all children have been forked, so that their writes can overlap. A
  // child killed by a signal fails the WIFEXITED check.
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ExpectAllWritesLanded(Store());
}

TEST_F(SettingsStoreTest, ADamagedFileReadsAsEmptyAndIsKeptAsideBeforeAWrite) {
  const std::string damaged = "#quorvel-settings 1\n[A]\nstr v=ok\nthis line is garbage\n#end\n";
  WriteBytes(File(), damaged);
  SettingsStore store = Store();

  EXPECT_EQ(store.ReadString(u"A", u"v"), std::nullopt);
  EXPECT_FALSE(store.KeyExists(u"A"));
  ASSERT_EQ(notices_.size(), 1u);  // reported once, not at every read
  EXPECT_NE(notices_[0].find(u"line 4"), std::u16string::npos);

  ASSERT_EQ(store.WriteString(u"B", u"w", u"new"), qvcom::S_OK);
  EXPECT_EQ(ReadBytes(folder_ / "settings.damaged"), damaged);
  EXPECT_EQ(store.ReadString(u"B", u"w"), u"new");
  EXPECT_EQ(store.ReadString(u"A", u"v"), std::nullopt);
  // The write reads the same damaged version again without a new report; the second notice is the
  // one that tells where the copy was kept.
  EXPECT_EQ(notices_.size(), 2u);

  // A second damage does not overwrite the first copy.
  WriteBytes(File(), "garbage again");
  ASSERT_EQ(store.WriteString(u"C", u"x", u"y"), qvcom::S_OK);
  EXPECT_EQ(ReadBytes(folder_ / "settings.damaged"), damaged);
  EXPECT_EQ(ReadBytes(folder_ / "settings.damaged.2"), "garbage again");
}

TEST_F(SettingsStoreTest, AFileCutShortCountsAsDamaged) {
  SettingsStore store = Store();
  ASSERT_EQ(store.WriteString(u"A", u"v", u"x"), qvcom::S_OK);
  std::string text = ReadBytes(File());
  WriteBytes(File(), text.substr(0, text.size() - 5));  // without "#end\n"
  // The rest of the text is still made of whole, valid lines; only the missing end line tells a
  // cut file from a complete one.
  EXPECT_EQ(store.ReadString(u"A", u"v"), std::nullopt);
  EXPECT_EQ(notices_.size(), 1u);
}

TEST_F(SettingsStoreTest, AnUnreadableFileIsNeverReplaced) {
  std::filesystem::create_directory(File());  // unreadable as a file, even for root
  SettingsStore store = Store();
  EXPECT_EQ(store.ReadString(u"A", u"v"), std::nullopt);
  // The folder is the user's own, so the answer is a read fault and not E_ACCESSDENIED. Update
  // stops before it runs the change, since it cannot know what it would be replacing.
  EXPECT_EQ(store.WriteString(u"A", u"v", u"x"), qvcom::STG_E_READFAULT);
  EXPECT_TRUE(std::filesystem::is_directory(File()));
  EXPECT_EQ(notices_.size(), 1u);
}

TEST_F(SettingsStoreTest, AMissingFileIsAnEmptyStoreAndItsFolderIsMadeOnWrite) {
  SettingsStore store(folder_ / "deeper" / "still" / "settings");
  EXPECT_FALSE(store.KeyExists(u"A"));
  // The root exists even in an empty tree, so the empty path is found where any named key is not.
  EXPECT_TRUE(store.KeyExists(u""));
  // Update makes the folders and the lock before it runs the change, so they exist after this
  // call, but S_FALSE ends it before a settings file is written.
  EXPECT_EQ(store.DeleteKey(u"A"), qvcom::S_FALSE);
  ASSERT_EQ(store.WriteInt32(u"A", u"n", 3), qvcom::S_OK);
  EXPECT_EQ(store.ReadInteger(u"A", u"n"), 3);
  EXPECT_TRUE(notices_.empty());
}

// The settings file on the table of hostile paths: it is written as every
// file of the programs is, or refused.
TEST_F(SettingsStoreTest, HostilePathsAreRefusedOrReplacedWhole) {
  const auto write = [](const std::filesystem::path& target) {
    return SettingsStore(target).WriteString(u"Software\\Orvanta\\Quorvel", u"MenuFont", u"Sans") == qvcom::S_OK;
  };
  qvtest::TempFolder reference;
  // The expected bytes come from the same write in an ordinary folder, so the test does not have
  // to spell out the file format.
  ASSERT_TRUE(write(reference.Path() / "settings"));
  qvtest::HostileWriter writer{"settings", ReadBytes(reference.Path() / "settings"), 0600};
  writer.writesDevices = false;
  writer.refusesOthersFiles = true;
  qvtest::RunHostilePathTable(writer, write);
}

// The lock and the file are never opened through a link (a dangling one
// would create its target) and never wait on a FIFO put at their names.
TEST_F(SettingsStoreTest, TheLockAndTheFileAreNeverOpenedThroughALinkOrAFifo) {
  WriteBytes(folder_ / "victim", "victim");
  // The first three cases occupy the lock's name and the last two the store's own. The link to
  // "created" has no target, so opening it with permission to create would make that file; opening
  // a FIFO could block until someone opens the other end.
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> plant;
  } cases[] = {
      {"settings.lock", [&](const auto& at) { std::filesystem::create_symlink(folder_ / "victim", at); }},
      {"settings.lock", [&](const auto& at) { std::filesystem::create_symlink(folder_ / "created", at); }},
      {"settings.lock", [](const auto& at) { ::mkfifo(at.c_str(), 0600); }},
      {"settings", [](const auto& at) { ::mkfifo(at.c_str(), 0600); }},
      {"settings", [&](const auto& at) { std::filesystem::create_symlink(folder_ / "victim", at); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto at = folder_ / c.name;
    c.plant(at);
    SettingsStore store = Store();
    EXPECT_EQ(store.ReadString(u"A", u"v"), std::nullopt);
    EXPECT_NE(store.WriteString(u"A", u"v", u"x"), qvcom::S_OK);
    EXPECT_EQ(ReadBytes(folder_ / "victim"), "victim");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "created"));
    // symlink_status looks at the entry itself, so a link does not pass for its target. The name
    // must be free or still hold what was planted, never a new regular file.
    EXPECT_NE(std::filesystem::symlink_status(File()).type(), std::filesystem::file_type::regular);
    // Removes the link and not what it points to, so the victim file lasts for the following
    // cases.
    std::filesystem::remove(at);
  }
  // A link at the name an earlier version wrote its temporary under is
  // never written through either.
  std::filesystem::create_symlink(folder_ / "victim", folder_ / "settings.tmp");
  ASSERT_EQ(Store().WriteString(u"A", u"v", u"x"), qvcom::S_OK);
  EXPECT_EQ(ReadBytes(folder_ / "victim"), "victim");
  EXPECT_EQ(Store().ReadString(u"A", u"v"), u"x");
}

// The settings name the libraries the programs load: the folders made for
// them are the user's alone, whatever the umask.
TEST_F(SettingsStoreTest, TheFoldersItMakesArePrivate) {
  // With no mask, the modes on disk are exactly those the store asks for; a usual umask of 022
  // would hide a request that is too wide. The mask belongs to the whole process, so it is put
  // back before the first ASSERT can leave the test.
  const mode_t mask = ::umask(0);
  SettingsStore store(folder_ / "config" / "quorvel" / "settings");
  const HRESULT hr = store.WriteString(u"A", u"v", u"x");
  ::umask(mask);
  ASSERT_EQ(hr, qvcom::S_OK);
  // Both levels are new, and both are checked, not just the one that holds the file.
  for (const char* folder : {"config", "config/quorvel"}) {
    struct stat st {};
    ASSERT_EQ(::stat((folder_ / folder).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
  }
  struct stat file {};
  ASSERT_EQ(::stat((folder_ / "config/quorvel/settings").c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 07777, 0600u);
}

TEST(UserSettingsFile, TheEnvironmentChoosesTheFolder) {
  struct Case {
    const char* quorvel;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // Rows run from the strongest variable to none. An empty value counts as absent, so "" in the
  // first column falls through to the second. With nothing usable the path is empty; there is no
  // fallback to the current folder.
  const Case cases[] = {
      {"/q", "/x", "/h", "/q/settings"},
      {"", "/x", "/h", "/x/quorvel/settings"},
      {nullptr, "/x", "/h", "/x/quorvel/settings"},
      {nullptr, "relative", "/h", "/h/.config/quorvel/settings"},
      {nullptr, "", "/h", "/h/.config/quorvel/settings"},
      {nullptr, nullptr, "/h", "/h/.config/quorvel/settings"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    qvtest::EnvironmentGuard env;
    env.Set("QUORVEL_CONFIG_HOME", c.quorvel);
    env.Set("XDG_CONFIG_HOME", c.xdg);
    env.Set("HOME", c.home);
    EXPECT_EQ(UserSettingsFile(), std::filesystem::path(c.expected)) << c.expected;
  }
}

TEST_F(SettingsStoreTest, TheUserStoreFollowsQuorvelConfigHome) {
  qvtest::EnvironmentGuard env;
  env.Set("QUORVEL_CONFIG_HOME", folder_.c_str());
  // User() asks the environment when it is called, so it lands on the same file that the fixture's
  // Store() opens by path.
  ASSERT_EQ(SettingsStore::User().WriteString(u"Software\\Orvanta\\Quorvel", u"UserName", u"Jane"), qvcom::S_OK);
  EXPECT_EQ(Store().ReadString(u"Software\\Orvanta\\Quorvel", u"UserName"), u"Jane");
}

TEST(SettingsStoreWithoutHome, FailsClearly) {
  // An empty path loads as an empty store without touching the disk, and Update refuses it before
  // making any folder or lock.
  SettingsStore store{std::filesystem::path()};
  EXPECT_EQ(store.ReadString(u"A", u"v"), std::nullopt);
  EXPECT_EQ(store.WriteString(u"A", u"v", u"x"), qvcom::E_FAIL);
}

}  // namespace

namespace {

// Settings another user made, or could have changed, are never the user's:
// the file and every folder above it must be the user's (or the
// superuser's) and writable by no one else; a folder others may write is
// taken only with its sticky bit. Refused, the store reads as empty, says
// why once, and changes nothing.
TEST_F(SettingsStoreTest, SettingsOthersMadeOrMayChangeAreRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to give files to another user";
  // Serves as both user and group id. chown takes bare numbers, so no account has to exist for it.
  constexpr uid_t kOther = 65534;
  // The superuser's group holds the superuser alone on the machines this
  // runs on; where it holds others, the private-group cases do not apply.
  const group* superusers = ::getgrgid(0);
  if (!superusers || (superusers->gr_mem[0] && std::strcmp(superusers->gr_mem[0], "root") != 0))
    GTEST_SKIP() << "the superuser's group holds other users here";
  // Each change receives the store's folder and file, and reaches the folder above through
  // parent_path(). The marks {folder} and {parent} in the expected reason are filled in later,
  // since the temporary path is not known here.
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path& folder, const std::filesystem::path& file)> change;
    const char* why;  // empty: taken
  } cases[] = {
      {"the user's own file and folder", [](const auto&, const auto&) {}, ""},
      {"another user's file",
       [](const auto&, const auto& file) { ASSERT_EQ(::chown(file.c_str(), kOther, kOther), 0); },
       "it belongs to another user"},
      {"a file all may write", [](const auto&, const auto& file) { ::chmod(file.c_str(), 0666); },
       "other users may write to it"},
      {"a file a group of other users may write",
       [](const auto&, const auto& file) {
         // Only the group changes hands: the owner stays the superuser and mode 0620 gives others
         // nothing, so the refusal must come from the group's right to write.
         ASSERT_EQ(::chown(file.c_str(), 0, kOther), 0);
         ::chmod(file.c_str(), 0620);
       },
       "other users may write to it"},
      // Group write through the owner's private group (umask 002 where each
      // user has a group of their own) is the owner's alone, as Debian's ssh
      // takes it.
      {"a file its owner's private group may write",
       [](const auto&, const auto& file) {
         ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
         ::chmod(file.c_str(), 0660);
       },
       ""},
      {"a folder its owner's private group may write, the config home of umask 002",
       [](const auto& folder, const auto& file) {
         // The file and both folders are open to the group at once, so the private group has to be
         // accepted at every level of the walk upwards.
         ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
         ::chmod(folder.c_str(), 0770);
         ::chmod(folder.parent_path().c_str(), 0775);
         ::chmod(file.c_str(), 0660);
       },
       ""},
      {"a folder a group of other users may write, a team folder",
       [](const auto& folder, const auto&) {
         // The store's own folder stays private here. Whoever may write to the folder above could
         // still rename it away and put another in its place, which is why the check does not stop
         // at the first folder.
         ASSERT_EQ(::chown(folder.parent_path().c_str(), 0, kOther), 0);
         ::chmod(folder.parent_path().c_str(), 02775);
       },
       "other users may write to its folder {parent}"},
      {"another user's folder",
       [](const auto& folder, const auto&) { ASSERT_EQ(::chown(folder.c_str(), kOther, kOther), 0); },
       "its folder {folder} belongs to another user"},
      {"a folder all may write", [](const auto& folder, const auto&) { ::chmod(folder.c_str(), 0777); },
       "other users may write to its folder {folder}"},
      {"a folder all may write above it",
       [](const auto& folder, const auto&) { ::chmod(folder.parent_path().c_str(), 0777); },
       "other users may write to its folder {parent}"},
      {"a sticky folder all may write above it, as /tmp",
       [](const auto& folder, const auto&) { ::chmod(folder.parent_path().c_str(), 01777); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::TempFolder temp;
    const std::filesystem::path folder = temp.Path() / "home" / "quorvel";
    // The modes are then set outright, so that every case starts from the same accepted state
    // whatever the umask, and only its own change can cause a refusal.
    std::filesystem::create_directories(folder);
    ::chmod(temp.Path().c_str(), 0755);
    ::chmod((temp.Path() / "home").c_str(), 0755);
    ::chmod(folder.c_str(), 0700);
    const std::filesystem::path file = folder / "settings";
    // Written before the change, so there is a real value that a wrongly accepted file would give
    // back.
    ASSERT_EQ(SettingsStore(file).WriteString(u"Software\\Classes\\CLSID\\{X}\\InprocServer32", u"", u"x.so"),
              qvcom::S_OK);
    c.change(folder, file);
    const std::string before = ReadBytes(file);
    // All cases share the fixture's list, so notices from an earlier case would spoil the checks
    // below.
    notices_.clear();

    SettingsStore store(file);
    std::string why = c.why;
    // For {parent}, "its folder {parent}" becomes "its folder" followed by the temporary path and
    // "/home". A reason without marks stays as it is.
    for (const auto& [mark, path] : {std::pair{"{folder}", folder}, std::pair{"{parent}", folder.parent_path()}})
      if (const std::size_t at = why.find(mark); at != std::string::npos) why.replace(at, std::strlen(mark), path);
    if (why.empty()) {
      EXPECT_EQ(store.ReadString(u"Software\\Classes\\CLSID\\{X}\\InprocServer32", u""), u"x.so");
      EXPECT_EQ(store.WriteString(u"A", u"v", u"x"), qvcom::S_OK);
      EXPECT_TRUE(notices_.empty());
      continue;
    }
    // The value is still in the file; it reads as missing because the refusal comes before the
    // file is read.
    EXPECT_EQ(store.ReadString(u"Software\\Classes\\CLSID\\{X}\\InprocServer32", u""), std::nullopt);
    EXPECT_EQ(store.WriteString(u"A", u"v", u"x"), qvcom::E_ACCESSDENIED);
    EXPECT_EQ(ReadBytes(file), before);
    ASSERT_FALSE(notices_.empty());
    // Compares the whole sentence, so the file named and the reason given must both be exact.
    EXPECT_EQ(qvtext::Utf16ToUtf8(notices_.front()),
              "The settings file '" + file.string() + "' cannot be used (" + why + "); it counts as empty.");
  }
}

}  // namespace
