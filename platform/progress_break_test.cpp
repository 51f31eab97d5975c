/*
 * Checks the percentage arithmetic of apProgressBreak and the process-wide break requests.
 * Recorder stands in for a real report and exposes the step counts, so a test can force a stage,
 * set the steps done and read the percentage sent. The break test is one ordered sequence on
 * global state: each step relies on the level, handler and checker left by those before it, and
 * the end clears them again.
 */
#include "platform/ap_progress_break.h"

#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sysport.h"

namespace {

// Records what report receives; steps done are set from the outside.
class Recorder : public apProgressBreak {
 public:
  int report(int percentage, const char* text) override {
    reports.push_back(percentage);
    texts.push_back(text ? text : "<null>");
    // A value found nowhere else, so the test can tell that send_0_per hands back the result of
    // report.
    return 7;
  }
  int Total() { return send_total(); }
  void SetDone(int steps) { steps_done_ = steps; }
  int For100() const { return steps_for_100_percent_; }
  int Done() const { return steps_done_; }
  std::vector<int> reports;
  std::vector<std::string> texts;
};

TEST(ProgressBreak, ForcedStages) {
  Recorder r;
  EXPECT_EQ(r.send_0_per("start"), 7);
  EXPECT_EQ(r.reports, std::vector<int>{0});
  EXPECT_EQ(r.texts, std::vector<std::string>{"start"});
  r.force_percentage(30);
  r.force_range(10);
  // 100 * 10 / 30 = 33.3, cut to 33.
  EXPECT_EQ(r.For100(), 33);
  EXPECT_EQ(r.Done(), 0);
  r.SetDone(5);
  r.Total();
  // 5 of 33 steps are 15.15 per cent, cut to 15.
  EXPECT_EQ(r.reports.back(), 15);
  EXPECT_EQ(r.texts.back(), "<null>");

  r.force_percentage(50);  // forced total 80
  r.force_range(20);
  EXPECT_EQ(r.For100(), 40);
  EXPECT_EQ(r.Done(), 12);
  r.Total();
  EXPECT_EQ(r.reports.back(), 30);
  // Step 32 of 40 reaches the stage's end at 80; the steps beyond it would give up to 150 and must
  // be held there.
  for (int done = 12; done <= 60; ++done) {
    r.SetDone(done);
    r.Total();
    EXPECT_GE(r.reports.back(), 30);
    EXPECT_LE(r.reports.back(), 80);
  }
  EXPECT_EQ(r.unforce_percentage(), 50);
  r.force_range(10);  // after unforce: the share is -1
  EXPECT_EQ(r.For100(), 0);
  EXPECT_EQ(r.Done(), 0);
  r.Total();  // no steps for 100 per cent: 0
  EXPECT_EQ(r.reports.back(), 0);
}

TEST(ProgressBreak, NeverReports100AndNoOverflow) {
  Recorder r;
  r.force_percentage(100);
  r.force_range(10);
  r.SetDone(10);
  r.Total();
  EXPECT_EQ(r.reports.back(), 99);
  // The division by so small a share overflows to infinity, which must come out as INT_MAX.
  r.force_percentage(1e-300);
  r.force_range(INT_MAX);
  EXPECT_EQ(r.For100(), INT_MAX);
  r.force_percentage(0);
  r.force_range(5);
  EXPECT_EQ(r.For100(), 0);
  r.force_percentage(-3);
  r.force_range(5);
  EXPECT_EQ(r.Done(), 0);
}

// Global because lambdas without captures, which is what converts to a C function pointer, cannot
// reach a test's locals.
std::vector<int> g_handled;
int g_querying_seen = -1;

TEST(BreakRequests, LevelsHandlerAndChecker) {
  g_handled.clear();
  ApBreakHandler([](int level) { g_handled.push_back(level); });
  int level = 0;
  apbrks(&level);
  int raise = -1;
  apbrks(&raise);
  apbrks_(&raise);
  // Setting level 0 does not call the handler; the two raises after it give 1 and 2.
  EXPECT_EQ(g_handled, (std::vector<int>{1, 2}));
  apbrkn(&level);
  EXPECT_EQ(level, 2);
  int zero = 0;
  apbrks(&zero);
  EXPECT_EQ(g_handled.size(), 2u);
  apbrkn_(&level);
  EXPECT_EQ(level, 0);

  static int data = 5;
  ApBreakChecker(
      [](void* d) {
        g_querying_seen = ap_querying_break();
        int three = *static_cast<int*>(d) - 2;
        apbrks(&three);
      },
      &data);
  // The checker sets 5 - 2 = 3 during the query, and the level is read after it returns.
  EXPECT_EQ(ap_break_query(), 3);
  EXPECT_EQ(g_querying_seen, 1);
  EXPECT_EQ(ap_querying_break(), 0);
  g_querying_seen = -1;
  apbrkq(&level);
  EXPECT_EQ(level, 3);
  EXPECT_EQ(g_querying_seen, 0);
  apbrkc();
  g_querying_seen = -1;
  apbrks(&zero);
  apbrkq_(&level);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(g_querying_seen, -1);  // removed: not called
  ApBreakHandler(nullptr);
  apbrks(&raise);
  EXPECT_EQ(g_handled.back(), 3);  // the checker's raise; none since
  apbrks(&zero);
  apbrkc_();
}

}  // namespace
