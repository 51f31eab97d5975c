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

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#include <sanitizer/lsan_interface.h>

#include <cstring>

// The sanitizer's allocator queries (its header is not installed here).
extern "C" int __sanitizer_get_ownership(const volatile void* p);
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GLib drops its first block of quarks on purpose when the quark table grows
// past it (GTK's file chooser makes it grow): readers may still hold it. The
// block is made while GLib initialises, so its allocation shows no caller to
// suppress it by without hiding every leak made through GLib's allocator.
// It is marked as held here instead: the 16 KiB heap block that GLib's own
// data points to at start.
void KeepGlibQuarkBlock() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) -> int {
        if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libglib-2.0.so")) return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_W)) continue;
          auto* const* words = reinterpret_cast<void* const*>(info->dlpi_addr + segment.p_vaddr);
          for (std::size_t k = 0; k < segment.p_memsz / sizeof(void*); ++k) {
            const void* p = words[k];
            if (p && __sanitizer_get_ownership(p) && __sanitizer_get_allocated_size(p) == 16384)
              __lsan_ignore_object(p);
          }
        }
        return 1;
      },
      nullptr);
}
#endif

#if defined(__SANITIZE_ADDRESS__)
// Mesa's GL libraries, which WebKit and GTK load in the test's own process,
// are unloaded again when their last context goes; what they still hold
// then shows as leaked from an unknown module, past the suppressions that
// name them. Loaded here first and kept, they stay for the process.
void KeepMesaLoaded() {
  for (const char* name : {"libGLX_mesa.so.0", "libEGL_mesa.so.0"}) {
    void* library = ::dlopen(name, RTLD_NOW | RTLD_NODELETE);
    if (!library) continue;
    link_map* map = nullptr;
    if (::dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) {
      std::string driver = map->l_name;
      driver = driver.substr(0, driver.rfind('/') + 1) + "dri/swrast_dri.so";
      ::dlopen(driver.c_str(), RTLD_NOW | RTLD_NODELETE);
    }
  }
}
#endif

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
#if defined(__SANITIZE_ADDRESS__)
  KeepGlibQuarkBlock();
  KeepMesaLoaded();
#endif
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
