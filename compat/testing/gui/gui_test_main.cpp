// The main of every GUI test program: the environment kept apart from the
// user's, an X server of its own, GTK, and a guard that fails a test which
// hangs instead of letting it block the run.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "compat/testing/gui/test_environment.h"
#include "compat/testing/gui/xvfb_server.h"

namespace {

// Longer than any GUI test needs, also under the sanitizers on a busy machine.
constexpr std::chrono::seconds kGuardTime{120};

class Guard : public ::testing::EmptyTestEventListener {
 public:
  Guard() : thread_([this] { Watch(); }) {}
  ~Guard() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void OnTestStart(const ::testing::TestInfo& info) override {
    std::lock_guard lock(mutex_);
    name_ = std::string(info.test_suite_name()) + "." + info.name();
    deadline_ = std::chrono::steady_clock::now() + kGuardTime;
    armed_ = true;
    wake_.notify_all();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::lock_guard lock(mutex_);
    armed_ = false;
  }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      if (!armed_) {
        wake_.wait(lock);
        continue;
      }
      if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ && !stop_ &&
          std::chrono::steady_clock::now() >= deadline_) {
        std::fprintf(stderr, "\n[  FAILED  ] %s hung: stopped after %lld s\n", name_.c_str(),
                     static_cast<long long>(kGuardTime.count()));
        std::fflush(stderr);
        ::_exit(1);  // the X server goes with the program
      }
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string name_;
  std::chrono::steady_clock::time_point deadline_;
  bool armed_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qvtest::IsolatedEnvironment environment;
  qvtest::XvfbServer xvfb;
  std::string error;
  if (!xvfb.Start(environment.Root() / "xvfb.log", &error)) {
    std::fprintf(stderr, "GUI tests need Xvfb: %s\n", error.c_str());
    return 1;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "GUI tests: GTK cannot open display %s\n", xvfb.Display().c_str());
    return 1;
  }
  ::testing::UnitTest::GetInstance()->listeners().Append(new Guard);
  const int result = RUN_ALL_TESTS();
  xvfb.Stop();
  return result;
}
