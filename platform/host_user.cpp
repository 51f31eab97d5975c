// Host and user queries: the host name, the account database (NSS) in place
// of the domain controller, the local-logon rule and the Windows version class.
#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/sysport.h"
#include "platform/sysport_detail.h"

namespace {

// Longest full name in bytes, without its terminator.
constexpr size_t kFullNameLimit = 255;  // the 256-byte buffer of a full name

sysport_detail::Account from_entry(const struct passwd* entry) {
  sysport_detail::Account account;
  if (!entry) return account;
  account.found = true;
  account.name = entry->pw_name ? entry->pw_name : "";
  account.gecos = entry->pw_gecos ? entry->pw_gecos : "";
  account.home = entry->pw_dir ? entry->pw_dir : "";
  return account;
}

// Only a starting size: sysconf answers -1 where it knows no limit, and the lookups double the
// buffer on ERANGE.
long entry_buffer_size() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  return size > 0 ? size : 16384;
}

// The strings of the entry point into buffer, so from_entry has to run before this function
// returns. An unknown uid and a failure other than ERANGE both leave result null and give an
// account that is not found.
sysport_detail::Account lookup_uid(uid_t uid) {
  std::vector<char> buffer(static_cast<size_t>(entry_buffer_size()));
  struct passwd entry {
  }, *result = nullptr;
  while (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &result) == ERANGE) buffer.resize(buffer.size() * 2);
  return from_entry(result);
}

sysport_detail::Account lookup_name(const char* name) {
  std::vector<char> buffer(static_cast<size_t>(entry_buffer_size()));
  struct passwd entry {
  }, *result = nullptr;
  while (getpwnam_r(name, &entry, buffer.data(), buffer.size(), &result) == ERANGE) buffer.resize(buffer.size() * 2);
  return from_entry(result);
}

int system_host_name(char* buffer, size_t size) { return gethostname(buffer, size); }

// Guards the two variables below; the text counts only while g_host_known is true.
std::mutex g_host_lock;
char g_host_name[257];
bool g_host_known = false;

// The first comma-separated field of a GECOS entry, cut to the limit at a
// UTF-8 character boundary.
std::string full_name_of(const std::string& gecos) {
  std::string name = gecos.substr(0, gecos.find(','));
  if (name.size() > kFullNameLimit) {
    // name[cut] is the first byte dropped. While it is a continuation byte the cut moves back:
    // with 254 letters and a two-byte character, byte 255 is a continuation, so the cut falls to
    // 254 and drops the character whole.
    size_t cut = kFullNameLimit;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name;
}

char* allocated(const std::string& text) { return apconcat(1, text.c_str()); }

}  // namespace

namespace sysport_detail {

Account (*account_by_uid)(uid_t) = lookup_uid;
Account (*account_by_name)(const char*) = lookup_name;
int (*read_host_name)(char*, size_t) = system_host_name;

// Clears the flag alone: pointers handed out earlier stay valid, but the next successful read puts
// new text behind them.
void forget_host_name() {
  std::lock_guard<std::mutex> lock(g_host_lock);
  g_host_known = false;
}

std::string account_name() {
  Account account = account_by_uid(geteuid());
  return account.found ? account.name : std::string();
}

}  // namespace sysport_detail

extern "C" {

// The caller gets the kept buffer itself and must not free it. A failed read keeps nothing, so the
// next call tries again.
const char* ap_gethostname(void) {
  std::lock_guard<std::mutex> lock(g_host_lock);
  if (!g_host_known) {
    char name[257] = {};
    // One byte of the 257 is held back for the terminator, since gethostname may leave a name it
    // cuts unterminated.
    if (sysport_detail::read_host_name(name, 256) != 0) return nullptr;
    name[256] = '\0';
    memcpy(g_host_name, name, sizeof name);
    g_host_known = true;
  }
  return g_host_name;
}

const char* ap_gethosttype(void) { return nullptr; }

// Compares without regard to case once the leading slashes are gone: \\PC42 and pc42 give 1. If
// either variable is unset the answer is 0, which lets the full-name lookups go ahead.
int apIsLocalLogonNT(void) {
  const char* server = getenv("LOGONSERVER");
  const char* computer = getenv("COMPUTERNAME");
  if (!server || !computer) return 0;
  while (*server == '\\' || *server == '/') ++server;
  return apstrcasecmp(server, computer) == 0 ? 1 : 0;
}

char* apgetdomain(void) { return nullptr; }

// Returns the bytes written with the terminator, 11 for "John Smith", or 0 for no name. The
// caller's full_name must hold 256 bytes; domain is ignored.
int ap_getusername_NameFromDomain(const char* user, const char* domain, char* full_name) {
  if (!user || !full_name || apIsLocalLogonNT()) return 0;
  try {
    sysport_detail::Account account = sysport_detail::account_by_name(user);
    if (!account.found) return 0;
    std::string name = full_name_of(account.gecos);
    if (name.empty()) return 0;
    memcpy(full_name, name.c_str(), name.size() + 1);
    return static_cast<int>(name.size() + 1);
  } catch (...) {
    return 0;
  }
}

int ap_getusername_GetFullName(char* buffer, int* size) {
  if (!buffer || !size || *size <= 0 || apIsLocalLogonNT()) return 0;
  try {
    std::string user = sysport_detail::account_name();
    if (user.empty()) return 0;
    char full_name[256];
    int written = ap_getusername_NameFromDomain(user.c_str(), "", full_name);
    if (written <= 0) return 0;
    int length = written - 1;
    // Asks for one byte more than text and terminator: 10 characters are refused at size 11 and
    // pass at 12. A refusal leaves *size as it was.
    if (length + 1 >= *size) return 0;
    memcpy(buffer, full_name, static_cast<size_t>(written));
    *size = length;
    return 1;
  } catch (...) {
    return 0;
  }
}

// Either pointer may be null. The full name falls back to the account name, and fixed texts stand
// in when there is no account name either.
void apgetuser(char** user, char** full_name) {
  std::string name;
  try {
    name = sysport_detail::account_name();
  } catch (...) {
  }
  char buffer[256];
  int size = sizeof buffer;
  std::string full;
  if (ap_getusername_GetFullName(buffer, &size)) full = buffer;
  else
    full = name.empty() ? "NAMEERROR" : name;
  if (user) *user = allocated(name.empty() ? "USERERROR" : name);
  if (full_name) *full_name = allocated(full);
}

apWinVersionVal apWinVersion(void) { return apWIN_NEITHER; }

}  // extern "C"
