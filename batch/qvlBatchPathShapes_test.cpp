// Every name a run is given opens what open() of that name opens: ".."
// after a symbolic link goes to the parent of the link's target, as the
// system takes it, never to the folder the text names once tidied. Each
// shape of path, in each place a name is given (input, output, option file,
// delta-workplane file, the folders of directory mode, the server's
// members, through which the window runs), is compared with open() of the
// same name in the test, and decoys stand where the tidied text leads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>

#include "batch/testing/qvlChildProcess.h"
#include "compat/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(QV_SOURCE_DIR) / "examples";
constexpr char kUsersFile[] = "THE USER'S OWN FILE\n";

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

void WriteFile(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// A path shape: the folder the run starts in (relative to the test's
// folder) and the name given for a file of real/.
struct Shape {
  const char* what;
  const char* start;
  std::string (*name)(const std::string& file);
};

const Shape kShapes[] = {
    {"'..' after a link", ".", [](const std::string& f) { return "lnk/../" + f; }},
    {"'a/../b' through a link", ".", [](const std::string& f) { return "lnk/deeper/../../" + f; }},
    {"'.' and '..' after a link", ".", [](const std::string& f) { return "lnk/./deeper/./../../" + f; }},
    {"'../link/..' from a folder below", "work", [](const std::string& f) { return "../lnk/../" + f; }},
    {"'..' after a dangling link", ".", [](const std::string& f) { return "dangling/../" + f; }},
    {"'..' after a file", ".", [](const std::string& f) { return "plain.txt/../" + f; }},
};

// real/ holds the files a shape reaches through the link (lnk -> real/sub);
// the test's folder holds decoys where the tidied text of each shape leads.
class BatchPathShapesTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  // A fresh folder, set up anew.
  void Fresh() {
    folder = std::make_unique<qvtest::TempFolder>();
    fs::create_directories(dir() / "real/sub/deeper");
    fs::create_directories(dir() / "real/in");
    fs::create_directories(dir() / "work");
    fs::create_directories(dir() / "in");
    fs::copy_file(kExamples / "part.cut", dir() / "real/part.cut");
    fs::copy_file(kExamples / "part.cut", dir() / "real/in/p.cut");
    fs::copy_file(kExamples / "mill3axis.qvopt", dir() / "real/x.qvopt");
    WriteFile(dir() / "real/d.mat", "T 1 2 3\n");
    // Decoys: no CLDATA, no option file, no MAT file; a file of the user's.
    WriteFile(dir() / "part.cut", "DECOY\n");
    WriteFile(dir() / "in/decoy.cut", "DECOY\n");
    WriteFile(dir() / "x.qvopt", "DECOY\n");
    WriteFile(dir() / "d.mat", "DECOY\n");
    WriteFile(dir() / "x.tap", kUsersFile);
    WriteFile(dir() / "plain.txt", "a file\n");
    fs::create_directory_symlink("real/sub", dir() / "lnk");
    fs::create_symlink("nowhere", dir() / "dangling");
  }
  const fs::path& dir() const { return folder->Path(); }
  // What the test sees through open() of `name` from `start`: the file's
  // bytes, or nothing when the system opens nothing there.
  std::optional<std::string> Opened(const Shape& shape, const std::string& name) const {
    return OpenedAt(dir() / shape.start / name);
  }
  static std::optional<std::string> OpenedAt(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return qvtest::ReadWholeFile(path);
  }
  std::string Option() const { return (dir() / "real/x.qvopt").string(); }
  std::string Input() const { return (dir() / "real/part.cut").string(); }
  std::string Result() const { return (dir() / "real/result.tap").string(); }
  // The decoys are as they were, and nothing took the tidied names.
  void ExpectDecoysUntouched() const {
    EXPECT_EQ(qvtest::ReadWholeFile(dir() / "x.tap"), kUsersFile);
    EXPECT_EQ(qvtest::ReadWholeFile(dir() / "part.cut"), "DECOY\n");
    for (const char* name : {"part.tap", "part.err", "x.err", "result.tap", "out"})
      EXPECT_FALSE(fs::exists(dir() / name)) << name;
    EXPECT_FALSE(fs::exists(dir() / "in/decoy.tap"));
  }
  std::unique_ptr<qvtest::TempFolder> folder;
};

