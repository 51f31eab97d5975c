// Motion records with their continuations, and drilling cycles: the CYCLE
// record keeps a cycle pending, the next motion writes it with its holes.
#include <cmath>

#include "compat/text/numbers.h"
#include "engine/commands/corCommandCatalogue.h"
#include "pathinput/trdCLDATAReaderBase.h"
#include "pathinput/trdMessages.h"
#include "pathinput/trdNumbers.h"

// Codes as views of known length: a plain literal's length is counted at
// run time, on every motion.
using std::string_view_literals::operator""sv;

namespace {

bool IsMotionClass(std::int32_t recordClass) { return recordClass == 5000 || recordClass == 32000; }
constexpr std::int32_t kContinuation = 6;

}  // namespace

void trdCLDATAReaderBase::CheckPointWords() {
  // Words that make no whole point: a point of three words while multi-axis
  // is on, or the rest of a point, would be lost or misread.
  const int pointWords = DataWordCount() - 2;
  if (pointWords % PointSize() != 0) FailPointWords(pointWords, PointSize());
}

void trdCLDATAReaderBase::ReadMotion(bool& headerRead) {
  CheckPointWords();
  motionRead = true;
  if (toolpathStarted) {
    toolpathStarted = false;
    StartCommand(corCode::kMovesStart);
  }
  SkipWordsOfRecord(2);
  int remaining = DataWordCount() - 2;

  std::u16string_view label;
  std::u16string_view moveCode;
  bool writeLast = true;
  switch (motionMode) {
    case kMotionRapid:
      label = u"RAP"sv;
      moveCode = corCode::kRapidMove;
      break;
    case kMotionPositionOnly: writeLast = false; break;
    case kMotionCircle: moveCode = corCode::kArcMiddle; break;
    case kMotionDrillingCycle:
      label = u"LIN"sv;
      moveCode = corCode::kCycleMove;
      WriteDrillingCycle(remaining);
      break;
    case kMotionSpline: moveCode = corCode::kSplineMove; break;
    default:
      // Linear, and also before any RAPID, FEDRAT or curve record: a move is
      // never left out for want of a mode.
      label = u"LIN"sv;
      moveCode = corCode::kLinearMove;
      break;
  }
  // A curve's prelude came before its start command (CI, SB); here only
  // when the tool was changed after that.
  if (motionMode == kMotionCircle || motionMode == kMotionSpline) WriteToolChangePrelude();
  WriteMotionLabel(label);

  for (bool first = true; first || (IsMotionClass(recordClass) && recordCode == kContinuation); first = false) {
    const int pointSize = PointSize();
    while (remaining > pointSize) {
      ReadPoint();
      if (toolChanged) {
        WriteFirstMoveAfterToolChange(label, moveCode, true);
      } else {
        WriteMove(moveCode);
        if (motionMode == kMotionDrillingCycle) WriteHoleHeight();
      }
      remaining -= pointSize;
    }
    // The last point's command depends on the record that follows.
    bool held = false;
    if (remaining == pointSize) {
      ReadPoint();
      remaining -= pointSize;
      held = true;
    }

    ReadLookAheadHeader();
    remaining = DataWordCount() - 2;
    const bool continues = IsMotionClass(recordClass) && recordCode == kContinuation;
    if (continues) {
      CheckPointWords();
      SkipWordsOfRecord(2);
    } else if (motionMode == kMotionCircle)
      moveCode = corCode::kArcEnd;
    if (held && writeLast) {
      // The first point after a tool change, as in the loop above: only it
      // is BR, the points that continue the motion keep its code.
      if (toolChanged) {
        WriteFirstMoveAfterToolChange(label, moveCode, continues);
      } else {
        WriteMove(moveCode);
        if (motionMode == kMotionDrillingCycle) WriteHoleHeight();
      }
    }
  }
  if (motionMode == kMotionDrillingCycle) StartCommand(corCode::kCycleEnd);
  motionMode = kMotionLinear;
  headerRead = true;
}

void trdCLDATAReaderBase::WriteFirstMoveAfterToolChange(std::u16string_view label, std::u16string_view code,
                                                        bool labelAfter) {
  toolChanged = false;
  if (label == u"LIN"sv && code == corCode::kLinearMove && StartsAtItsFrom()) {
    // Where the CAM starts the tool: the rapid from the changer ends at its
    // FROM, along the FROM's tool axis, and the cut goes on from there,
    // turning along its way onto its own axis.
    const trdPosition target = position;
    position.point = fromPosition.point;
    if (multiAxis) position.axis = FromToolAxis();
    WriteMotionLabel(u"RAP"sv);
    WriteMove(corCode::kFirstMove);
    position = target;
    WriteMotionLabel(label);
    WriteMove(code);
    return;
  }
  WriteMove(corCode::kFirstMove);
  if (labelAfter) WriteMotionLabel(label);
}

