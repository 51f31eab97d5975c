// The window's runs on the stand-in pages, as installed: every run is the
// batch program's, so it is refused where qvlBatch refuses it (an output
// that is its input, an output another CLDATA file has), with qvlBatch's
// message and the files left as they were; a run goes on beside the
// window, which answers meanwhile and keeps its page, and only the user
// (Escape) or the window's end stops it, leaving what a stopped qvlBatch
// run leaves: the earlier NC file as it was, the run's own file marked.
// Another option file waits for the run's end, the log names the option
// file of each run, a server child killed from outside leaves no
// unfinished file, and a greyed link's tooltip goes with the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "compat/testing/temp_folder.h"
#include "shell/app/cntProcessRunner.h"
#include "shell/app/testing/cntStandinPages.h"
#include "tests/toolpaths/MixedToolpath.h"

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace {

namespace fs = std::filesystem;
using namespace qvtest::gui;
using qvtest::DialogAnswerer;

constexpr char kEarlier[] = "%\r\nO1000 (EARLIER PROVEN NC PROGRAM)\r\nM30\r\n%\r\n";

std::u16string U16(const fs::path& path) { return qvtext::Utf8ToUtf16(path.string()); }

// The example option file whose FirstMove begins with `code`.
std::string EndlessOptionFile(const char* code) {
  std::ifstream in(fs::path(QV_SOURCE_DIR) / "examples/mill3axis.qvopt", std::ios::binary);
  std::string option((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  option.insert(option.find("function FirstMove() {") + 22, code);
  return option;
}

// A run is writing in `folder`: its unfinished file is there.
bool Writing(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().string().ends_with(".incomplete")) return true;
  return false;
}

// A child of this process running `program`, or 0.
pid_t ChildNamed(const std::string& program) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state;
    long parent = 0;
    if (stat >> pid >> name >> state >> parent && parent == ::getpid() && name == "(" + program + ")")
      return static_cast<pid_t>(std::stol(pid));
  }
  return 0;
}

// The pointer moved to a point of the screen, as a person moves it.
void MovePointerTo(int x, int y) {
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XSync(display, False);
  PumpEvents();
}

