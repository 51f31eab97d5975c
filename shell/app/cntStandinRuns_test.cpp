// The window's runs on the stand-in pages, as installed: every run is the
// batch program's, so it is refused where qvlBatch refuses it (an output
// that is its input, an output another CLDATA file has), with qvlBatch's
// message and the files left as they were; a run goes on beside the
// window, which answers meanwhile, and Escape stops it, leaving what a
// stopped qvlBatch run leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "compat/testing/temp_folder.h"
#include "shell/app/cntProcessRunner.h"
#include "shell/app/testing/cntStandinPages.h"

namespace {

namespace fs = std::filesystem;
using namespace qvtest::gui;
using qvtest::DialogAnswerer;

class StandinRunsTest : public qvtest::StandinPagesTest {
 protected:
  bool Idle() { return WaitUntil([&] { return Call(u"run_going") == "0"; }, 20000); }
  bool Saw(const DialogAnswerer& answerer, const std::string& text) {
    return WaitUntil([&] { return answerer.Saw("Quorvel: " + text); }, 20000);
  }
  void Copy(const char* from, const char* to) { fs::copy_file(File(from), File(to), fs::copy_options::overwrite_existing); }
};

TEST_F(StandinRunsTest, AnOutputThatIsAnInputOrAnotherFilesIsRefusedAsQvlBatchRefusesIt) {
  DialogAnswerer answerer;
  ASSERT_EQ(Call(u"load_file", {Text(File("mill3axis.qvopt"))}), "option");

  // Two CLDATA files of one base name: the second would replace the NC
  // file of the first, and is not run.
  std::ofstream(File("part.cxm")) << "<PROGRAM/>\n";
  ASSERT_EQ(Call(u"load_file", {Text(File("part.cut"))}), "cldata");
  ASSERT_EQ(Call(u"load_file", {Text(File("part.cxm"))}), "cldata");
  ASSERT_EQ(Menu(u"Tools\nProcess"), qvcom::S_OK);
  const std::string sharedOutput =
      "Input file " + File("part.cxm") + " is not processed: its output file is that of input file " + File("part.cut");
  EXPECT_TRUE(Saw(answerer, sharedOutput)) << ::testing::PrintToString(answerer.seen);
  ASSERT_TRUE(Idle());
  EXPECT_NE(Read(File("part.tap")).find("O1000"), std::string::npos);
  EXPECT_NE(Call(u"session_text").find("\"" + File("part.cut") + "\":\"" + File("part.tap") + "\""), std::string::npos)
      << Call(u"session_text");
  // Alone, from the tree, it is refused too: the session's part.tap is part.cut's.
  const std::string made = Read(File("part.tap"));
  answerer.seen.clear();
  ASSERT_EQ(Call(u"tree_command", {Text("part.cxm"), Text("Process")}), "1");
  EXPECT_TRUE(Saw(answerer, sharedOutput)) << ::testing::PrintToString(answerer.seen);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Read(File("part.tap")), made);

  // A CAM file named as its NC file or its debug listing is never written over.
  struct Case {
    const char* input;
    const char* command;
  };
  for (const Case& c : {Case{"cam.tap", "Process"}, Case{"cam.htm", "Process as debug"}}) {
    Copy("part.cut", c.input);
    const std::string before = Read(File(c.input));
    ASSERT_EQ(Call(u"load_file", {Text(File(c.input))}), "cldata");
    answerer.seen.clear();
    ASSERT_EQ(Call(u"tree_command", {Text(c.input), Text(c.command)}), "1");
    EXPECT_TRUE(Saw(answerer, "Output file " + File(c.input) + " is the input file " + File(c.input) +
                                  ": nothing has been processed"))
        << c.input << ::testing::PrintToString(answerer.seen);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Read(File(c.input)), before) << c.input;
  }
}

TEST_F(StandinRunsTest, AnEndlessScriptIsStoppedWithEscapeWhileTheWindowAnswers) {
  DialogAnswerer answerer;
  std::string option = Read(File("mill3axis.qvopt"));
  const std::size_t first = option.find("function FirstMove() {");
  ASSERT_NE(first, std::string::npos);
  option.insert(first + std::string("function FirstMove() {").size(), " while (true) {} ");
  std::ofstream(File("endless.qvopt"), std::ios::binary) << option;
  ASSERT_EQ(Call(u"load_file", {Text(File("endless.qvopt"))}), "option");
  ASSERT_EQ(Call(u"load_file", {Text(File("part.cut"))}), "cldata");

  ASSERT_EQ(Menu(u"Tools\nProcess"), qvcom::S_OK);
  ASSERT_EQ(Call(u"run_going"), "1");
  // The script loops; the window goes on answering its page and its menu.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Call(u"standin_ready"), "1");
    Settle();
  }
  EXPECT_EQ(Menu(u"Help\nAbout Quorvel"), qvcom::S_OK);
  EXPECT_TRUE(WaitUntil([&] { return answerer.Saw("About Quorvel"); })) << ::testing::PrintToString(answerer.seen);
  EXPECT_EQ(Call(u"run_going"), "1");
  answerer.seen.clear();

  ASSERT_TRUE(FocusWindow(shell_->MainWindow()));
  const auto pressed = std::chrono::steady_clock::now();
  PressKey(GDK_KEY_Escape);
  ASSERT_TRUE(WaitUntil([&] { return Call(u"run_going") == "0"; }, 10000));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
  RecordProperty("StopMilliseconds", static_cast<int>(took.count()));

  // What a stopped qvlBatch run leaves: no NC file under its name, nothing
  // half-written, and no question (the user stopped it).
  EXPECT_FALSE(fs::exists(File("part.tap")));
  for (const auto& entry : fs::directory_iterator(File("")))
    EXPECT_FALSE(entry.path().string().ends_with(".incomplete")) << entry.path();
  EXPECT_EQ(Call(u"session_text").find("part.tap"), std::string::npos);
  EXPECT_TRUE(answerer.seen.empty()) << ::testing::PrintToString(answerer.seen);

  // The program can run again at once.
  ASSERT_EQ(Call(u"load_file", {Text(File("mill3axis.qvopt"))}), "option");
  ASSERT_EQ(Menu(u"Tools\nProcess"), qvcom::S_OK);
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(File("part.tap")); }, 20000));
}

