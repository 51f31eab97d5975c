#pragma once
// The move commands BR, RM, LM, CY, OR and OS: one move to a target point
// with a tool axis. Every move goes through the multi-axis transformer,
// which answers one or more machine positions on the way (the linearised
// positions); the block writes one NC block per position, stepping through
// them with the block map's output loop. A rapid move (BR) that takes more
// than one position hands the rest to the linear-move block (LM).
//
// An arc's end that comes as a linear move while the arc is cut as chords
// in its own plane (corArcChords.h) sends the transformer each chord point
// in turn, as one cut.
//
// Under the automatic coordinate control a move first switches the local
// workplane on or off (WN or WF in front of it) when the mode asks for it.
#include <cstddef>
#include <vector>

#include "engine/foundation/registers/corPositioningWay.h"
#include "engine/foundation/registers/corRegRate.h"
#include "engine/processing/motion/corArcChords.h"
#include "engine/processing/motion/corLinearizedMotion.h"
#include "engine/processing/template/corBlockBase.h"

class corAutoCoordCtrl;

class corBlockMotion : public corBlockBase, public corLinearizedMotion {
 public:
  corBlockMotion(utlSafePointer<corRegisterMap> registerMap, utlSafePointer<corWordFormatMap> wordFormats,
                 utlSafePointer<corWPTransform> transform, utlSafePointer<corSharedData> shared,
                 utlSafePointer<corInfoOutput> output);

  // Derives the attach point, then gives the transformer the target.
  void OnCommand() override;
  // Only an enabled coordinate control puts codes in front of the move: a
  // move without it runs its own block directly.
  int HasRedirect() override;
  // WF or WN in front of the move when the local workplane must change.
  utlBstring GetRedirect(const utlBstring& code) override;
  // Fetches the first position; the block executes while there is one.
  utlBstring BeginOutput() override;
  // Writes the pending position into the registers and fetches the next.
  void DoAction() override;
  // Nothing: the evaluation relies on the points the action converted.
  void BeforeEvaluate() final {}
  // The control's check of its switches after the move.
  void AfterEvaluate() override;

  // Sends X Y Z and IT JT KT (global values) with F as the next target.
  void PositionTransformer();
  // Takes over another move block's pending position and steps.
  void TakeLinearizedState(corLinearizedMotion& source) override;

  double PendingPoint[3] = {0.0, 0.0, 0.0};   // the next machine-side position, not yet in the registers
  double PendingVector[3] = {0.0, 0.0, 0.0};  // its tool vector
  double PendingFeed = 0.0;                   // its feed rate
  std::int32_t PositionPending = 0;           // 1 while the transformer has positions of this command

 protected:
  // StepPending := whether the transformer delivered a further position;
  // the next chord point goes to it when it has none left.
  void FetchNextPosition();
  // The chord points of the arc whose end this move is, from the arc's
  // start and the end in X Y Z and IT JT KT.
  void PrepareArcChords();
  // Writes the pending position into X Y Z, IT JT KT, the axes and F.
  void WritePendingPosition();
  // Whether this move cuts: a linear move, or a first move after a tool
  // change (BR) whose motion mode is not rapid.
  bool Cuts();
  // Whether the block runs from inside another move's execution.
  bool RunInsideMove() const;

  corAutoCoordCtrl* CoordCtrl = nullptr;
  // Found once: every move reads them.
  corRegisterMap::PointRegisters Point;      // X Y Z
  corRegisterMap::PointRegisters Vector;     // IT JT KT
  corRegRate* Feed = nullptr;                // F
  utlSafePointer<corRegBase> MoveKind;       // MK
  utlSafePointer<corRegBase> MotionMode;     // MM
  utlSafePointer<corRegBase> MachiningMode;  // TA

 private:
  // Sends one target to the transformer, as a cut unless this is a rapid;
  // `placesMachine`: as where the machine is placed afresh, no move leading
  // there.
  void SendTarget(const double point[3], const double vector[3], bool placesMachine = false);
  // Sends the next chord point of an arc; false when none is left.
  bool SendNextChord();

  std::vector<corArcChordPoint> arcChords_;  // kept: a long arc allocates once
  std::size_t nextChord_ = 0;                // the first chord point not yet sent
  // The CAM's start this first move or hole brings the tool onto, whose way
  // the planner decides once its first position is known.
  corCamNext nextStart_;
  bool wayDue_ = false;
};