TEST_F(BatchPathShapesTest, EveryNameOpensWhatTheSystemOpens) {
  // Each place a name is given: the arguments with the shaped name, the
  // file of real/ the shape names there, and where the run's NC file is
  // found: through a shaped name (as open() of it finds it) or at a plain one.
  struct Place {
    const char* what;
    std::function<std::vector<std::string>(const std::string& shaped)> arguments;
    const char* file;
    const char* ncThroughShape;  // shaped: the NC's name; null: `result`, or real/out/p.tap in directory mode
    bool names = false;          // the shaped name is where the run writes
  } const places[] = {
      {"input",
       [&](const std::string& s) {
         return std::vector<std::string>{Option(), s, "-t", Result()};
       },
       "part.cut", nullptr},
      {"output",
       [&](const std::string& s) {
         return std::vector<std::string>{Option(), Input(), "-t", s};
       },
       "x.tap", "x.tap", true},
      {"input, output beside it",
       [&](const std::string& s) {
         return std::vector<std::string>{Option(), s};
       },
       "part.cut", "part.tap"},
      {"option file",
       [&](const std::string& s) {
         return std::vector<std::string>{s, Input(), "-t", Result()};
       },
       "x.qvopt", nullptr},
      {"delta-workplane file",
       [&](const std::string& s) { return std::vector<std::string>{Option(), Input(), "-t", Result(), "-w", s}; },
       "d.mat", nullptr},
      {"input folder",
       [&](const std::string& s) {
         return std::vector<std::string>{"-d", Option(), s, (dir() / "real/out").string()};
       },
       "in", nullptr},
      {"output folder",
       [&](const std::string& s) {
         return std::vector<std::string>{"-d", Option(), (dir() / "real/in").string(), s};
       },
       "out", "out/p.tap", true},
  };
  for (const Place& place : places)
    for (const Shape& shape : kShapes) {
      SCOPED_TRACE(std::string(place.what) + ", " + shape.what);
      Fresh();
      const std::string shaped = shape.name(place.file);
      // What the system reaches there before the run: the file, or the
      // folder a written name goes into.
      const fs::path atShape = dir() / shape.start / shaped;
      const bool reachable =
          place.names ? fs::is_directory(dir() / shape.start / (shape.name("") + ".")) : fs::exists(atShape);
      const qvtest::ChildOutcome outcome =
          qvtest::BatchChild(dir() / shape.start, place.arguments(shaped)).WaitAtMostAMinute();
      ExpectDecoysUntouched();
      if (!reachable) {
        EXPECT_EQ(outcome.exitCode, 1) << outcome.console;
        continue;
      }
      EXPECT_EQ(outcome.exitCode, 0) << outcome.console;
      const std::optional<std::string> nc = place.ncThroughShape ? Opened(shape, shape.name(place.ncThroughShape))
                                            : place.file == std::string("in") ? OpenedAt(dir() / "real/out/p.tap")
                                                                              : OpenedAt(Result());
      ASSERT_TRUE(nc) << outcome.console;
      EXPECT_TRUE(Contains(*nc, "(POCKET 1)")) << outcome.console;
    }
}

// The server takes its members' names as the console does; the window's
// runs are the server's.
TEST_F(BatchPathShapesTest, TheServersNamesOpenWhatTheSystemOpens) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.what);
    Fresh();
    const bool reachable = Opened(shape, shape.name("part.cut")).has_value();
    qvtest::BatchChild server(dir() / shape.start, {"-embedding"}, qvtest::BatchChild::Pipes::kStdinStdout);
    server.WriteLine("put OptionFile \"" + shape.name("x.qvopt") + "\"");
    server.WriteLine("put SourceFile \"" + shape.name("part.cut") + "\"");
    server.WriteLine("put OutputFile \"" + shape.name("x.tap") + "\"");
    server.WriteLine("call Process");
    // The end of input would stop the run: it comes once the run has answered.
    std::string replies;
    while (const std::optional<std::string> line = server.ReadLine(std::chrono::seconds(60))) {
      replies += *line + "\n";
      if (line->starts_with("ok Process") || line->starts_with("error Process")) break;
    }
    server.CloseInput();
    EXPECT_EQ(server.WaitAtMostAMinute().exitCode, 0);
    ExpectDecoysUntouched();
    if (!reachable) {
      EXPECT_TRUE(Contains(replies, "\nerror Process ")) << replies;
      continue;
    }
    EXPECT_TRUE(Contains(replies, "\nok Process 0\n")) << replies;
    const std::optional<std::string> nc = Opened(shape, shape.name("x.tap"));
    ASSERT_TRUE(nc) << replies;
    EXPECT_TRUE(Contains(*nc, "(POCKET 1)"));
  }
}

// An input folder that another user may have made a link (in a folder
// others may write) is not followed: it may lead to a folder its maker could
// not read, whose NC files they could.
TEST_F(BatchPathShapesTest, AnInputFolderOthersMayHaveMadeALinkIsNotFollowed) {
  fs::create_directories(dir() / "share");
  fs::create_directory_symlink(dir() / "real/in", dir() / "share/in");
  // A link on the way: "share/up/../in" is what share/up points to, then in.
  fs::create_directories(dir() / "real/sub");
  fs::create_directory_symlink(dir() / "real/sub", dir() / "share/up");
  fs::permissions(dir() / "share", fs::perms(0777));
  for (const char* given : {"share/in", "share/in/", "share/in/.", "share/up/../in", "share/up/../in/"}) {
    SCOPED_TRACE(given);
    const qvtest::ChildOutcome outcome =
        qvtest::BatchChild(dir(), {"-d", (dir() / "real/x.qvopt").string(), given, "share/out"}).WaitAtMostAMinute();
    EXPECT_EQ(outcome.exitCode, 1) << outcome.console;
    EXPECT_TRUE(Contains(outcome.console, std::string("Directory ") + given +
                                              " passes through a symbolic link in a folder other users may write "
                                              "to, which is not followed: nothing was processed\n"))
        << outcome.console;
    EXPECT_FALSE(fs::exists(dir() / "share/out/p.tap"));
    EXPECT_FALSE(fs::exists(dir() / "real/in/p.tap"));
  }
  // In a folder only the user may change, the link is theirs.
  fs::permissions(dir() / "share", fs::perms(0755));
  const qvtest::ChildOutcome outcome =
      qvtest::BatchChild(dir(), {"-d", (dir() / "real/x.qvopt").string(), "share/in", "share/out"}).WaitAtMostAMinute();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.console;
  EXPECT_TRUE(fs::exists(dir() / "share/out/p.tap"));
}

}  // namespace
