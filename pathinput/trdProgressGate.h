#pragma once
// When a record's sequence number brings a progress report. A report is due
// when the percentage (sequence + pass offset) * 100 / overall lies above the
// next step and below 100. For a positive overall that percentage never falls
// as the sequence number grows, so the due numbers form one range, found once
// per step with the very same arithmetic; each record then costs two
// comparisons instead of a division.
#include <cstdint>
#include <limits>

class trdProgressGate {
 public:
  // The percentage of a record, as the report computes it.
  static double Percent(std::int32_t sequence, std::int32_t totalRecords, bool twoPass, std::int32_t pass) {
    const double total = totalRecords;
    const double passes = twoPass ? 1.0 : 0.0;
    const double position = sequence + passes * pass * total;
    const double overall = (passes + 1.0) * total;
    return position * 100.0 / overall;
  }
  static bool Due(double percent, std::int32_t step) { return step < percent && percent < 100.0; }

  // Whether the record brings a report: Due(Percent(...), step), always.
  bool IsDue(std::int32_t sequence, std::int32_t totalRecords, bool twoPass, std::int32_t pass, std::int32_t step) {
    if (totalRecords != total_ || twoPass != twoPass_ || pass != pass_ || step != step_)
      Settle(totalRecords, twoPass, pass, step);
    if (!ranged_) return Due(Percent(sequence, totalRecords, twoPass, pass), step);
    return sequence >= first_ && sequence < beyond_;
  }

 private:
  void Settle(std::int32_t totalRecords, bool twoPass, std::int32_t pass, std::int32_t step) {
    total_ = totalRecords;
    twoPass_ = twoPass;
    pass_ = pass;
    step_ = step;
    // A file that counts no records, or below zero, is left to the formula.
    const double passes = twoPass ? 1.0 : 0.0;
    ranged_ = (passes + 1.0) * static_cast<double>(totalRecords) > 0.0;
    if (!ranged_) return;
    // The first number above the step, and the first at 100 or beyond.
    first_ = FirstWhere([&](std::int32_t s) { return Percent(s, totalRecords, twoPass, pass) > step; });
    beyond_ = FirstWhere([&](std::int32_t s) { return !(Percent(s, totalRecords, twoPass, pass) < 100.0); });
  }
  // The smallest sequence number where `holds` (which never turns false
  // again as the number grows) holds; past the largest number if none.
  template <class Holds>
  static std::int64_t FirstWhere(Holds holds) {
    std::int64_t low = std::numeric_limits<std::int32_t>::min();
    std::int64_t high = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;  // holds there, by definition
    while (low < high) {
      const std::int64_t middle = low + (high - low) / 2;
      if (holds(static_cast<std::int32_t>(middle))) high = middle;
      else
        low = middle + 1;
    }
    return low;
  }

  // The inputs the range was found for; a total of -1 with no range at first.
  std::int32_t total_ = -1;
  bool twoPass_ = false;
  std::int32_t pass_ = 0;
  std::int32_t step_ = 0;
  bool ranged_ = false;
  std::int64_t first_ = 0;
  std::int64_t beyond_ = 0;
};
