#include "kinematics/mxsProcessor.h"

#include "kinematics/matSolveLinear.h"

#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlReportedError.h"

mxsProcessor::mxsProcessor(utlInfoOutput* output) {
  Clear();
  messages = output;
  chain.messages = output;
  reader.messages = output;
  fourAxisEngine.messages = output;
  fiveAxisEngine.messages = output;
  retractReconfigure.messages = output;
}

void mxsProcessor::Fail(int number, const char16_t* format, const char16_t* argument) const {
  if (messages) messages->Error(1, number, format, argument);
  throw utlReportedError();
}

void mxsProcessor::Clear() {
  chain.Clear();
  reader.Reset();
  sequence.ResetAll();
  defaultFeedrate = 0.0;
  fourAxisEngine.Reset();
  fiveAxisEngine.Reset();
  linearizationNeeded = 0;
  rapid = 1;
  outputPointCode = kOutputMachineXYZ;
  retractReconfigure.ResetSettings();
}

void mxsProcessor::LoadKinematics(const utlBstring& source, int mode,
                                  const std::optional<std::string>& installationRoot, utlBstring* info) {
  bool usable = reader.Load(source, mode, installationRoot) == 0;
  if (usable) {
    try {
      chain.Update();
    } catch (const utlReportedError&) {
      usable = false;
    }
  }
  if (!usable) {
    if (info) *info = u"Model failed.";
    throw utlReportedError();
  }
  chain.UpdateJointFrames();
  // What the engines recorded belongs to the machine loaded before.
  fourAxisEngine.Reset();
  fiveAxisEngine.Reset();
  utlBstring text;
  chain.GetInfoText(text);
  chain.SetupInitialPosition();
  ResetToInitial();
  // The initial position becomes the first connected move; the machine is
  // usable even when that move cannot be made.
  if (messages) messages->SetMessageCategory(utlInfoOutput::kMultiaxisError);
  mtkSpacePosition initial = chain.initialPosition.space;
  SetAimPosition(initial);
  if (messages) messages->SetMessageCategory(utlInfoOutput::kMachineKinematicsError);
  if (info) *info = std::move(text);
}

void mxsProcessor::SetOutputPointCode(std::int32_t code) {
  if (code == outputPointCode) return;
  // An aim equal to the connected position must be computed again.
  sequence.Current().valid = 0;
  sequence.Next().valid = 0;
  outputPointCode = code;
}

int mxsProcessor::SetAimPosition(mtkSpacePosition& aim) {
  aim.vector.Normalize();
  mxsLinearizationSequence::Slot& current = sequence.Current();
  if ((current.valid != 0) && mxsLinearizationSequence::IsSame(aim, current)) {
    // The same position is handed out once more.
    sequence.TrimToLast(current);
    mtkPosition& last = mxsLinearizationSequence::Last(current);
    last.feedRate = defaultFeedrate;
    last.computed = 1;
    mxsLinearizationSequence::Rewind(current);
    return 1;
  }
  if (ProcessMove(aim) == 0) return 0;
  // The slot of the next move: every move writes its first entry whole.
  sequence.ResetSlotForOverwrite(sequence.Current());
  sequence.SwapSlots();
  mxsLinearizationSequence::Rewind(sequence.Current());
  return 1;
}

int mxsProcessor::ResetAndAim(mtkSpacePosition& aim) {
  ResetToInitial();
  return SetAimPosition(aim);
}

void mxsProcessor::ResetToInitial() { sequence.SetConnected(chain.initialPosition); }

void mxsProcessor::KeepMachineForNewTool() {
  mtkPosition& connected = LastConnected();
  if (connected.computed == 0) return ResetToInitial();
  // The NC words name the tool tip: after a tool change the control puts
  // the new tool's tip where the words say. So the tip and the rotary axes
  // stay, and the linear axes take up the change of length.
  mtkInternalCoordSet& coords = connected.coords;
  const auto tipAt = [this](const mtkInternalCoordSet& set) {
    chain.SetCoordinates(set, mtkKinematicChain::kAllAxes);
    chain.UpdateJointFrames();
    return chain.GetToolTip();
  };
  const matVector3D tip = tipAt(coords);
  int linear[3] = {};
  matVector3D directions[3];
  int count = 0;
  const int joints = static_cast<int>(chain.joints.size());
  for (int i = 0; i < joints && i < mtkInternalCoordSet::kSize && count < 3; ++i) {
    if (coords[i].type != mtkJointLinear) continue;
    mtkInternalCoordSet moved = coords;
    moved[i].SetValue(moved[i].value + 1.0);
    directions[count] = tipAt(moved) - tip;
    linear[count++] = i;
  }
  matVector3D steps;
  if (count == 3 &&
      (matSolveLinear3(directions[0], directions[1], directions[2], connected.space.point - tip, steps) != 0))
    for (int k = 0; k < 3; ++k) coords[linear[k]].SetValue(coords[linear[k]].value + steps.Component(k));
  chain.SetCoordinates(coords, mtkKinematicChain::kAllAxes);
  chain.UpdateJointFrames();
  mxsCopyAxes(chain.GetAxisValues(), connected.axes);
}