bool trdCLDATAReaderBase::StartsAtItsFrom() const {
  constexpr double kTolerance = 1e-4;
  return fromAfterToolChange && (fromPosition.point - position.point).Length() > kTolerance;
}

matVector3D trdCLDATAReaderBase::FromToolAxis() const {
  // Read while the workplane may still have been to come: taken now.
  return fromHasAxis ? fromPosition.axis : WorkplaneToolAxis();
}

void trdCLDATAReaderBase::WriteToolChangePrelude() {
  if (!toolChanged) return;
  // No point was read since a FROM after the change: the tool stands there,
  // along the FROM's axis (a FROM of three words gave none).
  if (fromAfterToolChange && multiAxis) position.axis = FromToolAxis();
  WriteMotionLabel(u"LIN"sv);
  WriteMove(corCode::kFirstMove);
  toolChanged = false;
}

void trdCLDATAReaderBase::WriteCycleApproach(double rise) {
  if (!toolChanged) return;
  // A drilling job positions at rapid over the first hole, at the cycle's
  // clearance above the hole top, and lets the cycle feed from there: a
  // feed move from the tool change would have no programmed feed.
  const matVector3D axis = HoleAxis();
  const matVector3D hole = position.point;
  position.point = hole + axis * (rise / axis.Length());
  WriteMotionLabel(u"RAP"sv);
  WriteMove(corCode::kFirstMove);
  position.point = hole;
  toolChanged = false;
}

void trdCLDATAReaderBase::WriteMove(std::u16string_view code) {
  // A mode without a move code (position only) writes nothing.
  if (code.empty()) return;
  std::int32_t names[9];
  double values[9];
  std::size_t count = 0;
  const auto add = [&](std::size_t first, const matVector3D& vector) {
    names[count] = pointNames_[first];
    names[count + 1] = pointNames_[first + 1];
    names[count + 2] = pointNames_[first + 2];
    values[count] = vector.x;
    values[count + 1] = vector.y;
    values[count + 2] = vector.z;
    count += 3;
  };
  add(0, position.point);
  if (multiAxis) add(3, position.axis);
  if (extraVector) add(6, position.extra);
  // A counted command, as StartCommand counts it.
  ++commandCount;
  writer->StartCommandWithReals(code, names, values, count);
}

void trdCLDATAReaderBase::WriteMotionLabel(std::u16string_view label) {
  if (label.empty()) return;
  ++commandCount;
  writer->StartCommandWithString(corCode::kMotionLabel, labelName_, label);
}

void trdCLDATAReaderBase::WriteHoleHeight() {
  // Each hole says how far its point lies above its top: with a hole top
  // given the top is one height for every hole, without one each point is
  // its own hole's top. The option file needs this for holes at other
  // heights than the first.
  writer->AddReal(u"BT", cycleHoleTop ? AxisHeight(*cycleHoleTop) : 0.0, {});
}

matVector3D trdCLDATAReaderBase::WorkplaneToolAxis() const {
  return currentWorkplane.VectorFromLocal(matVector3D(0.0, 0.0, 1.0));
}

matVector3D trdCLDATAReaderBase::HoleAxis() const {
  // Points of three words (3+2) have the tool along the workplane's z axis.
  if (!multiAxis) return WorkplaneToolAxis();
  if (position.axis.IsZero(matZeroTolerance)) return matVector3D(0.0, 0.0, 1.0);
  return position.axis;
}

double trdCLDATAReaderBase::AxisHeight(double value) const {
  // A hole top is a height along the hole's own axis (a tilted workplane's
  // z axis in 3+2 work), measured as the hole's point is given: from the
  // part's origin.
  const matVector3D axis = HoleAxis();
  return position.point.Dot(axis) / axis.Length() - value;
}

