// The register map's multi-axis update: targets from registers to the
// transformer, machine positions from the transformer back into registers.
// These run for every move of a program (3-axis work included), so the
// registers they read are found once and nothing is allocated per move.
#include <algorithm>

#include "engine/foundation/geometry/corTransformerFailure.h"
#include "engine/foundation/registers/corRegPlain.h"
#include "engine/foundation/registers/corRegRate.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"

namespace {

void SetGlobal(const utlSafePointer<corRegBase>& reg, double value) { reg->SetReal(value, reg->GetDecimals(), 0); }

}  // namespace

ImxsTrsLink& corRegisterMap::LinkedTransformer() {
  if (!Transformer) corRaiseNoTransformer(info_.get());
  return *Transformer;
}

corRegisterMap::PointRegisters corRegisterMap::FindPointRegisters(const utlBstring& x, const utlBstring& y,
                                                                  const utlBstring& z) {
  return {GetRegister(x), GetRegister(y), GetRegister(z)};
}

double corRegisterMap::ToolLength() {
  // With ZT at ON the length counts as 0. Otherwise TL's raw global value is used, so 120.50049 is
  // not cut to TL's three places.
  if (toolLengthSwitchOn_.Reads(*toolLengthSwitch_)) return 0.0;
  return *toolLength_->GetRawRealRef(0);
}

// Returns 1 with the next position, or 0 when none is left; in that case no tool length offset is
// applied to what the caller holds.
int corRegisterMap::NextLinearizedPosition(double point[3], double toolVector[3], double* feed) {
  int got = 0;
  const qvcom::HRESULT result =
      LinkedTransformer().GoToNextLinearizedPosition(&MachineCoords, point, toolVector, feed, &got);
  // A report without the error flag is no failure here.
  if (mxsTrsIsError(result)) corRaiseTransformerFailure(info_.get(), Transformer.Get(), 1, result);
  if (got == 0) return 0;
  // The control's offset changes the caller's point and not MachineCoords. With an offset equal to
  // a length of 10, a machine Z of 2 gives a point Z of -8 while MachineCoords keeps 2. A caller
  // that passes no point or no vector gets no offset.
  if (autoCoordCtrl_ && point && toolVector) autoCoordCtrl_->ApplyToolLengthOffset(point, toolVector, ToolLength());
  return 1;
}

void corRegisterMap::RefreshMachineCoordinates() {
  const qvcom::HRESULT result = LinkedTransformer().GetMachineCoordSet(&MachineCoords);
  if (mxsTrsIsError(result)) corRaiseTransformerFailure(info_.get(), Transformer.Get(), 1, result);
}

std::int32_t corRegisterMap::MachineAxisIndex(const utlSafePointer<corRegBase>& reg) const {
  if (!reg || reg->GetKind() != kDynamic) return -1;
  const utlBstring& axisName = static_cast<const corRegDynamic&>(*reg).AxisName;
  if (axisName.empty()) return -1;
  // Only the first letter of the axis name is compared, and its place in the names is also its
  // index in the values. With the names XYZAC, an axis name C gives 4; B and B2 would share one
  // index.
  const std::size_t found = MachineCoords.names.find(axisName[0]);
  return found == utlBstring::npos ? -1 : static_cast<std::int32_t>(found);
}

void corRegisterMap::BindMachineAxes() {
  const std::size_t count = AxisRegisters.size();
  // Bound once: a binding made before the machine named its axes would
  // leave every axis register unbound for the rest of the option file.
  if (AxisCoordIndex.size() != count && !MachineCoords.names.empty()) {
    AxisCoordIndex.resize(count);
    for (std::size_t i = 0; i < count; ++i) AxisCoordIndex[i] = MachineAxisIndex(AxisRegisters[i]);
  }
  // The binding is still empty while the machine has named no axis, so the smaller count keeps the
  // loop inside both arrays.
  const std::size_t bound = std::min(count, AxisCoordIndex.size());
  if (bound == 0) return;  // a machine without axis registers: no need to size the values
  const std::size_t values = MachineCoords.values.size();
  for (std::size_t i = 0; i < bound; ++i) {
    const std::int32_t index = AxisCoordIndex[i];
    // An unbound register has index -1, and a later, shorter set may end before a bound index. In
    // both cases the register keeps its value.
    if (index < 0 || static_cast<std::size_t>(index) >= values) continue;
    SetGlobal(AxisRegisters[i], MachineCoords.values[static_cast<std::size_t>(index)]);
  }
}

// Keeps, for X, Y and Z, how far the machine coordinate lies from the written point, together with
// the tool length at that moment. MachineCoords must still belong to that point: a machine Z of 2
// and a written Z of -8 give an offset of 10.
void corRegisterMap::NotePointWritten(const double point[3]) {
  PointToAxisToolLength = ToolLength();
  const std::size_t values = MachineCoords.values.size();
  for (int k = 0; k < 3; ++k) {
    const std::size_t found = MachineCoords.names.find(static_cast<char16_t>(u'X' + k));
    // A letter that is not found gives npos, the largest index, so this one comparison also covers
    // an axis the machine does not have.
    PointToAxisOffset[k] = found < values ? MachineCoords.values[found] - point[k] : kNoOffset;
  }
}

// Reads the tool length afresh at each call. SendMultiaxisPosition calls it before every target,
// so a change of ZT or TL reaches the transformer with the next position.
void corRegisterMap::SetGeometryCompensation() {
  const int attachPoint = autoCoordCtrl_ ? autoCoordCtrl_->DefaultAttachPoint() : 3;
  ImxsTrsLink& transformer = LinkedTransformer();
  corCheckTransformer(info_.get(), &transformer, 0,
                      transformer.SetGeometryCompensation(attachPoint, ToolLength(), nullptr));
}