class StandinRunsTest : public qvtest::StandinPagesTest {
 protected:
  bool Saw(const DialogAnswerer& answerer, const std::string& text) {
    return WaitUntil([&] { return answerer.Saw("Quorvel: " + text); }, 20000);
  }
  void Copy(const char* from, const char* to) {
    fs::copy_file(File(from), File(to), fs::copy_options::overwrite_existing);
  }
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

TEST_F(StandinRunsTest, AnEndlessScriptIsStoppedWithEscapeWhileTheWindowAnswersAndKeepsItsPage) {
  DialogAnswerer answerer;
  std::ofstream(File("endless.qvopt"), std::ios::binary) << EndlessOptionFile(" while (true) {} ");
  const std::string earlier = kEarlier;
  std::ofstream(File("part.tap"), std::ios::binary) << earlier;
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

  // What would leave the page is greyed, saying why, and leaves nothing:
  // the link to the machine's preview, Back and Forward, the script page.
  const std::string going = "A run is going: stop it first (Escape).";
  EXPECT_EQ(Call(u"link_title", {Text("machine")}), going);
  EXPECT_EQ(Call(u"click_link", {Text("machine")}), "1");
  EXPECT_EQ(Call(u"click_link", {Text("script")}), "1");
  for (const cntActionCode code : {ActionCode('G', 'B'), ActionCode('G', 'F'), ActionCode('G', 'S')})
    EXPECT_TRUE(WaitUntil([&] { return Greyed(code); })) << code;
  EXPECT_NE(Menu(u"View\nBack"), qvcom::S_OK);
  // Any other way off the page (here the view asked to load another) is
  // refused by the window while the job goes.
  gchar* elsewhere =
      g_filename_to_uri((fs::path(QV_STAGE_DIR) / "file/browser/viewport.htm").c_str(), nullptr, nullptr);
  webkit_web_view_load_uri(shell_->Bridge()->View(), elsewhere);
  g_free(elsewhere);
  for (int i = 0; i < 10; ++i) Settle();
  EXPECT_EQ(PageName(), "index.htm");
  EXPECT_EQ(Call(u"run_going"), "1");
  answerer.seen.clear();

  // Stopped once the script loops: its NC file is open by then (a loaded
  // machine may take a while to start the run).
  ASSERT_TRUE(WaitUntil([&] { return Writing(File("")); }, 60000));
  ASSERT_TRUE(FocusWindow(shell_->MainWindow()));
  const auto pressed = std::chrono::steady_clock::now();
  PressKey(GDK_KEY_Escape);
  ASSERT_TRUE(WaitUntil([&] { return Call(u"run_going") == "0"; }, 10000));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
  RecordProperty("StopMilliseconds", static_cast<int>(took.count()));

  // What a stopped qvlBatch run leaves: the earlier NC file byte for byte,
  // the run's own marked beside it, nothing half-written; the log says so,
  // and nothing asks (the user stopped it).
  EXPECT_EQ(Read(File("part.tap")), earlier);
  ASSERT_TRUE(fs::exists(File("part.err")));
  EXPECT_EQ(Read(File("part.err")).rfind("[ This file has been processed with errors!!! ]\r\n", 0), 0u);
  for (const auto& entry : fs::directory_iterator(File("")))
    EXPECT_FALSE(entry.path().string().ends_with(".incomplete")) << entry.path();
  EXPECT_NE(Call(u"log_text")
                .find("Processing part.cut with option file " + File("endless.qvopt") +
                      " stopped: The run was stopped. The NC file written so far is " + File("part.err") +
                      ". The earlier part.tap is unchanged."),
            std::string::npos)
      << Call(u"log_text");
  EXPECT_EQ(Call(u"session_text").find("part.tap"), std::string::npos);
  EXPECT_TRUE(answerer.seen.empty()) << ::testing::PrintToString(answerer.seen);
  // The page's ways out are back.
  EXPECT_TRUE(WaitUntil([&] { return !Greyed(ActionCode('G', 'S')); }));
  EXPECT_EQ(Call(u"link_title", {Text("machine")}), "");

  // The program can run again at once, and replaces the earlier file whole.
  ASSERT_EQ(Call(u"load_file", {Text(File("mill3axis.qvopt"))}), "option");
  ASSERT_EQ(Menu(u"Tools\nProcess"), qvcom::S_OK);
  EXPECT_TRUE(WaitUntil([&] { return Read(File("part.tap")) != earlier; }, 20000));
  ASSERT_TRUE(Idle());
  EXPECT_NE(Read(File("part.tap")).find("M30"), std::string::npos);
}

// A runner whose run of part.cut over an earlier part.tap in `folder` has
// begun writing, its script looping for good; null when it did not start.
qvcom::ComPtr<cntProcessRunner> StartAnEndlessRun(const fs::path& folder) {
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples/part.cut", folder / "part.cut");
  std::ofstream(folder / "endless.qvopt", std::ios::binary) << EndlessOptionFile(" while (true) {} ");
  std::ofstream(folder / "part.tap", std::ios::binary) << kEarlier;
  auto runner = qvcom::MakeObject<cntProcessRunner>(fs::path(QV_STAGE_DIR) / "sys/exec/qvlBatch", nullptr);
  if (!runner->Add(U16(folder / "part.cut"), U16(folder / "part.tap")).empty() ||
      !runner->Start(U16(folder / "endless.qvopt"), u"", u"normal").empty() ||
      !WaitUntil(
          [&] {
            runner->Poll();
            return Writing(folder);
          },
          20000))
    return {};
  return runner;
}

// What SIGINT, SIGTERM and SIGHUP to the window do before it ends: every
// job is stopped as Stop stops it and waited for, so the run leaves what a
// stopped qvlBatch run leaves (the earlier NC file as it was, what it had
// written marked under the error name, nothing half-written).
TEST(ProcessRunner, StopAllEndsEveryRunAsAStoppedQvlBatchRunEnds) {
  qvtest::TempFolder folder;
  const qvcom::ComPtr<cntProcessRunner> runner = StartAnEndlessRun(folder.Path());
  ASSERT_TRUE(runner);
  std::string state = qvtext::Utf16ToUtf8(runner->Poll());
  cntProcessRunner::StopAll();
  EXPECT_FALSE(runner->Running());
  EXPECT_FALSE(Writing(folder.Path()));
  std::ifstream kept(folder.Path() / "part.tap", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), kEarlier);
  // Marked when the engine had written some of it; stopped before that, nothing.
  if (fs::exists(folder.Path() / "part.err")) {
    std::ifstream marked(folder.Path() / "part.err");
    const std::string text((std::istreambuf_iterator<char>(marked)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("[ This file has been processed with errors!!! ]", 0), 0u) << text.substr(0, 200);
  }
  state += qvtext::Utf16ToUtf8(runner->Poll());
  EXPECT_NE(state.find("\"stopped\":1"), std::string::npos) << state;
  EXPECT_NE(state.find("The earlier part.tap is unchanged."), std::string::npos) << state;
}

// A run whose server does not end within the grace after the stop (here
// held still, as a process stuck in the system would be) has its process
// killed: the unfinished NC file it had open, which it cannot remove now, is
// removed for it and named, and the earlier NC file stays.
TEST(ProcessRunner, AKilledRunsUnfinishedFileIsRemovedAndNamed) {
  qvtest::TempFolder folder;
  const qvcom::ComPtr<cntProcessRunner> runner = StartAnEndlessRun(folder.Path());
  ASSERT_TRUE(runner);
  const pid_t server = ChildNamed("qvlBatch");
  ASSERT_GT(server, 0);
  ::kill(server, SIGSTOP);
  runner->Stop();
  std::string state;  // what the polls told, the finished run among it
  ASSERT_TRUE(WaitUntil(
      [&] {
        state += qvtext::Utf16ToUtf8(runner->Poll());
        return !runner->Running();
      },
      20000));
  state += qvtext::Utf16ToUtf8(runner->Poll());
  EXPECT_FALSE(Writing(folder.Path()));
  std::ifstream kept(folder.Path() / "part.tap", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), kEarlier);
  EXPECT_NE(state.find("its process was killed"), std::string::npos) << state;
  EXPECT_NE(state.find("Its unfinished file " + (folder.Path() / "part.tap.").string()), std::string::npos) << state;
  EXPECT_NE(state.find(".incomplete was removed."), std::string::npos) << state;
  EXPECT_NE(state.find("The earlier part.tap is unchanged."), std::string::npos) << state;
}

