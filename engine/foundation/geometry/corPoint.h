#pragma once
// One point group: the three coordinate registers of a point or a vector
// (X, Y, Z; I, J, K; IT, JT, KT ...). Each register keeps a global value
// (base coordinates) and a local value (the local workplane) with a marker
// of which was set last; the group brings the other value in line, applies
// the delta workplane to new global values, or copies one to the other.
//
// Every conversion first checks the markers: a group whose registers mix a
// global and a local assignment is error 62, raised as utlReportedError.
#include <array>

#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/geometry/matWorkplane3D.h"
#include "engine/foundation/registers/corRegCoord.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlSafePointer.h"

class corRegisterMap;
class corSharedData;
class corWordFormatMap;

class corPoint {
 public:
  // Registers are found by id in the register map; an id that names no
  // coordinate register leaves the group inert.
  corPoint(utlSafePointer<corRegisterMap> registers, utlSafePointer<corWordFormatMap> formats,
           utlSafePointer<matWorkplane3D> localWorkplane, utlSafePointer<matWorkplane3D> deltaWorkplane,
           utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output, int group, const utlBstring& id1,
           const utlBstring& id2, const utlBstring& id3);
  virtual ~corPoint() = default;
  corPoint(const corPoint&) = delete;
  corPoint& operator=(const corPoint&) = delete;

  // Finds the registers again: the register map builds new ones at each reset.
  void Bind(int group, const utlBstring& id1, const utlBstring& id2, const utlBstring& id3);

  // 2 when a register's global value was set last, else 1 when a local one
  // was, else 0 (nothing to convert). Asked for every marked group several
  // times a move: the markers are read in line, the error out of line.
  int GetWorkplaneMode() {
    if (!IsBound()) return 0;
    const int a = coords_[0].reg->GetMarker(), b = coords_[1].reg->GetMarker(), c = coords_[2].reg->GetMarker();
    const bool global = a == corRegCoord::kGlobalLast || b == corRegCoord::kGlobalLast || c == corRegCoord::kGlobalLast;
    const bool local = a == corRegCoord::kLocalLast || b == corRegCoord::kLocalLast || c == corRegCoord::kLocalLast;
    if (global && local) FailMixedWorkplanes();
    return global ? 2 : local ? 1 : 0;
  }
  // Computes the value not set last from the one set last, through the
  // local workplane, with the word format's decimals; all markers then 0.
  void TransformPoint() { TransformThroughLocal(false); }
  void TransformVector() { TransformThroughLocal(true); }
  // New global values are given in model coordinates: the delta workplane
  // turns them into base coordinates (own decimals). Only in mode 2.
  void TransformPointBack() { TransformThroughDelta(false); }
  void TransformVectorBack() { TransformThroughDelta(true); }
  // The same through a delta workplane that converts nothing: the global
  // values assigned again as they are. Only in mode 2.
  void ReassignGlobalValues() { ReassignGlobalValues(GetWorkplaneMode()); }
  // Copies the value set last to the other one, with no workplane; all
  // markers then 0.
  void Refresh() { Refresh(GetWorkplaneMode()); }
  // The same for the mode that GetWorkplaneMode has just answered. Both run
  // for a group on every move: where no assignment can fail, each register
  // takes its value in place, as the assignment would.
  void ReassignGlobalValues(int mode) {
    if (mode != 2) return;
    if (!AllReal()) return ReassignAssigning();
    for (Coordinate& c : coords_) c.reg->ReassignRawGlobal();
  }
  void Refresh(int mode) {
    if (mode != 0 && IsBound() && AllReal()) {
      for (Coordinate& c : coords_) c.reg->CopyRawToOtherSet(mode == 2 ? 0 : 1);
      return;
    }
    RefreshAssigning(mode);
  }
  // Marks every global value as set last, so that the next conversion
  // computes the local values afresh.
  void MarkGlobalLast();

  int GetGroup() const { return group_; }
  // The bits of its registers' point groups in the shared state's marked
  // groups; 0 while the group is inert.
  std::uint32_t MarkBits() const { return markBits_; }
  // Register 0, 1 or 2; null while the group is inert.
  corRegCoord* Register(int index) const { return coords_[static_cast<std::size_t>(index)].reg.get(); }

 private:
  struct Coordinate {
    utlBstring id;
    utlSafePointer<corRegCoord> reg;
  };

  bool IsBound() const { return coords_[0].reg && coords_[1].reg && coords_[2].reg; }
  // Whether every register holds a real: their assignments cannot fail.
  bool AllReal() const {
    return coords_[0].reg->GetValueType() == qvcom::VT_R8 && coords_[1].reg->GetValueType() == qvcom::VT_R8 &&
           coords_[2].reg->GetValueType() == qvcom::VT_R8;
  }
  // Error 62: the group mixes a global and a local assignment.
  [[noreturn]] void FailMixedWorkplanes() const;
  // ReassignGlobalValues and Refresh by assignments, which may fail.
  void ReassignAssigning();
  void RefreshAssigning(int mode);
  // The global (which 0) or local (which 1) values, unrounded.
  matVector3D Values(int which) const;
  // Sets each register's value of the set `which`, with its word format's
  // decimals (or its own decimals).
  void SetValues(const matVector3D& v, int which, bool formatDecimals);
  void SetMarkers(int marker);
  int FormatDecimals(corRegCoord& reg) const;
  void TransformThroughLocal(bool vector);
  void TransformThroughDelta(bool vector);

  std::uint32_t markBits_ = 0;
  utlSafePointer<corRegisterMap> registers_;
  utlSafePointer<corWordFormatMap> formats_;
  utlSafePointer<matWorkplane3D> localWorkplane_;
  utlSafePointer<matWorkplane3D> deltaWorkplane_;
  utlSafePointer<corSharedData> shared_;
  utlSafePointer<utlInfoOutput> output_;
  int group_ = 0;
  std::array<Coordinate, 3> coords_;
};
