/*
 * Runs the dot loop on worker_, with mutex_ and wake_ letting Wake and Stop cut its pause short.
 */
#include "batch/qvlTicker.h"

#include <chrono>

#include "batch/qvlConsoleTexts.h"

namespace {

constexpr std::chrono::milliseconds kPeriod{500};

}  // namespace

void qvlTicker::Start() {
  if (worker_.Running()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  worker_.Start([this] { Tick(); });
}

void qvlTicker::Wake() {
  std::lock_guard lock(mutex_);
  wake_.notify_all();
}

void qvlTicker::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
  }
  worker_.Wait(-1);
}

void qvlTicker::Tick() {
  std::unique_lock lock(mutex_);
  while (!stopping_ && ticking_) {
    // Console output happens without the mutex, so a slow write doesn't hold up Wake or Stop.
    lock.unlock();
    console_.Write(kProgressDot);
    lock.lock();
    wake_.wait_for(lock, kPeriod, [this] { return stopping_ || !ticking_; });
  }
}