// The server child inherits its standard streams and nothing else: a file
// the window (or a library of it) opened without close-on-exec stays the
// window's.
TEST(ProcessRunner, TheServerInheritsNoDescriptorOfTheWindow) {
  qvtest::TempFolder folder;
  const fs::path leaked = folder.Path() / "window-only";
  const int fd = ::open(leaked.c_str(), O_RDWR | O_CREAT, 0600);  // no close-on-exec
  ASSERT_GE(fd, 0);
  const qvcom::ComPtr<cntProcessRunner> runner = StartAnEndlessRun(folder.Path());
  ASSERT_TRUE(runner);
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

namespace {

// A run of 2,000,000 moves shows how much of its input it has read, and
// the banner moves; while it goes its CLDATA file cannot be unloaded.
TEST_F(StandinRunsTest, ALongRunsBannerShowsHowMuchOfTheInputIsReadAndItsFileStaysLoaded) {
  DialogAnswerer answerer;
  const std::string big = File("big2m.cut");
  {
    std::FILE* out = std::fopen(big.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // Under the sanitizers a quarter of the moves runs longer than all of
    // them do otherwise: the banner still has a long run to show.
#if defined(__SANITIZE_ADDRESS__)
    MixedToolpath(out, nullptr).Write(500000);
#else
    MixedToolpath(out, nullptr).Write(2000000);
#endif
    std::fclose(out);
  }
  ASSERT_EQ(Call(u"load_file", {Text(File("mill3axis.qvopt"))}), "option");
  ASSERT_EQ(Call(u"load_file", {Text(big)}), "cldata");
  ASSERT_EQ(Menu(u"Tools\nProcess"), qvcom::S_OK);
  ASSERT_EQ(Call(u"run_going"), "1");

  // The banner sampled while the run goes: percentages of the input read,
  // rising. Once they have risen the run is stopped: the rest would show
  // nothing new, and under the sanitizers it takes minutes.
  std::vector<int> percents;
  std::vector<std::string> texts;
  bool stopped = false, greyedAll = true;
  while (Call(u"run_going") == "1") {
    const std::string banner = Call(u"run_banner");
    if (banner.empty()) {
      Settle();
      continue;
    }
    if (texts.empty() || texts.back() != banner) texts.push_back(banner);
    const std::string prefix = "Processing big2m.cut: ";
    const std::size_t at = banner.find(" % of the input read");
    if (banner.starts_with(prefix) && at != std::string::npos) {
      const int percent = std::stoi(banner.substr(prefix.size(), at - prefix.size()));
      if (percents.empty() || percents.back() != percent) percents.push_back(percent);
    }
    greyedAll = greyedAll && Greyed(ActionCode('C', 'U'));
    // Unload is refused while the run reads the file.
    Menu(u"File\nUnload CLDATA");
    if (!stopped && percents.size() >= 3) {
      Shot("progress-2m-moves");
      ASSERT_TRUE(FocusWindow(shell_->MainWindow()));
      PressKey(GDK_KEY_Escape);
      stopped = true;
    }
    WaitUntil([] { return false; }, 200);
  }
  EXPECT_GE(percents.size(), 3u) << ::testing::PrintToString(texts);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << ::testing::PrintToString(texts);
  EXPECT_TRUE(greyedAll);
  EXPECT_NE(Call(u"session_text").find(big), std::string::npos) << Call(u"session_text");
  EXPECT_FALSE(Greyed(ActionCode('C', 'U')));
  fs::remove(big);
  fs::remove(File("big2m.tap"));
  fs::remove(File("big2m.err"));
}

// A run that fails says so in a box, over the page as it is once the run
// has ended: the banner of the run is gone from the screen when the box
// comes up. The window paints slowly, as on a loaded machine: the box
// waits for the paint, not for a while.
TEST_F(StandinRunsTest, TheFailedRunsBoxComesOverThePageWithoutTheRunsBanner) {
  struct Watch {
    GtkWidget* view;
    int bannerPaints = 0;            // frames that showed the banner
    std::optional<int> bannerAtBox;  // its pixels when the box came up
    // Pixels of the banner's colour along its top edge, by the page's
    // right edge (the banner stands there, its Stop button rightmost).
    int BannerPixels() const {
      const Rgb banner{0xff, 0xf4, 0xc0};
      const int width = gtk_widget_get_allocated_width(view);
      int n = 0;
      for (int x = width - 400; x < width - 10; x += 4) n += ReadPixel(view, x, 8) == std::optional<Rgb>(banner);
      return n;
    }
  } watch{GTK_WIDGET(shell_->Bridge()->View()), 0, std::nullopt};
  GdkFrameClock* clock = gtk_widget_get_frame_clock(shell_->MainWindow());
  ASSERT_NE(clock, nullptr);
  const gulong slowPaint = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                                              auto* w = static_cast<Watch*>(data);
                                              w->bannerPaints += w->BannerPixels() > 0;
                                              g_usleep(100000);
                                            }),
                                            &watch);
  // The moment the box is mapped, before anything else is painted.
  const guint mapped = g_signal_lookup("map", GTK_TYPE_WIDGET);
  const gulong boxHook = g_signal_add_emission_hook(
      mapped, 0,
      +[](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
        auto* w = static_cast<Watch*>(data);
        if (GTK_IS_MESSAGE_DIALOG(g_value_get_object(&values[0])) && !w->bannerAtBox)
          w->bannerAtBox = w->BannerPixels();
        return TRUE;
      },
      &watch, nullptr);
  struct Unhook {
    GdkFrameClock* clock;
    gulong paint, box;
    guint mapped;
    ~Unhook() {
      g_signal_handler_disconnect(clock, paint);
      g_signal_remove_emission_hook(mapped, box);
    }
  } unhook{clock, slowPaint, boxHook, mapped};
  DialogAnswerer answerer;
  answerer.shotName = "failed-run-box";
  // A run that fails after a while: long enough for its banner to show.
  std::ofstream(File("broken.qvopt"), std::ios::binary) << EndlessOptionFile(
      " var until = Date.now() + 1500; while (Date.now() &lt; until) {} throw new Error('broken'); ");
  ASSERT_EQ(Call(u"load_file", {Text(File("broken.qvopt"))}), "option");
  ASSERT_EQ(Call(u"load_file", {Text(File("part.cut"))}), "cldata");
  ASSERT_EQ(Menu(u"Tools\nProcess"), qvcom::S_OK);
  ASSERT_TRUE(WaitUntil([&] { return !answerer.seen.empty(); }, 20000));
  ASSERT_TRUE(Idle());
  EXPECT_GT(watch.bannerPaints, 0) << "the run's banner was never on screen";
  ASSERT_TRUE(watch.bannerAtBox.has_value());
  EXPECT_EQ(*watch.bannerAtBox, 0) << ::testing::PrintToString(answerer.seen);
  EXPECT_TRUE(answerer.SawStart("Quorvel: ")) << ::testing::PrintToString(answerer.seen);
  // The command's code reads as the console writes it, not as its mark.
  for (const std::string& box : answerer.seen) {
    EXPECT_NE(box.find("Commands: BR"), std::string::npos) << box;
    EXPECT_EQ(box.find("%br("), std::string::npos) << box;
  }
  const std::string logged = Call(u"log_text");
  EXPECT_NE(logged.find("Commands: BR"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("%br("), std::string::npos) << logged;
}

// The title names what the page shows after every page change, and the
// start page's log is whole after a return to it.
TEST_F(StandinRunsTest, TheTitleFollowsThePagesAndTheStartPagesLogIsKept) {
  DialogAnswerer answerer;
  const auto title = [&] {
    const char* t = gtk_window_get_title(GTK_WINDOW(shell_->MainWindow()));
    return std::string(t ? t : "");
  };
  const auto titled = [&](const std::string& expected) { return WaitUntil([&] { return title() == expected; }); };
  ASSERT_EQ(Call(u"load_file", {Text(File("mill3axis.qvopt"))}), "option");
  ASSERT_EQ(Call(u"load_file", {Text(File("part.cut"))}), "cldata");
  ASSERT_EQ(Menu(u"Tools\nProcess"), qvcom::S_OK);
  ASSERT_TRUE(Idle());
  ASSERT_TRUE(fs::exists(File("part.tap")));
  const std::string logged = Call(u"log_text");
  ASSERT_NE(logged.find("Loaded " + File("part.cut")), std::string::npos) << logged;

  const std::string option = "Quorvel - mill3axis.qvopt";
  EXPECT_TRUE(titled(option)) << title();
  ASSERT_EQ(Menu(u"View\nOutput File"), qvcom::S_OK);
  ASSERT_TRUE(Reached("nc.htm"));
  EXPECT_TRUE(titled("Quorvel - part.tap")) << title();
  Shot("title-nc-page");
  ASSERT_EQ(Menu(u"View\nBack"), qvcom::S_OK);
  ASSERT_TRUE(Reached("index.htm"));
  EXPECT_TRUE(titled(option)) << title();
  Shot("title-after-back");
  EXPECT_EQ(Call(u"log_text").rfind(logged, 0), 0u) << Call(u"log_text");
  ASSERT_EQ(Menu(u"View\nScript"), qvcom::S_OK);
  ASSERT_TRUE(Reached("script.htm"));
  EXPECT_TRUE(titled(option)) << title();
  ASSERT_EQ(Menu(u"View\nBack"), qvcom::S_OK);
  ASSERT_TRUE(Reached("index.htm"));
  EXPECT_TRUE(titled(option)) << title();
  EXPECT_EQ(Call(u"log_text").rfind(logged, 0), 0u) << Call(u"log_text");
  Shot("start-page-log-after-return");
}

}  // namespace

