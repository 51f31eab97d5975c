// A settings file the programs refuse (others may write it or a folder above
// it) counts as empty and is never written: the start then keeps the
// registration of the installation's own libraries for the run, and the run
// goes on. A folder group-writable only through the owner's private group
// is the owner's, as Debian's ssh takes it.
#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "batch/testing/qvlChildProcess.h"
#include "compat/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(QV_SOURCE_DIR) / "examples";
constexpr char kRegisteredForThisRun[] =
    "The component libraries are registered for this run only: the settings file did not take their classes\n";

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(BatchRefusedSettingsTest, ARunGoesOnWithTheInstallationsLibraries) {
  const bool superuser = ::geteuid() == 0;
  const group* superusers = ::getgrgid(0);
  const bool privateGroup = superuser && superusers && !superusers->gr_mem[0];
  const struct {
    const char* name;
    bool needsSuperuser;
    // Makes the config home `config` inside `team`; returns why the file is
    // refused ("" when taken).
    std::function<std::string(const fs::path& team, const fs::path& config)> setUp;
  } cases[] = {
      {"a config home all may write", false,
       [](const fs::path&, const fs::path& config) {
         fs::permissions(config, fs::perms(0777));
         return "other users may write to its folder " + config.string();
       }},
      {"the superuser's config home in a team folder", true,
       [](const fs::path& team, const fs::path&) {
         // The team's group holds other users (nogroup: nobody, and more).
         EXPECT_EQ(::chown(team.c_str(), 0, 65534), 0);
         fs::permissions(team, fs::perms(02775));
         return "other users may write to its folder " + team.string();
       }},
      {"a config home its owner's private group may write (umask 002)", true,
       [](const fs::path& team, const fs::path& config) {
         fs::permissions(team, fs::perms(0775));
         fs::permissions(config, fs::perms(0770));
         return std::string();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsSuperuser && !privateGroup) {
      std::cout << "skipped: " << c.name << " needs the superuser with a group of its own\n";
      continue;
    }
    qvtest::TempFolder folder;
    const fs::path& dir = folder.Path();
    fs::permissions(dir, fs::perms(0755));
    const fs::path team = dir / "team", config = team / "config";
    fs::create_directories(config);
    fs::permissions(team, fs::perms(0755));
    fs::permissions(config, fs::perms(0700));
    const std::string why = c.setUp(team, config);
    qvtest::EnvironmentGuard env;
    env.Set("QUORVEL_CONFIG_HOME", config.c_str());
    fs::copy_file(kExamples / "part.cut", dir / "part.cut");
    fs::copy_file(kExamples / "mill5axis_ac.cut", dir / "five.cut");

    for (const auto& [option, input, output] : {std::tuple{"mill3axis.qvopt", "part.cut", "part.tap"},
                                                std::tuple{"mill5axis_ac.qvopt", "five.cut", "five.tap"}}) {
      const qvtest::ChildOutcome outcome =
          qvtest::BatchChild(dir, {(kExamples / option).string(), input}).WaitAtMostAMinute();
      EXPECT_EQ(outcome.exitCode, 0) << outcome.console;
      EXPECT_TRUE(Contains(qvtest::ReadWholeFile(dir / output), "M30")) << outcome.console;
      if (why.empty()) {
        EXPECT_FALSE(Contains(outcome.console, "settings")) << outcome.console;
        continue;
      }
      EXPECT_TRUE(Contains(outcome.console, "The settings file '" + (config / "settings").string() +
                                                "' cannot be used (" + why + "); it counts as empty.\n"))
          << outcome.console;
      EXPECT_TRUE(Contains(outcome.console, kRegisteredForThisRun)) << outcome.console;
      EXPECT_FALSE(Contains(outcome.console, "cannot be registered")) << outcome.console;
      // Never written, never made.
      EXPECT_FALSE(fs::exists(config / "settings"));
    }
    if (!why.empty()) {
      // The server, as the window runs it.
      qvtest::BatchChild server(dir, {"-embedding"}, qvtest::BatchChild::Pipes::kStdinStdout);
      server.WriteLine("put OptionFile \"" + (kExamples / "mill3axis.qvopt").string() + "\"");
      server.WriteLine("put SourceFile \"part.cut\"");
      server.WriteLine("put OutputFile \"server.tap\"");
      server.WriteLine("call Process");
      // The end of input would stop the run: it comes once the run has answered.
      std::string replies;
      while (const std::optional<std::string> line = server.ReadLine(std::chrono::seconds(60))) {
        replies += *line + "\n";
        if (line->starts_with("ok Process") || line->starts_with("error Process")) break;
      }
      server.CloseInput();
      EXPECT_EQ(server.WaitAtMostAMinute().exitCode, 0);
      EXPECT_TRUE(Contains(replies, "\nok Process 0\n")) << replies;
      EXPECT_TRUE(Contains(qvtest::ReadWholeFile(dir / "server.tap"), "M30"));
    }
  }
}

}  // namespace
