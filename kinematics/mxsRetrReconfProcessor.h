#pragma once
// The settings of retract and reconfigure: how the machine withdraws, turns
// into another configuration and comes back when a rotary axis reaches the
// end of its travel in the middle of a move.
#include <cstdint>

class mxsRetrReconfProcessor {
 public:
  // Values of `state`.
  static constexpr std::int32_t kIdle = 1;
  static constexpr std::int32_t kPrepared = 2;  // a limit position was found for the current move

  std::int32_t enabled = 0;
  std::int32_t withoutRetract = 0;  // reconfigure in place
  std::int32_t minimisation = 0;    // never the whole-turn shortcut
  double withdrawal = -1.0;         // retract distance along the tool axis
  double plungeCoefficient = 0.1;   // approach height as a fraction of the withdrawal
  double retractRate = 0.0;         // base feed of retract, transfer and approach; ≤ 0: the default feed
  double plungeRate = 0.0;          // base feed of the plunge; ≤ 0: the default feed
  std::int32_t state = kIdle;
  std::int32_t rotationsLimit = 1;  // most whole turns the shortcut may apply

  mxsRetrReconfProcessor() = default;
  mxsRetrReconfProcessor(const mxsRetrReconfProcessor&) = default;
  mxsRetrReconfProcessor& operator=(const mxsRetrReconfProcessor&) = default;
  virtual ~mxsRetrReconfProcessor() = default;

  // Every setting back to its default; idle.
  void ResetSettings();
  // Disabled: only the flag is cleared and the other settings stay.
  // Enabled: every setting as given, minimisation only with a retract. The
  // mode is not kept.
  void Configure(std::int32_t isEnabled, std::int32_t isWithoutRetract, std::int32_t isMinimisation,
                 std::int32_t rotations, double withdrawalDistance, double plungeFraction, double retract,
                 double plunge);
  // A given rate (> 0) fills a rate that is not set (≤ 0); rates set by
  // Configure win.
  void CoDetermineRates(double retract, double plunge);
};
