#pragma once
// The multi-axis processor: receives tool positions one at a time (aims: a
// tool point and a tool-axis vector in model coordinates), finds machine
// coordinates for every joint of the chain starting from where the machine
// stands (the connected position), checks the axis limits, and builds the
// sequence of machine positions from the connected position to the aim:
// linearised within the interpolation tolerances, each with its feed rate.
//
// Errors are reported through `messages` and raise utlReportedError; the
// transformer object catches it at its boundary.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/foundation/geometry/mtkKinematicChain.h"
#include "engine/foundation/geometry/mtkPosition.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "kinematics/matSolveLinear.h"
#include "kinematics/mtkKinematicsReader.h"
#include "kinematics/mxsLinearizationSequence.h"
#include "kinematics/mxsPositionCopy.h"
#include "kinematics/mxsProc4axis.h"
#include "kinematics/mxsProc5axis.h"
#include "kinematics/mxsProcessorResults.h"
#include "kinematics/mxsRecentResults.h"
#include "kinematics/mxsRetrReconfProcessor.h"

class utlInfoOutput;

class mxsProcessor {
 public:
  // Output point codes: which point of a position is output.
  static constexpr std::int32_t kNoOutputPoint = 0;
  static constexpr std::int32_t kOutputToolTip = 1;
  static constexpr std::int32_t kOutputGaugeFace = 2;
  static constexpr std::int32_t kOutputMachineXYZ = 3;  // the pivot

  // Results of CalculatePosition.
  static constexpr int kUnsolved = mxsUnsolved;
  static constexpr int kSolved = mxsSolved;
  static constexpr int kPartlySolved = mxsPartlySolved;  // the move goes on from the position reached
  static constexpr int kSolvedUnlinearized = mxsSolvedUnlinearized;
  static constexpr int kBeyondRotaryLimits = mxsBeyondLimits;

  // A move subdivided into this many steps is refused rather than left to
  // run on.
  static constexpr int kMaxSubdivisionSteps = 250000;

  mtkKinematicChain chain;
  mtkKinematicsReader reader{&chain};  // its configuration holds the set-up and the feed-rate settings
  mxsLinearizationSequence sequence;
  double defaultFeedrate = 0.0;                  // the caller's feed for the current position
  mxsProc4axis fourAxisEngine{&chain, &reader};  // one free rotary axis
  mxsProc5axis fiveAxisEngine{&chain, &reader};  // two free rotary axes
  utlSafePointer<utlInfoOutput> messages;
  std::int32_t linearizationNeeded = 0;
  std::int32_t rapid = 1;
  std::int32_t outputPointCode = kOutputMachineXYZ;
  mxsRetrReconfProcessor retractReconfigure{&fourAxisEngine};
  mtkPosition backup;  // the connected position saved by BackupState
  std::int32_t maxSubdivisionSteps = kMaxSubdivisionSteps;
  // Off, every move finds what it needs of the machine afresh instead of
  // taking what the first move after a change of machine found, works out
  // the tool tip where it starts and the tool direction again and asks
  // every slide to move: for tests that hold the two against each other.
  bool reuseMachinePlan = true;

  explicit mxsProcessor(utlInfoOutput* output);
  virtual ~mxsProcessor() = default;
  mxsProcessor(const mxsProcessor&) = delete;
  mxsProcessor& operator=(const mxsProcessor&) = delete;

  // Empties the machine and resets every setting and the sequence.
  void Clear();

  // Reads a definition (mtkKinematicsReader modes) into the chain, updates
  // it and makes its initial position the first connected move. `info`
  // receives the chain report, or "Model failed." when the definition
  // cannot be used; then the error is raised. The installation root holds
  // the schema and the templates.
  void LoadKinematics(const utlBstring& source, int mode, const std::optional<std::string>& installationRoot,
                      utlBstring* info);

  void SetOutputPointCode(std::int32_t code);
  void SetRapid(std::int32_t flag) { rapid = flag; }