namespace {

// While a run goes on, the option file it runs with stays the session's:
// File > Open > Option File and File > New > Session are greyed saying
// why, and a file dropped or named is refused; the title and the side
// panel keep naming the run's machine. The log names the option file each
// run was made with.
TEST_F(StandinRunsTest, AnotherOptionFileWaitsForTheRunAndTheLogNamesTheRunsOptionFile) {
  DialogAnswerer answerer;
  const std::string going = "A run is going: stop it first (Escape).";
  std::ofstream(File("endless.qvopt"), std::ios::binary) << EndlessOptionFile(" while (true) {} ");
  ASSERT_EQ(Call(u"load_file", {Text(File("endless.qvopt"))}), "option");
  ASSERT_EQ(Call(u"load_file", {Text(File("part.cut"))}), "cldata");
  ASSERT_EQ(Menu(u"Tools\nProcess"), qvcom::S_OK);
  ASSERT_EQ(Call(u"run_going"), "1");

  for (const cntActionCode code : {ActionCode('O', 'L'), ActionCode('S', 'N')}) {
    EXPECT_TRUE(WaitUntil([&] { return Greyed(code); })) << code;
    const cntMenuItem* item = FindItem(shell_->Menu().Items(), code);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(qvtext::Utf16ToUtf8(item->whyGrayed), going);
  }
  EXPECT_NE(Menu(u"File\nOpen\nOption File..."), qvcom::S_OK);
  ASSERT_TRUE(FocusWindow(shell_->MainWindow()));
  PressKey(GDK_KEY_o, GDK_CONTROL_MASK);
  EXPECT_EQ(Call(u"load_file", {Text(File("mill3axis.qvopt"))}), "");
  EXPECT_TRUE(WaitUntil([&] { return answerer.Saw("Quorvel: " + going); })) << ::testing::PrintToString(answerer.seen);
  EXPECT_FALSE(answerer.Saw("Select option file")) << ::testing::PrintToString(answerer.seen);
  EXPECT_NE(Call(u"session_text").find("\"option\":\"" + File("endless.qvopt") + "\""), std::string::npos);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(shell_->MainWindow())), "Quorvel - endless.qvopt");
  EXPECT_EQ(Call(u"run_going"), "1");
  Shot("open-option-file-during-a-run");

  ASSERT_TRUE(FocusWindow(shell_->MainWindow()));
  PressKey(GDK_KEY_Escape);
  ASSERT_TRUE(Idle());
  EXPECT_NE(Call(u"log_text").find("Processing part.cut with option file " + File("endless.qvopt") + " stopped: "),
            std::string::npos)
      << Call(u"log_text");
  EXPECT_TRUE(WaitUntil([&] { return !Greyed(ActionCode('O', 'L')) && !Greyed(ActionCode('S', 'N')); }));
  ASSERT_EQ(Call(u"load_file", {Text(File("mill3axis.qvopt"))}), "option");
  ASSERT_EQ(Menu(u"Tools\nProcess"), qvcom::S_OK);
  ASSERT_TRUE(Idle());
  EXPECT_NE(Call(u"log_text")
                .find("Processed part.cut with option file " + File("mill3axis.qvopt") + " into " + File("part.tap")),
            std::string::npos)
      << Call(u"log_text");
}

