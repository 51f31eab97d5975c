/*
 * Checks the account, full-name, host-name and local-logon queries, and the blank-padded field
 * calls that deliver the same values. The fixture swaps the lookup pointers in sysport_detail for
 * lambdas that read two static strings, so a test first picks its account with UseAccount and then
 * calls the public functions. Those pointers and the kept host name are global, so TearDown has to
 * restore them before the next test. The last test leaves the pointers alone and asks the real
 * system.
 */
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"
#include "platform/sysport.h"
#include "platform/sysport_detail.h"

namespace {

using sysport_detail::Account;

// Fixture accounts through the lookup seams; the seams and the kept host
// name are put back afterwards.
class HostUserTest : public ::testing::Test {
 protected:
  // With both variables set to the same machine, apIsLocalLogonNT would return 1 and suppress the
  // full names the tests expect.
  void SetUp() override {
    env_.Set("LOGONSERVER", nullptr);
    env_.Set("COMPUTERNAME", nullptr);
  }
  void TearDown() override {
    sysport_detail::account_by_uid = by_uid_;
    sysport_detail::account_by_name = by_name_;
    sysport_detail::read_host_name = host_;
    sysport_detail::forget_host_name();
  }
  // Keeps the pointers, not copies, so both strings must outlive the lookups. A null name stands
  // for a missing account entry.
  static void UseAccount(const char* name, const char* gecos) {
    g_name = name;
    g_gecos = gecos;
    // The lambda can't capture anything, or it would not convert to a plain function pointer;
    // hence the static g_name and g_gecos.
    sysport_detail::account_by_uid = [](uid_t) {
      return g_name ? Account{true, g_name, g_gecos, "/home/x"} : Account{};
    };
    sysport_detail::account_by_name = [](const char* n) {
      return g_name && strcmp(n, g_name) == 0 ? Account{true, g_name, g_gecos, "/home/x"} : Account{};
    };
  }
  // Copies both results before freeing them, and shows a null pointer as "<null>" to tell it from
  // an empty name.
  static std::pair<std::string, std::string> User() {
    char* user = nullptr;
    char* full = nullptr;
    apgetuser(&user, &full);
    std::pair<std::string, std::string> names{user ? user : "<null>", full ? full : "<null>"};
    free(user);
    free(full);
    return names;
  }
  static const char* g_name;
  static const char* g_gecos;
  qvtest::EnvironmentGuard env_;
  // These initializers run when the fixture is constructed, before a test body can replace the
  // pointers.
  decltype(sysport_detail::account_by_uid) by_uid_ = sysport_detail::account_by_uid;
  decltype(sysport_detail::account_by_name) by_name_ = sysport_detail::account_by_name;
  decltype(sysport_detail::read_host_name) host_ = sysport_detail::read_host_name;
};
const char* HostUserTest::g_name = nullptr;
const char* HostUserTest::g_gecos = nullptr;

TEST_F(HostUserTest, UserAndFullNames) {
  // The two bytes of the last letter sit at 254 and 255, so a plain cut would keep half of it; 254
  // letters must remain.
  std::string long_name = std::string(254, 'n') + "\xC3\xA9" + "tail";  // é across the 255-byte cut
  struct Case {
    const char* name;
    const char* gecos;
    std::string user, full;
  } cases[] = {
      {"smith", "John Smith,Room 4,555,", "smith", "John Smith"},
      {"bob", "", "bob", "bob"},  // no full name: the account name
      {"eve", ",x", "eve", "eve"},
      {"ann", "J\xC3\xB6rg", "ann", "J\xC3\xB6rg"},
      {"long", long_name.c_str(), "long", std::string(254, 'n')},
      {nullptr, "", "USERERROR", "NAMEERROR"},  // no account entry
  };
  for (const Case& c : cases) {
    UseAccount(c.name, c.gecos);
    EXPECT_EQ(User(), std::make_pair(c.user, c.full)) << (c.name ? c.name : "null");
  }
}

TEST_F(HostUserTest, FullNameBuffers) {
  UseAccount("smith", "John Smith");
  char buffer[64];
  // The name has 10 characters, so 11 is the largest size refused and 12 the smallest accepted.
  // Refused calls must leave size unchanged.
  struct Case {
    int size, result, size_after;
  } cases[] = {{64, 1, 10}, {11, 0, 11}, {12, 1, 10}, {0, 0, 0}, {-4, 0, -4}};
  for (const Case& c : cases) {
    int size = c.size;
    EXPECT_EQ(ap_getusername_GetFullName(buffer, &size), c.result) << c.size;
    EXPECT_EQ(size, c.size_after) << c.size;
  }
  char full[256];
  EXPECT_EQ(ap_getusername_NameFromDomain("smith", "", full), 11);
  EXPECT_STREQ(full, "John Smith");
  EXPECT_EQ(ap_getusername_NameFromDomain("nobody-here", "", full), 0);
  // On a local logon there is no domain controller to ask.
  env_.Set("LOGONSERVER", "\\\\PC42");
  env_.Set("COMPUTERNAME", "pc42");
  EXPECT_EQ(ap_getusername_NameFromDomain("smith", "", full), 0);
  // The local logon suppresses the full name, so the account name takes its place.
  EXPECT_EQ(User(), std::make_pair(std::string("smith"), std::string("smith")));
}

TEST_F(HostUserTest, LocalLogon) {
  // PC4 and PC42x differ from pc42 only by length, which catches a comparison of prefixes.
  struct Case {
    const char* server;
    const char* computer;
    int want;
  } cases[] = {{"\\\\PC42", "pc42", 1},  {"//pc42", "PC42", 1},  {nullptr, "pc42", 0},
               {"\\\\PC42", nullptr, 0}, {"\\\\PC4", "pc42", 0}, {"\\\\PC42x", "pc42", 0}};
  for (const Case& c : cases) {
    env_.Set("LOGONSERVER", c.server);
    env_.Set("COMPUTERNAME", c.computer);
    EXPECT_EQ(apIsLocalLogonNT(), c.want) << (c.server ? c.server : "unset");
  }
  EXPECT_EQ(apgetdomain(), nullptr);
  EXPECT_EQ(apWinVersion(), 1);
  EXPECT_EQ(ap_gethosttype(), nullptr);
}

TEST_F(HostUserTest, HostNameIsKept) {
  // Drops a name that an earlier call may have kept, so that the function set below is really
  // asked.
  sysport_detail::forget_host_name();
  sysport_detail::read_host_name = [](char* buffer, size_t size) {
    strncpy(buffer, "WORKSTATION42", size);
    return 0;
  };
  const char* first = ap_gethostname();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "WORKSTATION42");
  // Compares addresses, not text: the second call must hand out the same kept buffer.
  EXPECT_EQ(ap_gethostname(), first);

