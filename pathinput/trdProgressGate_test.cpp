// The progress gate against the percentage it stands for: over totals of
// every size and sign, both passes and every step, each sequence number near
// the range's ends and at the extremes is due exactly when the formula says.
#include "pathinput/trdProgressGate.h"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Numbers around where the percentage passes each step and 100, and the
// extremes.
std::vector<std::int32_t> Probes(std::int32_t total) {
  std::vector<std::int32_t> probes = {kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax};
  for (std::int64_t percent = -5; percent <= 205; percent += 5) {
    const std::int64_t centre = static_cast<std::int64_t>(total) * percent / 100;
    for (std::int64_t d = -3; d <= 3; ++d) {
      const std::int64_t s = centre + d;
      if (s >= kMin && s <= kMax) probes.push_back(static_cast<std::int32_t>(s));
    }
  }
  return probes;
}

TEST(ProgressGate, IsDueExactlyWhenThePercentageLiesBetweenTheStepAndHundred) {
  const std::int32_t totals[] = {kMin, -100, -1, 0, 1, 2, 3, 7, 20, 99, 100, 101, 333, 1000003, 123456789, kMax};
  int due = 0;
  for (const std::int32_t total : totals) {
    for (const bool twoPass : {false, true}) {
      for (const std::int32_t pass : {0, 1}) {
        trdProgressGate gate;
        for (std::int32_t step = -5; step <= 105; step += 5) {
          for (const std::int32_t s : Probes(total)) {
            const bool expected = trdProgressGate::Due(trdProgressGate::Percent(s, total, twoPass, pass), step);
            ASSERT_EQ(gate.IsDue(s, total, twoPass, pass, step), expected)
                << "total " << total << " twoPass " << twoPass << " pass " << pass << " step " << step << " seq " << s;
            due += expected ? 1 : 0;
          }
        }
      }
    }
  }
  // The table reaches both answers.
  EXPECT_GT(due, 0);
}

// A run's walk: the step rises after each report, and the gate follows it.
TEST(ProgressGate, FollowsTheStepThroughARun) {
  for (const std::int32_t total : {1, 19, 20, 21, 99, 100, 1001}) {
    trdProgressGate gate;
    std::int32_t gatedStep = 0, formulaStep = 0;
    std::vector<std::int32_t> gated, formula;
    for (std::int32_t s = 1; s <= total; ++s) {
      if (gate.IsDue(s, total, false, 0, gatedStep)) {
        gated.push_back(s);
        gatedStep += 5;
      }
      if (trdProgressGate::Due(trdProgressGate::Percent(s, total, false, 0), formulaStep)) {
        formula.push_back(s);
        formulaStep += 5;
      }
    }
    EXPECT_EQ(gated, formula) << total;
  }
}

}  // namespace
