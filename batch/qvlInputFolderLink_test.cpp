// Directory mode follows an input folder that is a symbolic link only where
// no other user may have put it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "batch/qvlInputFolder.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/path_text.h"

namespace {

namespace fs = std::filesystem;

TEST(InputFolderLink, IsFollowedOnlyWhereNoOtherUserMayHavePutIt) {
  constexpr uid_t kOther = 65534;
  const struct {
    const char* name;
    bool needsSuperuser;
    std::function<void(const fs::path& holder, const fs::path& link)> setUp;
    bool others;
  } cases[] = {
      {"a link in the user's own folder", false, [](const fs::path&, const fs::path&) {}, false},
      {"a link in a folder all may write", false,
       [](const fs::path& holder, const fs::path&) { fs::permissions(holder, fs::perms(0777)); }, true},
      {"a link in a team folder its group may write", false,
       [](const fs::path& holder, const fs::path&) { fs::permissions(holder, fs::perms(02775)); }, true},
      {"the user's own link in a sticky folder, as /tmp", false,
       [](const fs::path& holder, const fs::path&) { fs::permissions(holder, fs::perms(01777)); }, false},
      {"another user's link in a sticky folder", true,
       [](const fs::path& holder, const fs::path& link) {
         fs::permissions(holder, fs::perms(01777));
         ASSERT_EQ(::lchown(link.c_str(), kOther, kOther), 0);
       },
       true},
      {"a link in another user's folder", true,
       [](const fs::path& holder, const fs::path&) { ASSERT_EQ(::chown(holder.c_str(), kOther, kOther), 0); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsSuperuser && ::geteuid() != 0) {
      std::cout << "skipped: " << c.name << " needs the superuser to give files to another user\n";
      continue;
    }
    qvtest::TempFolder folder;
    const fs::path holder = folder.Path() / "share", link = holder / "in";
    fs::create_directories(holder);
    fs::create_directories(folder.Path() / "private");
    fs::permissions(holder, fs::perms(0755));
    fs::create_directory_symlink(folder.Path() / "private", link);
    // Links on the way to a folder: one before "..", and a link of the
    // user's own (in their own folder) that leads through the other.
    fs::create_directories(folder.Path() / "private/sub");
    fs::create_directory_symlink(folder.Path() / "private/sub", holder / "up");
    fs::create_directory_symlink("share/in", folder.Path() / "mine");
    c.setUp(holder, link);
    c.setUp(holder, holder / "up");
    // However the folder is named: a last '/' or "." follows the link too.
    const std::string up = (holder / "up").string(), mine = (folder.Path() / "mine").string();
    for (const std::string& name : {link.string(), link.string() + "/", link.string() + "/.", link.string() + "//./",
                                    up + "/..", up + "/../sub", mine, mine + "/sub/.."}) {
      EXPECT_EQ(InputFolderIsOthersLink(qvtext::PathToUtf16(name)), c.others) << name;
    }
    // A folder whose name passes no link through the holder is the user's.
    EXPECT_FALSE(InputFolderIsOthersLink(qvtext::PathToUtf16(holder.string() + "/../private/sub")));
    // A folder that is no link is the folder named.
    EXPECT_FALSE(InputFolderIsOthersLink(qvtext::PathToUtf16((folder.Path() / "private").string())));
  }
}

}  // namespace
