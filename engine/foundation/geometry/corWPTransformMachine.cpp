// The workplane transform's work with the transformer and with the
// workplane's output registers.
#include "engine/foundation/formats/corWordFormatMap.h"
#include "engine/foundation/geometry/corTransformerFailure.h"
#include "engine/foundation/geometry/corWPTransform.h"
#include "engine/foundation/geometry/mtkPosition.h"
#include "engine/foundation/registers/corRegPlain.h"
#include "engine/foundation/registers/corRegRate.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
// How far the tool axis may stray from the reference before it is put back.
constexpr double kToolAxisTolerance = 0.001;

void SetOwn(corRegBase& reg, double value, int which = 0) { reg.SetReal(value, reg.GetDecimals(), which); }

matVector3D GlobalValues(corPoint& group) {
  return matVector3D(*group.Register(0)->GetRawRealRef(0), *group.Register(1)->GetRawRealRef(0),
                     *group.Register(2)->GetRawRealRef(0));
}

void SetGlobalValues(corPoint& group, const double v[3]) {
  for (int i = 0; i < 3; ++i) SetOwn(*group.Register(i), v[i]);
}

}  // namespace

void corWPTransform::TransformMove(int convert) {
  localWorkplane_ = shared_->CurrentWorkplane.workplane;
  // Before the first move the point registers hold no position of the tool:
  // the machine stays where it stands (at the from point, or nowhere yet).
  if ((convert != 0) && shared_->Transformer && shared_->Positioning.MoveMade())
    RepositionThroughTransformer(convert == kConvertInPlace);
  TransformAll(1);
}

void corWPTransform::TakeToolPose() {
  SetGlobalValues(Group(1), shared_->Positioning.ToolPose());
  SetGlobalValues(Group(9), shared_->Positioning.ToolPose() + 3);
}

void corWPTransform::RepositionThroughTransformer(bool inPlace) {
  ImxsTrsLink* const transformer = shared_->Transformer.Get();
  utlInfoOutput* const output = output_.get();
  corPoint& point = Group(1);
  corPoint& toolAxis = Group(9);
  // After a block X Y Z hold the machine's answer, not a point of the part:
  // a workplane command re-positions where the tool stands, so it moves
  // nothing.
  if (inPlace) TakeToolPose();
  const matVector3D p = GlobalValues(point), v = GlobalValues(toolAxis);
  const double target[3] = {p.x, p.y, p.z}, vector[3] = {v.x, v.y, v.z};

  registers_->SetGeometryCompensation();
  corCheckTransformer(output, transformer, 0, transformer->SetLinTolerance(0, 0.0, 0.0, nullptr));
  int reached = 0;
  corCheckTransformer(output, transformer, 0, transformer->SetPosition(target, vector, 1, &reached));
  if (reached == 0) corRaiseNoSolution(output);
  double q[3], w[3], feed = 0.0;
  // A transformer that hands back no position leaves the registers as they are.
  if (registers_->NextLinearizedPosition(q, w, &feed) != 0) {
    const int decimals = formats_->GetFormat(feed_->GetFormatIndex()).GetDecPlaces();
    // The machine's feed is no programmed one: F keeps the feed it was
    // given (a rapid's cut after it goes back to the cutting feed).
    if (auto* rate = dynamic_cast<corRegRate*>(feed_)) rate->corRegBase::SetReal(rate->Clamp(feed), decimals, 0);
    else
      feed_->SetReal(feed, decimals, 0);
    SetGlobalValues(point, q);
    SetGlobalValues(toolAxis, w);
  }
  int ignored = 0;
  corCheckTransformer(output, transformer, 0, transformer->SetPosition(target, vector, 1, &ignored));
  corCheckTransformer(output, transformer, 0,
                      transformer->SetLinTolerance(shared_->MultiaxisLinearization, 0.0, 0.0, nullptr));
}

