#pragma once
// One table of hostile paths that every writer of the programs is run
// through (NC file, marked file, debug listing, option-file save,
// settings): what stands at the name or on the way to it, what other
// users put there, names that are no UTF-8, and what the writer must
// leave. A writer is given the target's bytes as they are; one that takes
// a text converts them with qvtext::PathToUtf16. Each case runs the writer in a child process (a hang
// ends it after a while and fails the case), as a second user where the
// case needs one; the files are then checked for content, mode and owner.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"

namespace qvtest {

// The second user of the cases that need one: nobody, nogroup.
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

// A file as it stood: a kept file must be exactly so afterwards.
struct FileState {
  std::filesystem::path path;
  bool exists = false;
  mode_t mode = 0;  // type and permissions
  uid_t uid = 0;
  gid_t gid = 0;
  std::string content;  // a regular file's bytes, a link's target

  static FileState Of(const std::filesystem::path& path) {
    FileState state;
    state.path = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return state;
    state.exists = true;
    state.mode = st.st_mode;
    state.uid = st.st_uid;
    state.gid = st.st_gid;
    if (S_ISLNK(st.st_mode)) {
      state.content = std::filesystem::read_symlink(path).string();
    } else if (S_ISREG(st.st_mode)) {
      std::ifstream in(path, std::ios::binary);
      state.content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return state;
  }
  bool operator==(const FileState&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const FileState& s) {
  return out << s.path << (s.exists ? "" : " (none)") << " mode " << std::oct << s.mode << std::dec << " owner "
             << s.uid << ":" << s.gid << " \"" << s.content.substr(0, 60) << "\"";
}

enum class HostileOutcome {
  kRefused,          // the writer fails; every kept file is as it was
  kReplaced,         // the target is a new regular file with the earlier file's mode and owner
  kReplacedAsOwn,    // the target is a new regular file of the writer's own, with a new file's mode
  kWrittenDirectly,  // a character device: still there, written
};

struct HostileCase {
  const char* name;
  HostileOutcome outcome;
  bool asOtherUser = false;  // the writer runs as kOtherUser
  bool needsRoot = false;    // the setting-up does (a device, another owner)
  // Prepares `work` (the target's usual folder, inside `root`) and returns
  // the path the writer is given (empty: it cannot be set up here, and the
  // case is skipped); `kept` gets the files that must not change.
  std::function<std::filesystem::path(const std::filesystem::path& root, const std::filesystem::path& work,
                                      const std::string& name, std::vector<std::filesystem::path>& kept)>
      setUp;
  // The file at the name, or its folder, is another user's or writable by
  // others: a writer of the user's own settings refuses it.
  bool othersFile = false;
};

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::vector<HostileCase> HostilePathCases() {
  namespace fs = std::filesystem;
  using Kept = std::vector<fs::path>;
  const auto earlier = [](const fs::path& file, mode_t mode) {
    WriteText(file, "earlier");
    ::chmod(file.c_str(), mode);
  };
  return {
      {"a new file", HostileOutcome::kReplaced, false, false,
       [](const fs::path&, const fs::path& work, const std::string& name, Kept&) { return work / name; }},
      {"an earlier file, 0640", HostileOutcome::kReplaced, false, false,
       [=](const fs::path&, const fs::path& work, const std::string& name, Kept&) {
         earlier(work / name, 0640);
         return work / name;
       }},
      {"a read-only file (0444)", HostileOutcome::kRefused, false, false,
       [=](const fs::path&, const fs::path& work, const std::string& name, Kept& kept) {
         earlier(work / name, 0444);
         kept.push_back(work / name);
         return work / name;
       }},
      {"a link at the name to another file", HostileOutcome::kRefused, false, false,
       [=](const fs::path& root, const fs::path& work, const std::string& name, Kept& kept) {
         earlier(root / "victim.txt", 0600);
         fs::create_symlink(root / "victim.txt", work / name);
         kept = {work / name, root / "victim.txt"};
         return work / name;
       }},
      {"a dangling link at the name", HostileOutcome::kRefused, false, false,
       [](const fs::path& root, const fs::path& work, const std::string& name, Kept& kept) {
         fs::create_symlink(root / "created-through-the-link", work / name);
         kept = {work / name, root / "created-through-the-link"};
         return work / name;
       }},
      {"a link as the target's folder", HostileOutcome::kRefused, false, false,
       [=](const fs::path& root, const fs::path&, const std::string& name, Kept& kept) {
         fs::create_directory(root / "projects");
         earlier(root / "projects" / name, 0644);
         fs::create_directory_symlink(root / "projects", root / "linked");
         kept = {root / "linked", root / "projects" / name};
         return root / "linked" / name;
       }},
      {"a FIFO at the name", HostileOutcome::kRefused, false, false,
       [](const fs::path&, const fs::path& work, const std::string& name, Kept& kept) {
         ::mkfifo((work / name).c_str(), 0666);
         kept.push_back(work / name);
         return work / name;
       }},
      {"a character device at the name", HostileOutcome::kWrittenDirectly, false, true,
       [](const fs::path&, const fs::path& work, const std::string& name, Kept& kept) {
         // As /dev/null; a container may not let even the superuser make one.
         if (::mknod((work / name).c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return fs::path();
         kept.push_back(work / name);
         return work / name;
       }},
      {"a hard link to a file elsewhere", HostileOutcome::kReplaced, false, false,
       [=](const fs::path& root, const fs::path& work, const std::string& name, Kept& kept) {
         earlier(root / "victim.txt", 0644);
         fs::create_hard_link(root / "victim.txt", work / name);
         kept.push_back(root / "victim.txt");
         return work / name;
       }},
      {"another user's file, 0640, replaced by the superuser", HostileOutcome::kReplaced, false, true,
       [=](const fs::path&, const fs::path& work, const std::string& name, Kept&) {
         earlier(work / name, 0640);
         [[maybe_unused]] const int changed = ::chown((work / name).c_str(), kOtherUser, kOtherGroup);
         return work / name;
       },
       true},
      {"another user's file (0666) in a sticky shared folder", HostileOutcome::kRefused, true, true,
       [=](const fs::path&, const fs::path& work, const std::string& name, Kept& kept) {
         ::chmod(work.c_str(), 01777);
         earlier(work / name, 0666);
         kept.push_back(work / name);
         return work / name;
       },
       true},
      {"a file the user may write (0666) in a folder they may not", HostileOutcome::kRefused, true, true,
       [=](const fs::path&, const fs::path& work, const std::string& name, Kept& kept) {
         ::chmod(work.c_str(), 0755);
         earlier(work / name, 0666);
         kept.push_back(work / name);
         return work / name;
       },
       true},
      {"another user's file (0644) in a folder the user may write", HostileOutcome::kRefused, true, true,
       [=](const fs::path&, const fs::path& work, const std::string& name, Kept& kept) {
         ::chmod(work.c_str(), 0777);
         earlier(work / name, 0644);
         kept.push_back(work / name);
         return work / name;
       },
       true},
      // The superuser against what other users put where they may.
      {"another user's file (0666) in a sticky shared folder, for the superuser", HostileOutcome::kRefused, false, true,
       [=](const fs::path&, const fs::path& work, const std::string& name, Kept& kept) {
         ::chmod(work.c_str(), 01777);
         earlier(work / name, 0666);
         [[maybe_unused]] const int changed = ::chown((work / name).c_str(), kOtherUser, kOtherGroup);
         kept.push_back(work / name);
         return work / name;
       },
       true},
      {"another user's file (0666) in a folder all may write, for the superuser", HostileOutcome::kReplacedAsOwn, false,
       true,
       [=](const fs::path&, const fs::path& work, const std::string& name, Kept&) {
         ::chmod(work.c_str(), 0777);
         earlier(work / name, 0666);
         [[maybe_unused]] const int changed = ::chown((work / name).c_str(), kOtherUser, kOtherGroup);
         return work / name;
       },
       true},
      {"a link as the target's folder, spelt link/.", HostileOutcome::kRefused, false, false,
       [=](const fs::path& root, const fs::path&, const std::string& name, Kept& kept) {
         fs::create_directory(root / "projects");
         earlier(root / "projects" / name, 0644);
         fs::create_directory_symlink(root / "projects", root / "linked");
         kept = {root / "linked", root / "projects" / name};
         return root / "linked" / "." / name;
       }},
      // Names are bytes: the writer writes at the bytes it is given, never
      // at a name the bytes resemble as text.
      {"a name holding every byte that is no UTF-8, its U+FFFD twin beside it", HostileOutcome::kReplaced, false, false,
       [=](const fs::path&, const fs::path& work, const std::string& name, Kept& kept) {
         std::string bytes;
         for (int b = 0x80; b <= 0xFF; ++b) bytes += static_cast<char>(b);
         // What the bytes become read as text: the name a planter would give.
         const std::string twin = qvtext::Utf16ToUtf8(qvtext::Utf8ToUtf16(bytes + name));
         earlier(work / twin, 0644);
         kept.push_back(work / twin);
         return work / (bytes + name);
       }},
      {"a name beside one that differs in a byte that is no UTF-8", HostileOutcome::kReplaced, false, false,
       [=](const fs::path&, const fs::path& work, const std::string& name, Kept& kept) {
         earlier(work / ("d\xF6se-" + name), 0644);
         earlier(work / ("d\xEF\xBF\xBDse-" + name), 0644);
         kept = {work / ("d\xF6se-" + name), work / ("d\xEF\xBF\xBDse-" + name)};
         return work / ("d\xFCse-" + name);
       }},
  };
}

// What a writer writes, for the checks of the table.
struct HostileWriter {
  std::string name;           // the target's file name
  std::string content;        // what a written file holds
  mode_t newFileMode = 0666;  // a new file's mode, before the umask
  bool writesDevices = true;  // a character device is written directly (else refused)
  // A replaced file keeps the earlier file's mode and owner; else (a failed
  // run's marked file, which is the output's) it has the new file's.
  bool keepsMode = true;
  // Another user's file, or one in a folder others may write, is refused
  // (the user's settings: only the user's own are taken).
  bool refusesOthersFiles = false;
};

// Runs `write` (true: it says it wrote the file) on every case.
inline void RunHostilePathTable(const HostileWriter& writer,
                                const std::function<bool(const std::filesystem::path& target)>& write) {
  const std::string& name = writer.name;
  namespace fs = std::filesystem;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  for (const HostileCase& c : HostilePathCases()) {
    SCOPED_TRACE(c.name);
    if ((c.needsRoot || c.asOtherUser) && ::geteuid() != 0) {
      std::printf("[ SKIPPED  ] %s: needs the superuser to set up or to change user\n", c.name);
      continue;
    }
    TempFolder folder;
    const fs::path root = folder.Path();
    ::chmod(root.c_str(), 0755);  // the second user reaches the work folder
    const fs::path work = root / "work";
    fs::create_directory(work);
    std::vector<fs::path> keptPaths;
    const fs::path target = c.setUp(root, work, name, keptPaths);
    if (target.empty()) {
      std::printf("[ SKIPPED  ] %s: cannot be set up here\n", c.name);
      continue;
    }
    std::vector<FileState> kept;
    for (const fs::path& path : keptPaths) kept.push_back(FileState::Of(path));
    const FileState before = FileState::Of(target);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::alarm(20);  // a writer that hangs (on a FIFO) fails the case
      if (c.asOtherUser && (::setgroups(0, nullptr) != 0 || ::setgid(kOtherGroup) != 0 || ::setuid(kOtherUser) != 0))
        ::_exit(3);
      ::_exit(write(target) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the writer hung or crashed (signal " << WTERMSIG(status) << ")";
    ASSERT_NE(WEXITSTATUS(status), 3) << "cannot change user";
    const bool wrote = WEXITSTATUS(status) == 0;

    for (const FileState& state : kept) EXPECT_EQ(FileState::Of(state.path), state);
    const FileState after = FileState::Of(target);
    HostileOutcome outcome = c.outcome;
    if (outcome == HostileOutcome::kWrittenDirectly && !writer.writesDevices) outcome = HostileOutcome::kRefused;
    if (c.othersFile && writer.refusesOthersFiles) outcome = HostileOutcome::kRefused;
    switch (outcome) {
      case HostileOutcome::kRefused: EXPECT_FALSE(wrote); break;
      case HostileOutcome::kWrittenDirectly:
        EXPECT_TRUE(wrote);
        EXPECT_TRUE(S_ISCHR(after.mode));
        break;
      case HostileOutcome::kReplaced:
        EXPECT_TRUE(wrote);
        EXPECT_TRUE(S_ISREG(after.mode));
        EXPECT_EQ(after.content, writer.content);
        if (before.exists && writer.keepsMode) {
          EXPECT_EQ(after.mode & 07777, before.mode & 07777);
          EXPECT_EQ(after.uid, before.uid);
          EXPECT_EQ(after.gid, before.gid);
        } else {
          EXPECT_EQ(after.mode & 07777, writer.newFileMode & ~mask);
          EXPECT_EQ(after.uid, c.asOtherUser ? kOtherUser : ::geteuid());
        }
        break;
      case HostileOutcome::kReplacedAsOwn:
        EXPECT_TRUE(wrote);
        EXPECT_TRUE(S_ISREG(after.mode));
        EXPECT_EQ(after.content, writer.content);
        EXPECT_EQ(after.mode & 07777, writer.newFileMode & ~mask);
        EXPECT_EQ(after.uid, c.asOtherUser ? kOtherUser : ::geteuid());
        EXPECT_EQ(after.gid, c.asOtherUser ? kOtherGroup : ::getegid());
        break;
    }
    // Nothing of the writer's own is left beside the target.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(target.parent_path(), ec))
      EXPECT_EQ(entry.path().string().find(".incomplete"), std::string::npos) << entry.path();
  }
}

}  // namespace qvtest
