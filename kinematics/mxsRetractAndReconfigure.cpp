// Retract and reconfigure: the positions of the procedure solved one from
// another, then put into the move between the move to the limit and the
// rest of the move.
#include "kinematics/mxsProcessor.h"

namespace {

using RR = mxsRetrReconfProcessor;

}  // namespace

int mxsProcessor::SolveStep(const mtkSpacePosition& aim, mtkPosition& start, mtkPosition& reference, mtkPosition& into,
                            int checkFlag) {
  step_.Reset();
  int check = checkFlag;
  const int result = CalculatePosition(aim, start.coords, start, reference, step_, check);
  if (result == kSolved || result == kSolvedUnlinearized || result == kPartlySolved) {
    mxsCopyPosition(step_, into);
    into.keep = 1;
  }
  return result;
}

int mxsProcessor::RetractAndReconfigure(mtkPosition& reference) {
  RR& rr = retractReconfigure;
  mtkPosition& limit = rr.At(RR::kLimit);
  mtkPosition& retract = rr.At(RR::kRetract);
  mtkPosition& transfer = rr.At(RR::kTransfer);
  mtkPosition& approach = rr.At(RR::kApproach);
  mtkPosition& back = rr.At(RR::kReturn);
  mtkPosition& end = rr.At(RR::kAim);
  const mtkSpacePosition& aim = rr.At(RR::kBeyond).space;  // the aim of the move
  rr.Plan();

  if (rr.withoutRetract != 0) {
    mxsCopyPosition(limit, retract);
    retract.keep = 1;
  } else if (SolveStep(retract.space, limit, reference, retract, 1) != kSolved) {
    return 0;
  }

  const int reset = rr.ResetAxisLimit();
  if (reset == RR::kSolveNewConfiguration) {
    // The aim in another solution of the kinematics, found as a feed move
    // would be (one whole turn allowed), then the way back to it.
    rapid = 0;
    mxsCopyPosition(limit, pending_);
    int result = kPartlySolved;
    while (result == kPartlySolved) {
      result = SolveStep(aim, pending_, reference, end, 0);
      if (result == kPartlySolved) mxsCopyPosition(end, pending_);
    }
    rapid = 1;
    if (result != kSolved && result != kSolvedUnlinearized) return 0;
    if (SolveStep(back.space, end, reference, back, 1) != kSolved) return 0;
    if (SolveStep(approach.space, back, reference, approach, 1) != kSolved) return 0;
    if (SolveStep(transfer.space, approach, reference, transfer, 1) != kSolved) return 0;
  } else if (reset == RR::kTurnedByWholeTurns) {
    if (rr.withoutRetract != 0) {
      mxsCopyPosition(transfer, back);
      back.keep = 1;
    } else if (SolveStep(approach.space, transfer, reference, approach, 1) != kSolved ||
               SolveStep(back.space, approach, reference, back, 1) != kSolved) {
      return 0;
    }
    if (SolveStep(aim, back, reference, end, 1) != kSolved) return 0;
  } else {
    return 0;
  }

  // The move to the limit, retract, transfer and approach, the plunge, and
  // the rest of the move.
  if (LinearizeMove(limit, 0) == 0) return 0;
  mxsLinearizationSequence::Slot& next = sequence.Next();
  if (rr.withoutRetract == 0) {
    for (mtkPosition* position : {&retract, &transfer, &approach}) {
      position->computed = 1;
      RecalculateSequenceFeedrates(sequence.Append(next, *position), rr.retractRate);
    }
  }
  back.computed = 1;
  RecalculateSequenceFeedrates(sequence.Append(next, back), rr.plungeRate);
  return LinearizeMove(end, 0);
}
