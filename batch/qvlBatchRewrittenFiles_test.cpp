// The files qvlBatch reads (the option file, the delta-workplane file, the
// input), saved again by an editor while it reads them: the run ends with
// "... changed while it was read", or, read between two saves, runs as with
// the file at rest; it never ends by a signal (a file read through a
// mapping that was cut short under it) nor with an error about half a file
// or none of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "batch/testing/qvlChildProcess.h"
#include "compat/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kExamples = fs::path(QV_SOURCE_DIR) / "examples";

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Cuts `file` to nothing and writes `content` again, over and over, as an
// editor saving it does, while it lives. With a `pause`, it holds still
// that long empty and again half written, as a slow writer does: a reader
// may then take either state for the whole file.
class Editor {
 public:
  Editor(fs::path file, std::string content, std::chrono::milliseconds pause = {})
      : file_(std::move(file)), content_(std::move(content)) {
    std::ofstream(file_, std::ios::binary) << content_;
    thread_ = std::thread([this, pause] {
      while (!done_) {
        const int fd = ::open(file_.c_str(), O_WRONLY | O_TRUNC);
        if (fd < 0) continue;
        std::this_thread::sleep_for(pause);
        for (std::size_t at = 0; at < content_.size();) {
          const std::size_t half = at == 0 && pause.count() > 0 ? content_.size() / 2 : content_.size();
          const ssize_t n = ::write(fd, content_.data() + at, std::min<std::size_t>(half - at, 1 << 16));
          if (n <= 0) break;
          at += static_cast<std::size_t>(n);
          if (at == half && half < content_.size()) std::this_thread::sleep_for(pause);
        }
        ::close(fd);
      }
    });
  }
  ~Editor() {
    done_ = true;
    thread_.join();
  }

 private:
  fs::path file_;
  std::string content_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

constexpr std::size_t kLarge = 16 << 20;

// The example option file with a comment that makes it large (the XML
// parser takes a comment of up to 10 MB).
std::string LargeOptionFile() {
  std::string text = qvtest::ReadWholeFile(kExamples / "mill3axis.qvopt");
  const std::size_t end = text.rfind("</");
  return text.insert(end, "<!-- " + std::string(kLarge / 2, 'x') + " -->\n");
}

std::string LargeMatFile() {
  std::string text;
  while (text.size() < kLarge) text += "T 0 0 0\r\n";
  return text;
}

std::string LargeXmatFile() {
  return "<?xml version=\"1.0\"?>\n<wp-euler-relative>\n<!-- " + std::string(kLarge / 2, 'x') +
         " -->\n<ex>0</ex><ey>0</ey><ez>0</ez><x>0</x><y>0</y><z>0</z>\n</wp-euler-relative>\n";
}

TEST(BatchRewrittenFilesTest, AFileSavedAgainWhileItIsReadIsToldAsChanged) {
  qvtest::TempFolder folder;
  const fs::path& dir = folder.Path();
  fs::copy_file(kExamples / "part.cut", dir / "part.cut");
  fs::copy_file(kExamples / "mill3axis.qvopt", dir / "m.qvopt");
  const struct {
    const char* file;
    std::string content;
    std::vector<std::string> arguments;
    const char* changed;
    std::chrono::milliseconds pause;
  } cases[] = {
      {"big.qvopt", LargeOptionFile(), {"big.qvopt", "part.cut"}, "The option file ", 0ms},
      {"big.mat", LargeMatFile(), {"m.qvopt", "part.cut", "-w", "big.mat"}, "The delta-workplane file ", 0ms},
      {"big.xmat", LargeXmatFile(), {"m.qvopt", "part.cut", "-w", "big.xmat"}, "The delta-workplane file ", 0ms},
      // Small files, read in an instant: caught now and then empty or half
      // written, each of which a reader could take for the whole file (the
      // first half of this MAT file is a whole one of another shift).
      {"shift.mat",
       "T 10 5 0\r\nT 1 1 0\r\n",
       {"m.qvopt", "part.cut", "-w", "shift.mat"},
       "The delta-workplane file ",
       2ms},
      {"input.cut",
       qvtest::ReadWholeFile(kExamples / "part.cut"),
       {"m.qvopt", "input.cut", "-t", "part.tap"},
       "The input file ",
       2ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string changed = c.changed + (dir / c.file).string() + " changed while it was read\n";
    // A file cut short under the reader may be told so as it happens.
    const std::string shorter = c.changed + (dir / c.file).string() + " became shorter while it was read";
    const auto toldAsChanged = [&](const std::string& console) {
      return Contains(console, changed) || Contains(console, shorter);
    };
    // The NC file of the file at rest: a run that reads it between two saves
    // writes that, never one made of part of the file or none of it.
    std::ofstream(dir / c.file, std::ios::binary) << c.content;
    fs::remove(dir / "part.tap");
    const qvtest::ChildOutcome rest = qvtest::BatchChild(dir, c.arguments).WaitAtMostAMinute();
    ASSERT_EQ(rest.exitCode, 0) << rest.console;
    const std::string atRest = qvtest::ReadWholeFile(dir / "part.tap");
    int toldChanged = 0;
    {
      Editor editor(dir / c.file, c.content, c.pause);
      for (int run = 0; run < 6; ++run) {
        fs::remove(dir / "part.tap");
        const qvtest::ChildOutcome outcome = qvtest::BatchChild(dir, c.arguments).WaitAtMostAMinute();
        if (outcome.exitCode == 0) {
          // Read whole between two saves.
          EXPECT_EQ(qvtest::ReadWholeFile(dir / "part.tap"), atRest) << outcome.console;
          continue;
        }
        EXPECT_EQ(outcome.exitCode, 1) << outcome.console;
        EXPECT_TRUE(toldAsChanged(outcome.console)) << outcome.console;
        for (const char* halfRead : {"parse error", "Cannot read record header", "File is empty", "Assertion"})
          EXPECT_FALSE(Contains(outcome.console, halfRead)) << outcome.console;
        EXPECT_FALSE(fs::exists(dir / "part.tap"));
        toldChanged += toldAsChanged(outcome.console);
      }
    }
    EXPECT_GT(toldChanged, 0);
  }
}

}  // namespace