// A server child killed from outside (kill -9) in the middle of a run
// cannot remove the unfinished NC file it was writing: the window removes
// it and names it, and its box says so in sentences of their own, the
// earlier NC file kept; each line names its CLDATA file, and the file
// whose turn had not come is said not processed.
TEST_F(StandinRunsTest, AChildKilledFromOutsideLeavesNoUnfinishedFileAndItsBoxSaysWhatWasLeft) {
  DialogAnswerer answerer;
  answerer.shotName = "child-killed";
  std::ofstream(File("endless.qvopt"), std::ios::binary) << EndlessOptionFile(" while (true) {} ");
  std::ofstream(File("part.tap"), std::ios::binary) << kEarlier;
  std::ofstream(File("second.tap"), std::ios::binary) << kEarlier;
  Copy("part.cut", "second.cut");
  ASSERT_EQ(Call(u"load_file", {Text(File("endless.qvopt"))}), "option");
  ASSERT_EQ(Call(u"load_file", {Text(File("part.cut"))}), "cldata");
  ASSERT_EQ(Call(u"load_file", {Text(File("second.cut"))}), "cldata");
  ASSERT_EQ(Menu(u"Tools\nProcess"), qvcom::S_OK);
  ASSERT_TRUE(WaitUntil([&] { return Writing(File("")); }, 20000));
  // The page has looked at the run since (it asks every 50 ms).
  WaitUntil([] { return false; }, 300);
  const pid_t server = ChildNamed("qvlBatch");
  ASSERT_GT(server, 0);
  ::kill(server, SIGKILL);
  ASSERT_TRUE(Idle());
  EXPECT_FALSE(Writing(File("")));
  EXPECT_EQ(Read(File("part.tap")), kEarlier);
  EXPECT_EQ(Read(File("second.tap")), kEarlier);
  const std::string prefix =
      "Quorvel: part.cut: The batch program ended before the run did. Its unfinished file " + File("part.tap") + ".";
  const std::string end =
      ".incomplete was removed. The earlier part.tap is unchanged.\n"
      "second.cut: Not processed: the batch program had ended before its turn.";
  const auto told = [&] {
    for (const std::string& box : answerer.seen)
      if (box.starts_with(prefix) && box.ends_with(end)) return true;
    return false;
  };
  EXPECT_TRUE(WaitUntil(told, 10000)) << ::testing::PrintToString(answerer.seen);
}

