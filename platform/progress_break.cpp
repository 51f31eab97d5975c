// apProgressBreak and the process-wide break level, handler and checker.
#include <math.h>

#include <atomic>
#include <climits>
#include <mutex>

#include "platform/ap_progress_break.h"
#include "platform/sysport.h"

namespace {

// The whole part of a double as an int, held inside int's range (0 for NaN).
int whole(double value) {
  // NaN would fail both comparisons below, and casting it or an out-of-range double to int is
  // undefined, so these cases are settled before the cast.
  if (std::isnan(value)) return 0;
  if (value >= INT_MAX) return INT_MAX;
  if (value <= INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

std::atomic<int> g_level{0};
std::atomic<int> g_querying{0};
std::atomic<ApBreakHandlerFunction> g_handler{nullptr};

// The checker and its data are set and read as one pair.
std::mutex g_checker_lock;
ApBreakCheckerFunction g_checker = nullptr;
void* g_checker_data = nullptr;

// Copies the pair under the lock but calls outside it, so a checker may itself call ApBreakChecker
// or apbrkc without deadlocking on the non-recursive mutex.
void run_checker() {
  ApBreakCheckerFunction checker;
  void* data;
  {
    std::lock_guard<std::mutex> lock(g_checker_lock);
    checker = g_checker;
    data = g_checker_data;
  }
  if (checker) checker(data);
}

}  // namespace

apProgressBreak::apProgressBreak() { init(); }
apProgressBreak::~apProgressBreak() = default;

void apProgressBreak::init() {
  counter_a_ = counter_b_ = steps_for_100_percent_ = steps_done_ = 0;
  stage_marker_ = -1;
  forced_share_ = forced_total_ = 0.0;
}

int apProgressBreak::send_0_per(const char* text) {
  counter_a_ = counter_b_ = steps_for_100_percent_ = steps_done_ = stage_marker_ = 0;
  forced_share_ = forced_total_ = 0.0;
  return report(0, text);
}

// Opens the next stage: the total becomes its upper end and the share its width. After 30 and then
// 50, the stage runs from 30 to 80.
void apProgressBreak::force_percentage(double share) {
  forced_share_ = share;
  forced_total_ += share;
}

double apProgressBreak::unforce_percentage() {
  double share = forced_share_;
  forced_total_ -= forced_share_;
  // A share that is not positive makes a following force_range clear the step counts instead of
  // dividing by it.
  forced_share_ = -1;
  return share;
}

void apProgressBreak::force_range(int steps) {
  // Written as a negation so that NaN also ends here, along with zero and negative shares.
  if (!(forced_share_ > 0)) {
    steps_for_100_percent_ = steps_done_ = 0;
    return;
  }
  // With share 50, total 80 and 20 steps, 100 * 20 / 50 = 40 steps make 100 per cent and 20 * 30 /
  // 50 = 12 count as done before the stage starts.
  steps_for_100_percent_ = whole(100.0 * steps / forced_share_);
  steps_done_ = whole(steps * (forced_total_ - forced_share_) / forced_share_);
}

int apProgressBreak::send_total() {
  counter_b_ = 0;
  int percentage = 0;
  if (steps_for_100_percent_ != 0) {
    percentage = whole(static_cast<double>(steps_done_) / steps_for_100_percent_ * 100.0);
    if (forced_total_ != 0) {
      // Keeps the result inside the current stage: 60 of 40 steps would be 150 and becomes 80 when
      // the total is 80.
      if (percentage > forced_total_) percentage = whole(forced_total_);
      else if (percentage < forced_total_ - forced_share_)
        percentage = whole(forced_total_ - forced_share_);
    }
  }
  if (percentage > 99) percentage = 99;
  return report(percentage, nullptr);
}

extern "C" {

void ApBreakHandler(ApBreakHandlerFunction handler) { g_handler = handler; }

void apbrks(const int* level) {
  if (!level) return;
  int current = g_level.load();
  // A raise at INT_MAX leaves the level there, as adding one would overflow.
  int value = *level != -1 ? *level : current == INT_MAX ? current : current + 1;
  g_level = value;
  // Read once, so the pointer tested is the pointer called even if another thread replaces the
  // handler in between.
  ApBreakHandlerFunction handler = g_handler;
  if (value > 0 && handler) handler(value);
}
void apbrks_(const int* level) { apbrks(level); }

void ApBreakChecker(ApBreakCheckerFunction checker, void* data) {
  std::lock_guard<std::mutex> lock(g_checker_lock);
  g_checker = checker;
  g_checker_data = data;
}

void apbrkc(void) { ApBreakChecker(nullptr, nullptr); }
void apbrkc_(void) { apbrkc(); }

// Raises the querying flag around the checker, which can read it through ap_querying_break. apbrkq
// runs the checker without the flag, and apbrkn reads the level without running it.
int ap_break_query(void) {
  g_querying = 1;
  run_checker();
  g_querying = 0;
  return g_level;
}

int ap_querying_break(void) { return g_querying; }

void apbrkq(int* level) {
  run_checker();
  if (level) *level = g_level;
}
void apbrkq_(int* level) { apbrkq(level); }

void apbrkn(int* level) {
  if (level) *level = g_level;
}
void apbrkn_(int* level) { apbrkn(level); }

}  // extern "C"