  char field[8];
  int count = -1;
  // The field gets no terminator: 8 of the 13 characters fill it, and count tells how many were
  // stored.
  apghnm(field, 8, &count);
  EXPECT_EQ(std::string(field, 8), "WORKSTAT");
  EXPECT_EQ(count, 8);
  char wide[20];
  apghnm_(wide, &count, 20);
  EXPECT_EQ(std::string(wide, 20), "WORKSTATION42       ");
  EXPECT_EQ(count, 13);
  // ap_gethosttype returns null, which becomes an all-blank field with count 0.
  apghtp(field, 8, &count);
  EXPECT_EQ(std::string(field, 8), "        ");
  EXPECT_EQ(count, 0);

  sysport_detail::forget_host_name();
  sysport_detail::read_host_name = [](char*, size_t) { return -1; };
  EXPECT_EQ(ap_gethostname(), nullptr);
  memset(field, 'x', 8);
  apghnm(field, 8, &count);
  EXPECT_EQ(std::string(field, 8), "        ");
  EXPECT_EQ(count, 0);
  // No forget_host_name is needed here, because the failed read kept nothing.
  sysport_detail::read_host_name = [](char* buffer, size_t size) {
    strncpy(buffer, "PC1", size);
    return 0;
  };
  apghnm(field, 8, &count);  // the next call tries again
  EXPECT_EQ(std::string(field, 8), "PC1     ");
  EXPECT_EQ(count, 3);
}

TEST_F(HostUserTest, UserFields) {
  // A name longer than its field gives up the last position to a blank: "smith" becomes "smi " at
  // length 4 and a lone blank at length 1. Shorter names are padded.
  struct Case {
    const char* name;
    const char* gecos;
    int length;
    std::string user, full;
  } cases[] = {
      {"smith", "John Smith", 4, "smi ", "Joh "},
      {"bob", "", 4, "bob ", "bob "},
      {"abcd", "", 4, "abcd", "abcd"},  // as long as its field: fills it
      {"smith", "John Smith", 1, " ", " "},
      {"smith", "John Smith", 12, "smith       ", "John Smith  "},
  };
  for (const Case& c : cases) {
    UseAccount(c.name, c.gecos);
    char user[16], full[16];
    // The '#' filling shows a write past the field's end, checked at index c.length below.
    memset(user, '#', sizeof user);
    memset(full, '#', sizeof full);
    apgtun(user, c.length, full, c.length);
    EXPECT_EQ(std::string(user, c.length), c.user) << c.name << " " << c.length;
    EXPECT_EQ(std::string(full, c.length), c.full) << c.name << " " << c.length;
    EXPECT_EQ(user[c.length], '#');
    EXPECT_EQ(full[c.length], '#');
  }
  char untouched[4] = {'#', '#', '#', '#'};
  apgtun(untouched, 0, untouched, -1);  // fields of length 0 are left alone
  EXPECT_EQ(std::string(untouched, 4), "####");
  char user[4], full[4];
  // The account is still the one of the loop's last case, smith.
  apgtun_(user, full, 4, 4);
  EXPECT_EQ(std::string(user, 4), "smi ");
}

// Runs on the real lookup functions, so the result depends on the machine; full is never empty
// because apgetuser falls back to other text.
TEST_F(HostUserTest, LiveAccountAndHost) {
  auto [user, full] = User();
  EXPECT_NE(user, "USERERROR");  // the test runs under an account with an entry
  EXPECT_FALSE(full.empty());
  EXPECT_NE(ap_gethostname(), nullptr);
}

}  // namespace