// A greyed link's tooltip, shown while the pointer rests on it during a
// run, goes when the run ends.
TEST_F(StandinRunsTest, ARunsTooltipOnAGreyedLinkGoesWhenTheRunEnds) {
  DialogAnswerer answerer;
  const std::string going = "A run is going: stop it first (Escape).";
  // A tooltip of the program's on screen with `text`.
  const auto tooltipShown = [](const std::string& text) {
    bool shown = false;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w && !shown; w = w->next) {
      GtkWidget* window = GTK_WIDGET(w->data);
      if (!gtk_widget_get_mapped(window) ||
          gtk_window_get_type_hint(GTK_WINDOW(window)) != GDK_WINDOW_TYPE_HINT_TOOLTIP)
        continue;
      GtkWidget* label = FindDescendant(window, GTK_TYPE_LABEL);
      shown = label && gtk_label_get_text(GTK_LABEL(label)) == text;
    }
    g_list_free(windows);
    return shown;
  };
  // Long enough to rest the pointer on the link while it runs.
  std::ofstream(File("slow.qvopt"), std::ios::binary)
      << EndlessOptionFile(" var until = Date.now() + 4000; while (Date.now() &lt; until) {} ");
  ASSERT_EQ(Call(u"load_file", {Text(File("slow.qvopt"))}), "option");
  ASSERT_EQ(Call(u"load_file", {Text(File("part.cut"))}), "cldata");
  ASSERT_TRUE(FocusWindow(shell_->MainWindow()));
  ASSERT_EQ(Menu(u"Tools\nProcess"), qvcom::S_OK);
  ASSERT_TRUE(WaitUntil([&] { return Call(u"link_title", {Text("script")}) == going; }));
  std::istringstream place(Call(u"element_place", {Text("script")}));
  int left = 0, top = 0, width = 0, height = 0;
  ASSERT_TRUE(place >> left >> top >> width >> height);
  int x = 0, y = 0;
  GtkWidget* view = GTK_WIDGET(shell_->Bridge()->View());
  gdk_window_get_origin(gtk_widget_get_window(view), &x, &y);
  GtkAllocation area;
  gtk_widget_get_allocation(view, &area);
  if (!gtk_widget_get_has_window(view)) x += area.x, y += area.y;
  MovePointerTo(x + left + width / 2, y + top + height / 2);
  ASSERT_TRUE(WaitUntil([&] { return tooltipShown(going); }, 5000));
  ASSERT_EQ(Call(u"run_going"), "1");
  Shot("run-tooltip-during");
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(WaitUntil([&] { return !tooltipShown(going); }, 3000));
  Shot("run-tooltip-after");
  EXPECT_TRUE(answerer.seen.empty()) << ::testing::PrintToString(answerer.seen);
}

}  // namespace