  // Processes the move to `aim` (its tool vector is normalised in place):
  // 1 when the move was processed and its positions are ready to be handed
  // out, 0 when not (the sequence stays as it was).
  int SetAimPosition(mtkSpacePosition& aim);
  // Starts again from the chain's initial position, then SetAimPosition.
  int ResetAndAim(mtkSpacePosition& aim);
  void ResetToInitial();
  // After a change of tool length: the machine stays where it stands, and
  // its connected position takes the new tool's tip and direction there. A
  // connected position never computed starts from the initial position.
  void KeepMachineForNewTool();
  mtkPosition& LastConnected() { return mxsLinearizationSequence::Last(sequence.Current()); }
  void BackupState() { mxsCopyPosition(LastConnected(), backup); }
  void RestoreState() { sequence.SetConnected(backup); }

  // The next position of the current move, or null when all are handed out.
  // The one handed out before it is dropped; the last stays connected.
  const mtkPosition* NextLinearizedPosition();

  // After a change of tool length or output point code: the connected
  // position is computed again at its coordinates and handed out once more
  // when it had been computed.
  void RecomputeConnected();
  // After a change of the chain's attach code: the attach point from the
  // initial position as it stands (the current tool length), then
  // RecomputeConnected.
  void RederiveAttachPoint();
  // The output point of `position` for the current code, from the posed chain.
  void ComputeOutputPoint(mtkPosition& position);

  // The steps of a move; public for their tests.
  int ProcessMove(const mtkSpacePosition& aim);
  // ProcessMove of a machine without rotary axes.
  int ProcessLinearMachineMove(const mtkSpacePosition& aim);
  // Solves `aim` from `start` (posed at `startCoordinates` for the rotary
  // search, which reads its unlocked rotary records only). `reference` may
  // be `out`. Returns one of the results above.
  int CalculatePosition(const mtkSpacePosition& aim, const mtkInternalCoordSet& startCoordinates, mtkPosition& start,
                        mtkPosition& reference, mtkPosition& out, int& checkFlag);
  // The rotary coordinates that turn the tool nearest to the aim direction:
  // 0 when found, non-zero when the search missed its goal.
  int CalculateBySimplex(const mtkSpacePosition& aim, const mtkSpacePosition& startSpace,
                         const mtkInternalCoordSet& coordinates, mtkPosition& out);

  // Retract and reconfigure of a move whose rotary axis reaches its limit
  // (the retract-and-reconfigure processor prepared): the move to the limit,
  // retract, transfer, approach and plunge in the new configuration, and the
  // rest of the move, into the next slot. `reference` is handed to every
  // calculation. 1 done, 0 not possible.
  int RetractAndReconfigure(mtkPosition& reference);

  // Linearisation.
  int LinearizeMove(const mtkPosition& end, int noLinearization);
  // Solves the position at fraction t between A and B of the move from P to
  // Q: 1 failed, 2 solved, 3 partially solved.
  int SolveBetween(const mtkPosition& p, const mtkPosition& q, mtkPosition& a, mtkPosition& b, mtkPosition& out,
                   double t);
  // Whether a rotary axis stands otherwise at `to` than at `from`.
  bool RotaryAxesTurn(const mtkPosition& from, const mtkPosition& to) const;
  // −1 when the axes moving linearly from A to B keep the tool within the
  // interpolation tolerances at fraction t; otherwise the fraction at which
  // to split next. `out` receives the aim at t; the chain is left posed at
  // the midpoint of A and B. With `tipOnly` the tool direction is not looked
  // at.
  double DeviationTest(const mtkPosition& p, const mtkPosition& q, const mtkPosition& a, const mtkPosition& b,
                       mtkPosition& out, double t, bool tipOnly = false);

  // Feed-rate recalculation: the feed of the step from `previous` to
  // `current` for a base feed.
  double RecalculateFeedrate(const mtkPosition& previous, const mtkPosition& current, double base) const;
  // The entry's feed from the entry before it; a base ≤ 0 means the default feed.
  void RecalculateSequenceFeedrates(mxsLinearizationSequence::Entry entry, double base);

