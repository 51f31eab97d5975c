#include "engine/foundation/geometry/corWPTransform.h"

#include <bit>
#include <limits>

#include "engine/foundation/registers/corCoordCtrlLink.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"

namespace {

struct GroupDefinition {
  int number;
  const char16_t* ids[3];
  bool vector;
};

// In the order of the transform's members.
constexpr GroupDefinition kGroups[] = {
    {1, {u"X", u"Y", u"Z"}, false},    {9, {u"IT", u"JT", u"KT"}, true},  {10, {u"IF", u"JF", u"KF"}, true},
    {2, {u"XF", u"YF", u"ZF"}, false}, {3, {u"XB", u"YB", u"ZB"}, false}, {4, {u"I", u"J", u"K"}, false},
    {5, {u"XA", u"YA", u"ZA"}, true},  {7, {u"CX", u"CY", u"CZ"}, false}, {6, {u"BX", u"BY", u"BZ"}, false},
    {8, {u"VI", u"VJ", u"VK"}, true},
};

// The order in which the groups are converted.
constexpr int kConversionOrder[] = {1, 2, 3, 4, 5, 7, 6, 8, 9, 10};
// The groups whose local values follow a switch of the local workplane.
constexpr int kSwitchedGroups[] = {5, 4, 3, 2, 1, 9, 10};

constexpr bool IsVectorGroup(int number) { return number == 5 || number == 8 || number == 9 || number == 10; }

}  // namespace

corWPTransform::corWPTransform(utlSafePointer<corRegisterMap> registers, utlSafePointer<corWordFormatMap> formats,
                               utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output)
    : registers_(registers), formats_(formats), shared_(shared), output_(output) {
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    const GroupDefinition& g = kGroups[i];
    groups_[i].Attach(new corPoint(registers_, formats_, &localWorkplane_, &deltaWorkplane_, shared_, output_, g.number,
                                   g.ids[0], g.ids[1], g.ids[2]));
    byNumber_[static_cast<std::size_t>(g.number)] = groups_[i].get();
  }
  CollectMarkBits();
  BindRegisters();
}

void corWPTransform::BindRegisters() {
  const auto find = [&](const char16_t* id) { return registers_->GetRegister(id).get(); };
  mw_ = find(u"MW");
  origin_ = {find(u"XO"), find(u"YO"), find(u"ZO")};
  axes_ = {find(u"O1"), find(u"O2"), find(u"O3"), find(u"O4"), find(u"O5"),
           find(u"O6"), find(u"O7"), find(u"O8"), find(u"O9")};
  angles_ = {find(u"AW"), find(u"BW"), find(u"CW")};
  machineOrigin_ = {find(u"WX"), find(u"WY"), find(u"WZ")};
  feed_ = find(u"F");
}

void corWPTransform::Reset() {
  localActive_ = 0;
  localWorkplane_ = matWorkplane3D();
  deltaWorkplane_.SetIdentity();
  deltaTrivial_ = true;
  deltaMode_ = kNoDelta;
  storedWorkplane_.fill(std::numeric_limits<double>::quiet_NaN());
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    const GroupDefinition& g = kGroups[i];
    groups_[i]->Bind(g.number, g.ids[0], g.ids[1], g.ids[2]);
  }
  CollectMarkBits();
  BindRegisters();
}

// --- Point groups

void corWPTransform::CollectMarkBits() {
  std::uint32_t later = 0;
  bitsApart_ = true;
  for (std::size_t i = std::size(kConversionOrder); i-- > 0;) {
    orderBits_[i] = Group(kConversionOrder[i]).MarkBits();
    if ((later & orderBits_[i]) != 0u) bitsApart_ = false;
    later |= orderBits_[i];
    laterBits_[i] = later;
    for (std::uint32_t bits = orderBits_[i]; bits != 0; bits &= bits - 1)
      placeOfBit_[static_cast<std::size_t>(std::countr_zero(bits))] = static_cast<std::uint8_t>(i);
  }
}

void corWPTransform::Unmark(const corPoint& group) {
  if (shared_) shared_->MarkedPointGroups &= ~group.MarkBits();
}

// A coordinate register outside the groups may keep its bit marked: only
// the groups' bits count.
bool corWPTransform::NoneMarked() const { return shared_ && (shared_->MarkedPointGroups & laterBits_[0]) == 0; }

