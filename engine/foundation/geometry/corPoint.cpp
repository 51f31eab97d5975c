/*
 * Converts the values of three coordinate registers between their global set (0) and local set (1)
 * and keeps the markers in step with them. Bind looks the registers up and keeps typed pointers; a
 * conversion then reads one set raw, computes through a workplane, writes with a chosen number of
 * decimals and sets the markers last. Values and SetValues dereference all three pointers, so
 * their callers first check IsBound or rely on a non-zero mode, which an unbound group cannot
 * give.
 */
#include "engine/foundation/geometry/corPoint.h"

#include "engine/foundation/formats/corWordFormatMap.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/util/utlReportedError.h"

corPoint::corPoint(utlSafePointer<corRegisterMap> registers, utlSafePointer<corWordFormatMap> formats,
                   utlSafePointer<matWorkplane3D> localWorkplane, utlSafePointer<matWorkplane3D> deltaWorkplane,
                   utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output, int group,
                   const utlBstring& id1, const utlBstring& id2, const utlBstring& id3)
    : registers_(registers),
      formats_(formats),
      localWorkplane_(localWorkplane),
      deltaWorkplane_(deltaWorkplane),
      shared_(shared),
      output_(output) {
  Bind(group, id1, id2, id3);
}

void corPoint::Bind(int group, const utlBstring& id1, const utlBstring& id2, const utlBstring& id3) {
  group_ = group;
  const utlBstring* ids[3] = {&id1, &id2, &id3};
  for (std::size_t i = 0; i < 3; ++i) {
    coords_[i].id = *ids[i];
    const utlSafePointer<corRegBase> reg = registers_->GetRegister(*ids[i]);
    // The cast is made only for kind 1. One missing or different register leaves a null here, and
    // a single null makes IsBound false for the whole group.
    coords_[i].reg = reg && reg->GetKind() == 1 ? static_cast<corRegCoord*>(reg.get()) : nullptr;
  }
  markBits_ = 0;
  // The group bits are combined with OR, so registers of the same point group add their bit once.
  if (IsBound())
    for (const Coordinate& c : coords_) markBits_ |= corRegCoord::GroupBit(c.reg->GetPointGroup());
}

void corPoint::FailMixedWorkplanes() const {
  if (output_)
    output_->Error(0, 62,
                   u"Operations with a point in both (global & local) workplanes in one place isn't allowed. "
                   u"Point (%1, %2, %3)",
                   coords_[0].id.c_str(), coords_[1].id.c_str(), coords_[2].id.c_str());
  throw utlReportedError();
}

matVector3D corPoint::Values(int which) const {
  return matVector3D(*coords_[0].reg->GetRawRealRef(which), *coords_[1].reg->GetRawRealRef(which),
                     *coords_[2].reg->GetRawRealRef(which));
}

int corPoint::FormatDecimals(corRegCoord& reg) const {
  return formats_->GetFormat(reg.GetFormatIndex()).GetDecPlaces();
}

void corPoint::SetValues(const matVector3D& v, int which, bool formatDecimals) {
  for (int i = 0; i < 3; ++i) {
    corRegCoord& reg = *coords_[static_cast<std::size_t>(i)].reg;
    reg.SetReal(v.Component(i), formatDecimals ? FormatDecimals(reg) : reg.GetDecimals(), which);
  }
}

void corPoint::SetMarkers(int marker) {
  for (Coordinate& c : coords_) c.reg->SetMarker(marker);
}

void corPoint::MarkGlobalLast() {
  if (IsBound()) SetMarkers(corRegCoord::kGlobalLast);
}

void corPoint::TransformThroughLocal(bool vector) {
  // Read before anything is written: mixed markers raise here, while values and markers are still
  // as they were.
  const int mode = GetWorkplaneMode();
  if (!IsBound()) return;
  const matWorkplane3D& local = *localWorkplane_;
  if (mode == 2) {
    const matVector3D global = Values(0);
    SetValues(vector ? local.VectorToLocal(global) : local.PointToLocal(global), 1, true);
  } else if (mode == 1) {
    const matVector3D inLocal = Values(1);
    SetValues(vector ? local.VectorFromLocal(inLocal) : local.PointFromLocal(inLocal), 0, true);
  }
  // Also reached in mode 0, where no value is computed and only the markers are set.
  SetMarkers(corRegCoord::kConsistent);
}

void corPoint::TransformThroughDelta(bool vector) {
  if (GetWorkplaneMode() != 2) return;
  const matWorkplane3D& delta = *deltaWorkplane_;
  const matVector3D model = Values(0);
  // The result replaces the global values it was computed from, so a second call would apply the
  // delta workplane again.
  SetValues(vector ? delta.VectorToLocal(model) : delta.PointToLocal(model), 0, false);
  // Leaves the group in mode 2, so a following TransformPoint or TransformVector derives the local
  // values from the new global ones.
  SetMarkers(corRegCoord::kGlobalLast);
}

void corPoint::ReassignAssigning() {
  SetValues(Values(0), 0, false);
  SetMarkers(corRegCoord::kGlobalLast);
}

void corPoint::RefreshAssigning(int mode) {
  if (!IsBound()) return;
  if (mode == 2) SetValues(Values(0), 1, false);
  if (mode == 1) SetValues(Values(1), 0, false);
  // Mode 0 copies neither set and still brings a bound group's markers to the consistent state.
  SetMarkers(corRegCoord::kConsistent);
}