// True once a run has begun writing in `folder`.
bool Writing(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().string().ends_with(".incomplete")) return true;
  return false;
}

// A job of part.cut in `folder` whose script never ends, started and
// running once the engine has begun writing.
qvcom::ComPtr<cntProcessRunner> StartEndlessJob(const fs::path& folder) {
  const fs::path examples = fs::path(QV_SOURCE_DIR) / "examples";
  fs::copy_file(examples / "part.cut", folder / "part.cut");
  std::ifstream in(examples / "mill3axis.qvopt", std::ios::binary);
  std::string option((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  option.insert(option.find("function FirstMove() {") + 22, " while (true) {} ");
  std::ofstream(folder / "endless.qvopt", std::ios::binary) << option;
  const auto u16 = [](const fs::path& path) { return qvtext::Utf8ToUtf16(path.string()); };
  auto runner = qvcom::MakeObject<cntProcessRunner>(fs::path(QV_STAGE_DIR) / "sys/exec/qvlBatch", nullptr);
  EXPECT_EQ(runner->Add(u16(folder / "part.cut"), u16(folder / "part.tap")), u"");
  EXPECT_EQ(runner->Start(u16(folder / "endless.qvopt"), u"", u"normal"), u"");
  EXPECT_TRUE(WaitUntil([&] { runner->Poll(); return Writing(folder); }, 20000));
  return runner;
}

// What SIGINT, SIGTERM and SIGHUP to the window do before it ends: every
// job is stopped as Stop stops it and waited for, so the run leaves what a
// stopped qvlBatch run leaves (no NC file under its name, what it had
// written marked under the error name, nothing half-written).
TEST(ProcessRunner, StopAllEndsEveryRunAsAStoppedQvlBatchRunEnds) {
  qvtest::TempFolder folder;
  const auto runner = StartEndlessJob(folder.Path());
  cntProcessRunner::StopAll();
  EXPECT_FALSE(runner->Running());
  EXPECT_FALSE(Writing(folder.Path()));
  EXPECT_FALSE(fs::exists(folder.Path() / "part.tap"));
  // Marked when the engine had written some of it; stopped before that, nothing.
  if (fs::exists(folder.Path() / "part.err")) {
    std::ifstream marked(folder.Path() / "part.err");
    const std::string text((std::istreambuf_iterator<char>(marked)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("processed with errors"), std::string::npos) << text.substr(0, 200);
  }
  EXPECT_NE(qvtext::Utf16ToUtf8(runner->Poll()).find("\"stopped\":1"), std::string::npos);
}

// The server child inherits its standard streams and nothing else: a file
// the window (or a library of it) opened without close-on-exec stays the
// window's.
TEST(ProcessRunner, TheServerInheritsNoDescriptorOfTheWindow) {
  qvtest::TempFolder folder;
  const fs::path leaked = folder.Path() / "window-only";
  const int fd = ::open(leaked.c_str(), O_RDWR | O_CREAT, 0600);  // no close-on-exec
  ASSERT_GE(fd, 0);
  const auto runner = StartEndlessJob(folder.Path());
  // The children of this process, and what each holds open.
  const auto held = [&] {
    std::vector<std::string> targets;
    for (const auto& process : fs::directory_iterator("/proc")) {
      std::ifstream stat(process.path() / "stat");
      std::string pid, name, state;
      long parent = 0;
      if (!(stat >> pid >> name >> state >> parent) || parent != ::getpid()) continue;
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(process.path() / "fd", ec))
        targets.push_back(fs::read_symlink(entry.path(), ec).string());
    }
    return targets;
  };
  const std::vector<std::string> targets = held();
  EXPECT_FALSE(targets.empty());
  EXPECT_EQ(std::count(targets.begin(), targets.end(), leaked.string()), 0) << ::testing::PrintToString(targets);
  cntProcessRunner::StopAll();
  ::close(fd);
}

}  // namespace