void corRegisterMap::SetMultiaxisPosition(const PointRegisters& point, const PointRegisters& vector, int reset,
                                          int rapid) {
  double p[3], v[3];
  for (int k = 0; k < 3; ++k) {
    // Set 0 is read raw, so a value assigned to a register's local set is not what gets sent.
    p[k] = *point[k]->GetRawRealRef(0);
    v[k] = *vector[k]->GetRawRealRef(0);
  }
  SetMultiaxisPosition(p, v, reset, rapid);
}

// Finds the machine point by really sending the target as a rapid move without linearisation and
// fetching one position; the pose and positioning state change as for any other move. No register
// is written, and the given point is the answer when no position follows.
void corRegisterMap::MachinePointOf(const double point[3], const double toolVector[3], double machinePoint[3]) {
  shared_->Positioning.LinearizationSkipped(true);
  SetMultiaxisPosition(point, toolVector, 0, 1);
  if (autoCoordCtrl_) autoCoordCtrl_->SetAttachPoint(0);
  double w[3];
  if (NextLinearizedPosition(machinePoint, w, nullptr) == 0)
    for (int k = 0; k < 3; ++k) machinePoint[k] = point[k];
}

void corRegisterMap::SetMultiaxisPosition(const double p[3], const double v[3], int reset, int rapid) {
  SendMultiaxisPosition(p, v, reset != 0 ? TargetEntry::kPlacedOnly : TargetEntry::kMove, rapid);
}

// Uses the transformer's Reset, as SetMultiaxisPosition does with a non-zero reset, but the
// position also counts as taken and ends StartPending.
void corRegisterMap::PlaceMultiaxisPosition(const double p[3], const double v[3]) {
  SendMultiaxisPosition(p, v, TargetEntry::kPlaced, 0);
}

void corRegisterMap::SendMultiaxisPosition(const double p[3], const double v[3], TargetEntry entry, int rapid) {
  ImxsTrsLink* const transformer = &LinkedTransformer();
  utlInfoOutput* const output = info_.get();
  int result = 0;
  // Feed and compensation go to the transformer before the target. The feed is the requested one:
  // a rate register asked for 5000 and limited to 3000 still sends 5000.
  corCheckTransformer(output, transformer, 0, transformer->SetDefaultFeedrate(1, feed_->GetRequested(), &result));
  SetGeometryCompensation();
  const bool skipLinearization = shared_->Positioning.SkipNextLinearization();
  if (skipLinearization)
    corCheckTransformer(output, transformer, 0, transformer->SetLinTolerance(0, 0.0, 0.0, nullptr));
  int reached = 0;
  // Any positioning leaves a turn made without a way behind.
  shared_->Positioning.PositionSent();
  // Both placing entries go through Reset, which takes no rapid flag; rapid matters for kMove
  // alone.
  corCheckTransformer(output, transformer, 0,
                      entry != TargetEntry::kMove ? transformer->Reset(p, v, &reached)
                                                  : transformer->SetPosition(p, v, rapid, &reached));
  // The call can succeed and still reach no solution, so the flag is tested apart from the result.
  if (reached == 0) corRaiseNoSolution(output);
  if (entry != TargetEntry::kPlacedOnly) {
    shared_->Positioning.PositionTaken();
    // The run has left its start: a later toolpath starts where the tool
    // stands, not at the first toolpath's from point.
    shared_->StartPending = false;
  }
  shared_->Positioning.PoseSent(p, v);
  if (skipLinearization) {
    corCheckTransformer(output, transformer, 0,
                        transformer->SetLinTolerance(shared_->MultiaxisLinearization, 0.0, 0.0, nullptr));
    // Cleared last: a call that raises before this point leaves the skip request standing for the
    // next positioning.
    shared_->Positioning.LinearizationSkipped(false);
  }
}

void corRegisterMap::SetMultiaxisPosition(const utlBstring& x, const utlBstring& y, const utlBstring& z,
                                          const utlBstring& i, const utlBstring& j, const utlBstring& k, int reset,
                                          int rapid) {
  SetMultiaxisPosition(FindPointRegisters(x, y, z), FindPointRegisters(i, j, k), reset, rapid);
}

void corRegisterMap::MoveMultiaxis(int skipLinearization, const PointRegisters& point, const PointRegisters& vector,
                                   int reset, int updateToolVector) {
  // Assigns the request in both directions, so a zero argument also withdraws a skip asked for
  // earlier.
  shared_->Positioning.LinearizationSkipped(skipLinearization != 0);
  SetMultiaxisPosition(point, vector, reset, 1);
  // Set after the target is sent, because sending uses the control's default attach point, and
  // before the fetch, in which the control applies its tool length offset.
  if (autoCoordCtrl_) autoCoordCtrl_->SetAttachPoint(0);
  double q[3], w[3];
  if (NextLinearizedPosition(q, w, nullptr) == 0) return;
  for (int k = 0; k < 3; ++k) SetGlobal(point[k], q[k]);
  if (updateToolVector == 0) return;
  // The vector is asked for separately and overwrites what the fetch left in w. It comes back
  // normalised by the transformer, so a KT of 5 can return as 1.
  corCheckTransformer(info_.get(), Transformer.Get(), 0, Transformer->GetToolVector(w));
  for (int k = 0; k < 3; ++k) SetGlobal(vector[k], w[k]);
}

void corRegisterMap::MoveMultiaxis(int skipLinearization, const utlBstring& x, const utlBstring& y, const utlBstring& z,
                                   const utlBstring& i, const utlBstring& j, const utlBstring& k, int reset,
                                   int updateToolVector) {
  MoveMultiaxis(skipLinearization, FindPointRegisters(x, y, z), FindPointRegisters(i, j, k), reset, updateToolVector);
}