int mxsProcessor::ProcessMove(const mtkSpacePosition& aim) {
  if (chain.rotaryAxes.empty()) return ProcessLinearMachineMove(aim);
  // A move left prepared by an error starts idle all the same.
  if (retractReconfigure.state != mxsRetrReconfProcessor::kIdle) retractReconfigure.ResetPositions();
  mxsLinearizationSequence::Slot& next = sequence.Next();
  mtkPosition& first = sequence.ResetSlotForOverwrite(next);  // a copy of the connected position below
  mtkPosition& connected = LastConnected();
  mtkPosition* start = connected.computed != 0 ? &connected : &chain.initialPosition;
  // The rotary engines may change the start they are given: they get a copy.
  // Without rotary axes the start is only read.
  if (!chain.rotaryAxes.empty()) {
    mxsCopyPosition(*start, start_);
    start = &start_;
  }
  mxsCopyPosition(connected, first);
  first.keep = 0;  // handed out with the last move already

  solved_.Reset();
  int result = kSolved;
  do {
    int checkFlag = 1;
    result = CalculatePosition(aim, start->coords, *start, solved_, solved_, checkFlag);
    if (result == kUnsolved) return 0;
    if (retractReconfigure.state == mxsRetrReconfProcessor::kPrepared) {
      mtkPosition& limit = retractReconfigure.At(mxsRetrReconfProcessor::kLimit);
      mxsCopyPosition(solved_, limit);
      limit.keep = 1;
      mtkPosition& beyond = retractReconfigure.At(mxsRetrReconfProcessor::kBeyond);
      beyond.space = aim;
      beyond.computed = 0;
      solved_.Reset();
      int done = 0;
      try {
        done = RetractAndReconfigure(solved_);
      } catch (...) {
        retractReconfigure.ResetPositions();  // idle after a failure too
        throw;
      }
      if (done == 0) {
        // Named before the procedure's positions are reset.
        const std::int32_t index = retractReconfigure.limitIndex;
        const std::int32_t above = retractReconfigure.above;
        const mtkJointCoord coordinate = index >= 0 ? beyond.coords[index] : mtkJointCoord();
        retractReconfigure.ResetPositions();
        if (index < 0) Fail(236, u"Retract and Reconfigure cannot be processed.");
        retractReconfigure.FailFor(aim, coordinate, above);
      }
      retractReconfigure.ResetPositions();
      break;  // the procedure has carried the move to its aim
    }
    if (LinearizeMove(solved_, static_cast<int>(result == kSolvedUnlinearized)) == 0) return 0;
    if (result == kPartlySolved) {
      mxsCopyPosition(solved_, start_);
      start = &start_;
      solved_.Reset();
    }
  } while (result == kPartlySolved);

  if (linearizationNeeded == 0) {
    // Only the end of the move stays, with any position kept on purpose.
    mxsLinearizationSequence::Entry entry = next.list.First();
    while (entry != next.list.Last())
      entry = mxsLinearizationSequence::ValueOf(entry).keep != 0 ? mxsLinearizationSequence::NextOf(entry)
                                                                 : sequence.Erase(entry, 1);
  } else {
    sequence.Erase(next.list.First(), 1);  // the copy of the connected position
  }
  mxsLinearizationSequence::Rewind(next);
  return 1;
}

const mtkPosition* mxsProcessor::NextLinearizedPosition() {
  mxsLinearizationSequence::Slot& slot = sequence.Current();
  const mxsLinearizationSequence::Entry next = mxsLinearizationSequence::NextOf(slot.iterator);
  // Past the last entry the iterator stays on it, so every further call
  // answers "none" as well.
  if (next->IsAnchor()) return nullptr;
  slot.iterator = next;
  const mxsLinearizationSequence::Entry before = mxsLinearizationSequence::PreviousOf(next);
  if (!before->IsAnchor()) sequence.Erase(before, 1);  // handed out already
  return &mxsLinearizationSequence::ValueOf(next);
}

void mxsProcessor::ComputeOutputPoint(mtkPosition& position) {
  switch (outputPointCode) {
    case kOutputToolTip: position.outputPoint = chain.GetToolTip(); break;
    case kOutputGaugeFace: position.outputPoint = chain.GetGaugeFacePoint(); break;
    case kOutputMachineXYZ: position.outputPoint = chain.GetMachineXYZ(); break;
    default: break;
  }
}

void mxsProcessor::RecomputeConnected() {
  mxsLinearizationSequence::Last(sequence.Next()).computed = 0;
  mtkPosition& connected = LastConnected();
  chain.SetCoordinates(connected.coords, mtkKinematicChain::kAllAxes);
  chain.UpdateJointFrames();
  ComputeOutputPoint(connected);
  if (connected.computed != 0) mxsLinearizationSequence::Rewind(sequence.Current());
}

void mxsProcessor::RederiveAttachPoint() {
  chain.SetupInitialPosition();
  RecomputeConnected();
}
