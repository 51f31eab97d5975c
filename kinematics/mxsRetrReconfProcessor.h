#pragma once
// Retract and reconfigure: when a rotary axis reaches the end of its travel
// in the middle of a move, the machine stops where the axis reaches its
// limit, withdraws the tool along its axis, turns into another configuration
// with the same tool pose (a whole turn of the axis, or another solution of
// the kinematics), comes back, plunges and finishes the move.
//
// This class holds the settings and the working positions; the processor
// runs the procedure (mxsProcessor::RetractAndReconfigure). It reaches the
// machine through the 4-axis engine it is bound to.
#include <array>
#include <cstdint>

#include "engine/foundation/geometry/mtkPosition.h"
#include "engine/foundation/util/utlSafePointer.h"

class mxsProc4axis;
class utlInfoOutput;

class mxsRetrReconfProcessor {
 public:
  // Values of `state`.
  static constexpr std::int32_t kIdle = 1;
  static constexpr std::int32_t kPrepared = 2;  // a limit position was found for the current move

  // Results of ResetAxisLimit.
  static constexpr int kTurnedByWholeTurns = 2;
  static constexpr int kSolveNewConfiguration = 3;

  // The working positions.
  enum Position {
    kStart,     // the start of the calculation
    kLimit,     // where the axis reaches its limit, fully solved
    kRetract,   // the limit position withdrawn along the tool axis
    kTransfer,  // the retract position's tool pose in the new configuration
    kApproach,  // above the point of return, in the new configuration
    kReturn,    // the limit position's tool pose in the new configuration
    kBeyond,    // the engine's solution beyond the limit; its space position becomes the aim
    kAim,       // the aim of the move in the new configuration
    kPositionCount
  };

  utlSafePointer<mxsProc4axis> engine;
  std::int32_t enabled = 0;
  std::int32_t withoutRetract = 0;  // reconfigure in place
  std::int32_t minimisation = 0;    // never the whole-turn shortcut
  double withdrawal = -1.0;         // retract distance along the tool axis
  double plungeCoefficient = 0.1;   // approach height as a fraction of the withdrawal
  double retractRate = 0.0;         // base feed of retract, transfer and approach; ≤ 0: the default feed
  double plungeRate = 0.0;          // base feed of the plunge; ≤ 0: the default feed
  std::int32_t state = kIdle;
  std::array<mtkPosition, kPositionCount> positions;
  std::int32_t limitIndex = -1;                   // the coordinate that left its limits
  utlSafePointer<mtkJointCoord> limitCoordinate;  // its record in the kBeyond position
  std::int32_t above = 0;                         // 1: it passed its maximum, 0: its minimum
  double limitValue = 0.0;                        // radians
  std::int32_t rotationsLimit = 1;                // most whole turns the shortcut may apply
  utlSafePointer<utlInfoOutput> messages;

  explicit mxsRetrReconfProcessor(mxsProc4axis* fourAxisEngine = nullptr);
  virtual ~mxsRetrReconfProcessor() = default;
  mxsRetrReconfProcessor(const mxsRetrReconfProcessor&) = delete;
  mxsRetrReconfProcessor& operator=(const mxsRetrReconfProcessor&) = delete;

  mtkPosition& At(Position position) { return positions[position]; }

  // Idle, every working position reset (with its keep flag set), no limit.
  void ResetPositions();
  // Every setting back to its default, then ResetPositions.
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

  // Finds, for the move from `start` whose solution `out` lies beyond a
  // rotary limit, the limit position's coordinates, tool direction and
  // fraction of the move (kLimit). 1 when found; 0 when not, or when the
  // tool is parallel to the remaining free axis (then prepared all the
  // same, to solve that direction first). One move handles one
  // reconfiguration: a second call in the same move reports 236.
  int Solve(const mtkPosition& start, const mtkPosition& out);
  // The whole-turn shortcut: the transfer position as the retract position
  // with the limit axis turned by whole turns towards the inside of its
  // limits (kTurnedByWholeTurns), or kSolveNewConfiguration.
  int ResetAxisLimit();
  // The space positions of the retract, transfer, approach, return and aim
  // positions.
  void Plan();

  // Files 236 "Rotary axis coordinate limit exceeded. ..." and raises,
  // naming the move (its aim: tool point and vector) and the coordinate
  // that passes its limit, so that the user can find the move and see why.
  [[noreturn]] void FailFor(const mtkSpacePosition& aim, const mtkJointCoord& coordinate, std::int32_t isAbove) const;

 private:
  [[noreturn]] void Fail(int number, const char16_t* format, const char16_t* a1 = nullptr,
                         const char16_t* a2 = nullptr) const;
};