 private:
  [[noreturn]] void Fail(int number, const char16_t* format, const char16_t* argument = nullptr) const;
  // The rotary loop of CalculatePosition; returns its result and keeps the
  // fraction of the move that the tool direction reached.
  int SolveRotaryAxes(const mtkSpacePosition& aim, mtkPosition& start, mtkInternalCoordSet& a, mtkInternalCoordSet& c,
                      mtkPosition& out, int n, int referenceHasRotary, int checkFlag);
  // One calculation of retract and reconfigure into `into` (kept in the
  // move); its result.
  int SolveStep(const mtkSpacePosition& aim, mtkPosition& start, mtkPosition& reference, mtkPosition& into,
                int checkFlag);
  // The linear axes that may move (linear joints not locked), in chain
  // order, with their records.
  struct Slides {
    int count = 0;
    int records[mtkInternalCoordSet::kSize] = {};
    mtkJoint* joints[mtkInternalCoordSet::kSize] = {};
    std::uint32_t recordBits = 0;  // bit i: record i belongs to a slide
    // The records of the chain's other joints, in chain order.
    int otherCount = 0;
    int others[mtkInternalCoordSet::kSize] = {};
  };
  // What a move needs of the machine that changes only with the machine
  // (mtkKinematicChain::StructureSerial): found on the first move after a
  // change, not on every move.
  struct MachinePlan {
    std::uint64_t serial = 0;  // the chain structure it was found for; 0 for none
    std::size_t jointCount = 0;
    Slides slides;
    // The axis of each entry of the chain's axis set (GetAxisValues).
    std::size_t axisCount = 0;
    mtkJoint* axisJoints[mtkInternalCoordSet::kSize] = {};
    bool axisRotary[mtkInternalCoordSet::kSize] = {};
  };
  const MachinePlan& Plan() {
    if (plan_.serial == chain.StructureSerial() && plan_.jointCount == chain.joints.size() && reuseMachinePlan)
      return plan_;
    return Replan();
  }
  const MachinePlan& Replan();
  // Whether SetCoordinates(coords, kAllAxes) would leave every joint as it
  // stands, known from the slides alone; false when that takes more.
  bool StandsAt(const MachinePlan& plan, const mtkInternalCoordSet& coords) const;
  // The solver for the three slides' world directions as they stand: the
  // one prepared before while they are the same bit for bit (always, on a
  // machine without rotary joints).
  const matLinear3Solver& SlideSolver(const Slides& slides);
  // Solves the linear axes for the tool point `target` and completes `out`;
  // the records it writes are marked in solvedRecords_. The chain's frames
  // are brought up to date first.
  void SolveLinearAxes(const matVector3D& target, mtkPosition& out);
  // The same with the plan of the machine as it stands.
  void SolveLinearAxes(const MachinePlan& plan, const matVector3D& target, mtkPosition& out);
  // The rest of SolveLinearAxes once the slides are known: the slides moved
  // by the displacement `d` from the tool tip to the target.
  void MoveSlides(const MachinePlan& plan, const matVector3D& d, mtkPosition& out);
  // chain.GetToolTip() with the frames up to date: worked out again only
  // after they were (a move starts at the tip where the move before ended).
  matVector3D ToolTip();
  // chain.GetToolVector() with the frames up to date: worked out again only
  // after an update that may have turned them.
  matVector3D ToolVector();
  // What mxsCopyAxes(chain.GetAxisValues(), axes) gives `axes`, with the
  // plan's axes.
  void CopyAxisValues(const MachinePlan& plan, mtkMachineCoordSet& axes);
  utlBstring ToolVectorDetail(const matVector3D& vector) const;
  utlBstring CoordinateDetail(const mtkJointCoord& coordinate, double unit) const;

  // Work positions of one move, kept so that a move allocates nothing.
  mtkPosition start_;
  mtkPosition solved_;
  mtkPosition probe_;
  mtkPosition pending_;
  mtkPosition step_;  // a calculation of retract and reconfigure
  mtkInternalCoordSet setA_, setC_, midpoint_;
  double fraction_ = 1.0;            // of the move, for the tool direction the rotary axes reached
  mxsRecentAngles angles_;           // the checks of a move without rotary axes
  std::uint32_t solvedRecords_ = 0;  // bit i: SolveLinearAxes wrote record i
  MachinePlan plan_;
  matLinear3Solver slideSolver_;
  matVector3D solverDirections_[3];  // what slideSolver_ was prepared for
  bool slideSolverReady_ = false;
  matVector3D toolTip_;  // ToolTip() for the frames of update toolTipFrames_
  std::uint64_t toolTipFrames_ = 0;
  bool toolTipReady_ = false;
  matVector3D toolVector_;  // ToolVector() for the frames of turning update toolVectorFrames_
  std::uint64_t toolVectorFrames_ = 0;
  bool toolVectorReady_ = false;
};
