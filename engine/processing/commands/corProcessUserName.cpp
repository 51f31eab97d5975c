/*
 * Looks up the effective user's login name in the system's user database, answering a failed
 * lookup with an empty text.
 */
#include "engine/processing/commands/corProcessUserName.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr std::size_t kLongestName = 260;

}  // namespace

utlBstring corProcessUserName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r also returns 0 when no entry matches, leaving found null.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name) return {};
  utlBstring name = utlBstring::FromUtf8(found->pw_name);
  if (name.size() > kLongestName) return {};
  return name;
}
