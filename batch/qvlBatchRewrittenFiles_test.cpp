// The files qvlBatch reads in full before a run (the option file, the
// delta-workplane file), saved again by an editor while it reads them: the
// run ends with "... changed while it was read", or, read between two
// saves, runs; it never ends by a signal (a file read through a mapping
// that was cut short under it) nor with an error about half a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "batch/testing/qvlChildProcess.h"
#include "compat/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(QV_SOURCE_DIR) / "examples";

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Cuts `file` to nothing and writes `content` again, over and over, as an
// editor saving it does, while it lives.
class Editor {
 public:
  Editor(fs::path file, std::string content) : file_(std::move(file)), content_(std::move(content)) {
    std::ofstream(file_, std::ios::binary) << content_;
    thread_ = std::thread([this] {
      while (!done_) {
        const int fd = ::open(file_.c_str(), O_WRONLY | O_TRUNC);
        if (fd < 0) continue;
        for (std::size_t at = 0; at < content_.size();) {
          const ssize_t n = ::write(fd, content_.data() + at, std::min<std::size_t>(content_.size() - at, 1 << 16));
          if (n <= 0) break;
          at += static_cast<std::size_t>(n);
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

// The example option file with a comment that makes it large.
std::string LargeOptionFile() {
  std::string text = qvtest::ReadWholeFile(kExamples / "mill3axis.qvopt");
  const std::size_t end = text.rfind("</");
  return text.insert(end, "<!-- " + std::string(kLarge, 'x') + " -->\n");
}

std::string LargeMatFile() {
  std::string text;
  while (text.size() < kLarge) text += "T 0 0 0\r\n";
  return text;
}

std::string LargeXmatFile() {
  return "<?xml version=\"1.0\"?>\n<wp-euler-relative>\n<!-- " + std::string(kLarge, 'x') +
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
  } cases[] = {
      {"big.qvopt", LargeOptionFile(), {"big.qvopt", "part.cut"}, "The option file "},
      {"big.mat", LargeMatFile(), {"m.qvopt", "part.cut", "-w", "big.mat"}, "The delta-workplane file "},
      {"big.xmat", LargeXmatFile(), {"m.qvopt", "part.cut", "-w", "big.xmat"}, "The delta-workplane file "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string changed = c.changed + (dir / c.file).string() + " changed while it was read\n";
    int toldChanged = 0;
    {
      Editor editor(dir / c.file, c.content);
      for (int run = 0; run < 6; ++run) {
        fs::remove(dir / "part.tap");
        const qvtest::ChildOutcome outcome = qvtest::BatchChild(dir, c.arguments).WaitAtMostAMinute();
        if (outcome.exitCode == 0) {
          // Read whole between two saves.
          EXPECT_TRUE(Contains(qvtest::ReadWholeFile(dir / "part.tap"), "M30")) << outcome.console;
          continue;
        }
        EXPECT_EQ(outcome.exitCode, 1) << outcome.console;
        EXPECT_TRUE(Contains(outcome.console, changed)) << outcome.console;
        EXPECT_FALSE(Contains(outcome.console, "parse error")) << outcome.console;
        EXPECT_FALSE(fs::exists(dir / "part.tap"));
        toldChanged += Contains(outcome.console, changed);
      }
    }
    EXPECT_GT(toldChanged, 0);
  }
}

}  // namespace