void corWPTransform::WorkplaneFromMachine(matVector3D origin, matVector3D toolAxis, corWorkplaneData& record) {
  ImxsTrsLink* const transformer = shared_->Transformer.Get();
  utlInfoOutput* const output = output_.get();
  const auto check = [&](qvcom::HRESULT result) { corCheckTransformer(output, transformer, 1, result); };
  double scratch[3];
  check(transformer->GetToolTipPoint(scratch));
  check(transformer->GetToolVector(scratch));
  transformer->SetLinTolerance(0, 0.0, 0.0, nullptr);
  int done = 0;
  check(transformer->BackupCurrentTransformerState(&done));
  const double target[3] = {origin.x, origin.y, origin.z}, vector[3] = {toolAxis.x, toolAxis.y, toolAxis.z};
  check(transformer->SetPosition(target, vector, 1, &done));
  mtkPosition position;
  check(transformer->GetLastConnectedPos2(&position));
  record.machineCoords = position.axes;
  for (int i = 0; i < 3; ++i) SetOwn(*machineOrigin_[static_cast<std::size_t>(i)], position.outputPoint.Component(i));
  matMatrix3D axes;
  for (int i = 0; i < 3; ++i) {
    double unit[3] = {0, 0, 0}, turned[3] = {0, 0, 0};
    unit[i] = 1.0;
    check(transformer->RotateVectorByMachineAngles(unit, turned, &done));
    axes.SetRow(i, matVector3D(turned[0], turned[1], turned[2]));
  }
  check(transformer->RestoreTransformerStateFromBackup(&done));
  transformer->SetLinTolerance(shared_->MultiaxisLinearization, 0.0, 0.0, nullptr);
  record.workplane.Set(origin, axes);
}

void corWPTransform::SetWorkplane() {
  corWorkplaneData& current = shared_->CurrentWorkplane;
  // While a cycle holds a workplane of its own, its record stays.
  if (!shared_->CycleWorkplaneOpen) {
    ReadWorkplaneRegisters();
    shared_->ReferenceToolAxis = current.workplane.axes.Row(2);
    if (shared_->WorkplaneDefinition == corWorkplaneDefinition::kMachineAngles)
      WorkplaneFromMachine(current.workplane.origin, shared_->ReferenceToolAxis, current);
  }
  current.angles = current.workplane.GetAngles(shared_->EulerConvention);
  StoreWorkplaneOutput(current);
}

void corWPTransform::StoreWorkplaneOutput(const corWorkplaneData& record) {
  for (std::size_t i = 0; i < axes_.size(); ++i) SetOwn(*axes_[i], record.workplane.axes.m[i]);
  for (int i = 0; i < 3; ++i) {
    const auto index = static_cast<std::size_t>(i);
    SetOwn(*origin_[index], record.workplane.origin.Component(i));
    SetOwn(*angles_[index], record.angles.Component(i) * kDegreesPerRadian);
  }
  for (std::size_t i = 0; i < 3; ++i) storedWorkplane_[i] = *origin_[i]->GetRawRealRef(0);
  for (std::size_t i = 0; i < axes_.size(); ++i) storedWorkplane_[3 + i] = *axes_[i]->GetRawRealRef(0);
  if (shared_->WorkplaneDefinition != corWorkplaneDefinition::kMachineAngles) return;
  const mtkMachineCoordSet& machine = record.machineCoords;
  // With no machine axes there is no value to give.
  if (machine.values.empty()) return;
  for (const utlSafePointer<corRegBase>& reg : registers_->WorkplaneAxisRegisters) {
    if (!reg) continue;
    std::size_t index = utlBstring::npos;
    if (reg->GetKind() == corRegisterMap::kDynamic) {
      const utlBstring& axisName = static_cast<const corRegDynamic&>(*reg).AxisName;
      if (!axisName.empty()) index = machine.names.find(axisName[0]);
    }
    // A letter the machine does not have reads the first axis.
    if (index == utlBstring::npos || index >= machine.values.size()) index = 0;
    SetOwn(*reg, machine.values[index]);
  }
}

bool corWPTransform::WorkplaneRegistersChanged() const {
  for (std::size_t i = 0; i < 3; ++i)
    if (!(*origin_[i]->GetRawRealRef(0) == storedWorkplane_[i])) return true;
  for (std::size_t i = 0; i < axes_.size(); ++i)
    if (!(*axes_[i]->GetRawRealRef(0) == storedWorkplane_[3 + i])) return true;
  return false;
}

bool corWPTransform::CheckToolAxis() {
  corPoint& toolAxis = Group(9);
  const matVector3D& reference = shared_->ReferenceToolAxis;
  if (GlobalValues(toolAxis).AngleTo(reference) <= kToolAxisTolerance) return false;
  const double v[3] = {reference.x, reference.y, reference.z};
  SetGlobalValues(toolAxis, v);
  return true;
}