// A group left unmarked since its registers were last consistent has
// nothing to convert (mode 0): it is passed over without asking it. Where
// groups share a bit, the marks are read again at each turn, since a
// conversion may set them for a later group.
template <class Visit>
void corWPTransform::ForEachMarked(Visit&& visit) {
  if (!shared_) {
    for (int number : kConversionOrder) visit(Group(number), number);
    return;
  }
  const std::uint32_t& marked = shared_->MarkedPointGroups;
  constexpr std::size_t count = std::size(kConversionOrder);
  if (!bitsApart_) {
    for (std::size_t i = 0; i < count; ++i) {
      if ((marked & laterBits_[i]) == 0) return;
      if ((marked & orderBits_[i]) == 0) continue;
      visit(Group(kConversionOrder[i]), kConversionOrder[i]);
    }
    return;
  }
  // Each bit belongs to one place, and a group's conversion sets only its
  // own registers' marks: the places to visit are those of the bits marked
  // now, found once, without passing the places between.
  std::uint32_t places = 0;
  for (std::uint32_t pending = marked & laterBits_[0]; pending != 0; pending &= pending - 1)
    places |= 1u << placeOfBit_[static_cast<std::size_t>(std::countr_zero(pending))];
  for (; places != 0; places &= places - 1) {
    const int number = kConversionOrder[std::countr_zero(places)];
    visit(Group(number), number);
  }
}

void corWPTransform::TransformPoints() {
  if (NoneMarked()) return;
  ForEachMarked([&](corPoint& group, int number) {
    if (group.GetWorkplaneMode() != 0) IsVectorGroup(number) ? group.TransformVector() : group.TransformPoint();
    Unmark(group);  // every marker is 0 now
  });
}

void corWPTransform::TransformPointsBack() {
  if (NoneMarked()) return;
  ForEachMarked([&](corPoint& group, int number) {
    const int mode = group.GetWorkplaneMode();
    if (mode == 0) Unmark(group);
    if (mode != 2) return;
    // The trivial delta workplane converts nothing (its conversions answer
    // the values themselves): they are assigned again as they are.
    if (deltaTrivial_) group.ReassignGlobalValues(mode);
    else
      IsVectorGroup(number) ? group.TransformVectorBack() : group.TransformPointBack();
  });
}

void corWPTransform::RefreshPointRegisters() {
  if (NoneMarked()) return;
  ForEachMarked([&](corPoint& group, int) {
    if (const int mode = group.GetWorkplaneMode(); mode != 0) group.Refresh(mode);
    Unmark(group);  // every marker is 0 now
  });
}

bool corWPTransform::IsWorkplaneOn() { return mwOn_.Reads(mw_); }

void corWPTransform::TransformAll(int force) {
  if (corCoordCtrlLink* control = registers_->AutoCoordCtrl()) control->SetAttachPoint(0);
  const int on = IsWorkplaneOn() ? 1 : 0;
  if (on != localActive_ || (force != 0)) {
    for (int number : kSwitchedGroups) Group(number).MarkGlobalLast();
    localActive_ = on;
  }
  if (on != 0) TransformPoints();
  else
    RefreshPointRegisters();
}

// --- Delta workplane

bool corWPTransform::IsTrivial(const matWorkplane3D& workplane) {
  return workplane.origin.IsZero(matZeroTolerance) && workplane.axes.IsIdentity();
}

void corWPTransform::SetDeltaWorkplane(const matWorkplane3D& workplane, int mode) {
  deltaWorkplane_ = workplane;
  deltaTrivial_ = IsTrivial(deltaWorkplane_);
  deltaMode_ = mode;
}

void corWPTransform::InitModelWorkplane(const matWorkplane3D& model) {
  if (deltaMode_ != kDeltaAbsolute) return;
  deltaWorkplane_.Set(model.axes * (deltaWorkplane_.origin - model.origin),
                      deltaWorkplane_.axes * model.axes.Transpose());
  deltaTrivial_ = IsTrivial(deltaWorkplane_);
  deltaMode_ = kDeltaRelative;
}

void corWPTransform::UpdateWorkplane() {
  TransformPointsBack();
  RefreshPointRegisters();
  if (IsTrivial(deltaWorkplane_)) return;
  ReadWorkplaneRegisters();
  TransformMove(1);
  if (!deltaWorkplane_.axes.IsIdentity() && !shared_->MultiaxisUsed) {
    shared_->MultiaxisUsed = true;
    if (corCoordCtrlLink* control = registers_->AutoCoordCtrl()) control->SetMachiningMode(2);
  }
}

void corWPTransform::ReadWorkplaneRegisters() {
  matVector3D origin(*origin_[0]->GetRawRealRef(0), *origin_[1]->GetRawRealRef(0), *origin_[2]->GetRawRealRef(0));
  matMatrix3D axes;
  for (std::size_t i = 0; i < axes_.size(); ++i) axes.m[i] = *axes_[i]->GetRawRealRef(0);
  // The registers give the workplane in model coordinates.
  if (!IsTrivial(deltaWorkplane_)) {
    origin = deltaWorkplane_.axes * (origin - deltaWorkplane_.origin);
    axes = axes * deltaWorkplane_.axes.Transpose();
  }
  shared_->CurrentWorkplane.workplane.Set(origin, axes);
}