void trdCLDATAReaderBase::TranslateCycle() {
  const int words = DataWordCount();
  // Code, depth and the four closing words at least.
  if (words < 6) FailSyntax();
  const std::int32_t number = ReadWordAsInteger(word_);
  const utlBstring numberText = utlBstring::FromInt(number);
  if (!trdDrillingCycleHelper::CycleCommandCode(number, cycleCommandCode))
    Fail(trdMessages::kUnknownCycle, trdMessages::kUnknownCycleText, numberText.c_str());
  if (!trdDrillingCycleHelper::CycleTypeName(number, cycle.cycleTypeName))
    Fail(trdMessages::kUnknownCycle, trdMessages::kUnknownCycleText, numberText.c_str());

  cycle.holeTop = GetNamedNumber(u"HT", false, &cycle.holeTopGiven);
  cycle.fd = ReadWordAsReal(word_);
  double last = cycle.fd;
  for (int word = 3; word <= words - 4; ++word) last = ReadWordAsReal(word_);
  cycle.dt = last;
  cycle.pd = GetNamedNumber(u"PD", false, &cycle.pdGiven);
  cycle.mp = GetNamedNumber(u"MP", false, &cycle.mpGiven);
  bool dqGiven = false;
  const double dq = GetNamedNumber(u"DQ", true, &dqGiven);
  // Taken as a whole number, not written as read: a number that is none
  // would become 0.
  if (dqGiven && !std::isfinite(dq)) FailNotFinite();
  cycle.dq = dqGiven ? trdTruncateToInt32(dq) : words - 5;
  cycle.hd = GetNamedNumber(u"HD");
  cycle.ht = GetNamedNumber(u"HT");
  const double feedUnit = ReadWordAsReal(word_);
  cycle.cf = ReadWordAsReal(word_);
  // The engine's feeds are per minute, as FEDRAT's: a feed per revolution
  // at the spindle speed in force.
  if (IsFeedPerRevolution(feedUnit)) {
    if (!(spindleSpeed > 0.0))
      Fail(trdMessages::kFeedWithoutSpindleSpeed, trdMessages::kCycleFeedWithoutSpindleSpeedText,
           qvtext::FormatIntU16(sequenceNumber).c_str());
    cycle.cf *= spindleSpeed;
  }
  if (cycleCommandCode == corCode::kTapping || cycleCommandCode == corCode::kRigidTapping) {
    cycle.pt = GetNamedNumber(u"PT");
    cycle.ptGiven = true;
  }
  cycle.dw = GetNamedNumber(u"DW");
  cycle.rf = GetNamedNumber(u"RF", false, &cycle.rfGiven);
  cycle.re = GetNamedNumber(u"RE", false, &cycle.reGiven);
  cycle.du = GetNamedNumber(u"DU", false, &cycle.duGiven);
  ReadWordAsReal(word_);
  cycle.cp = ReadWordAsReal(word_);
  cycle.fc = GetNamedText(u"FC", false, &cycle.fcGiven);
  motionMode = kMotionDrillingCycle;
}

void trdCLDATAReaderBase::WriteDrillingCycle(int& remaining) {
  bool pointRead = false;
  if (remaining >= PointSize()) {
    ReadPoint();
    remaining -= PointSize();
    pointRead = true;
  }
  // The hole top is a height along the tool axis; BT is how far the hole's
  // point lies above it (0: the point is the top).
  const double holeTop = cycle.holeTopGiven ? AxisHeight(cycle.holeTop) : 0.0;
  StartCommand(corCode::kCycleSettings);
  writer->AddString(u"SJ", cycle.cycleTypeName, {});
  if (cycle.di == trdDrillingCycleHelper::kUnsetDepth) cycle.di = cycle.fd - holeTop;

  auto real = [this](const char16_t* name, double value) { writer->AddReal(name, value, {}); };
  auto optional = [&](const char16_t* name, bool given, double value) {
    if (given) real(name, value);
  };
  real(u"DI", cycle.di);
  optional(u"PD", cycle.pdGiven, cycle.pd);
  optional(u"MP", cycle.mpGiven, cycle.mp);
  writer->AddInteger(u"DQ", cycle.dq, {});
  real(u"HD", cycle.hd);
  real(u"HT", cycle.ht);
  real(u"BT", holeTop);
  optional(u"PT", cycle.ptGiven, cycle.pt);
  real(u"CF", cycle.cf);
  real(u"DW", cycle.dw);
  optional(u"RF", cycle.rfGiven, cycle.rf);
  optional(u"RE", cycle.reGiven, cycle.re);
  optional(u"DU", cycle.duGiven, cycle.du);
  real(u"CP", cycle.cp);
  real(u"DT", cycle.dt);
  real(u"FD", cycle.fd);
  real(u"RT", szValue - currentWorkplane.PointToLocal(position.point).z);
  if (cycle.fcGiven) writer->AddString(u"FC", cycle.fc, {});
  // Before the cycle starts (a move between the cycle command and its holes
  // would cancel the cycle on the machine), after its data: the option file
  // may approach a cycle that returns to its initial height otherwise than
  // one that returns to its R plane.
  WriteCycleApproach(cycle.cp - holeTop);

  cycleHoleTop.reset();
  if (cycle.holeTopGiven) cycleHoleTop = cycle.holeTop;
  if (!cycleCommandCode.empty()) StartCommand(cycleCommandCode);
  if (pointRead) {
    WriteMove(corCode::kCycleMove);
    WriteHoleHeight();
  }
  cycle.Reset();
  if (!cycleCommandCode.empty()) {
    writer->AddReal(u"X", position.point.x, cycleCommandCode);
    writer->AddReal(u"Y", position.point.y, cycleCommandCode);
    writer->AddReal(u"Z", position.point.z, cycleCommandCode);
    // In multi-axis work the first hole's own tool axis: the cycle starts
    // along it.
    if (multiAxis) {
      writer->AddReal(u"IT", position.axis.x, cycleCommandCode);
      writer->AddReal(u"JT", position.axis.y, cycleCommandCode);
      writer->AddReal(u"KT", position.axis.z, cycleCommandCode);
    }
    cycleCommandCode.clear();
  }
}
