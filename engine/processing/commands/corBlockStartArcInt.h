#pragma once
// The start of an arc (CI): passes the arc's start point and centre through
// the transformer, chooses the arc's plane and direction, and sets the arc
// state that decides how the arc's CM and EC commands are written: as arcs,
// linearised by the engine (in a plane of the machine, or in the arc's own
// plane where the tool is tilted), or replaced by the input's points.
#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/geometry/mtkKinematicChain.h"
#include "engine/processing/commands/corRegisterSlots.h"
#include "engine/processing/template/corBlockBase.h"

class corBlockStartArcInt : public corBlockBase {
 public:
  using corBlockBase::corBlockBase;

  utlBstring BeginOutput() override;
  // Plane, direction and arc state.
  void BeforeEvaluate() override;

  // d < 0: clockwise; otherwise counter-clockwise.
  void SetDirection(double d);
  // With a tilted tool axis: the plane whose machine axis the arc axis lies
  // along; the axis becomes that principal axis (reversed when it points
  // against the machine axis, and then flip is 1). 0 when a plane was found
  // and the option file enables arcs in it, 1 otherwise (plane then empty
  // when none was found).
  int MachinePlane(matVector3D& axis, utlBstring& plane, int& flip);

 private:
  // Every way out of the plane choice that gives up on arcs: the input's points.
  void UseInputPoints();
  // Chords in the arc's own plane, cut through the transformer (the input's
  // points where the option file writes no arc and takes them for all).
  void UseOwnPlaneChords();

  // The registers an arc start reaches, bound once per register-map generation.
  enum Slot : std::size_t { kXB, kYB, kZB, kI, kJ, kK, kIT, kJT, kKT, kMM, kRD, kXA, kYA, kZA, kXP, kOT, kPL, kSlots };
  corRegBase& Reg(std::size_t slot) { return slots_.Get(*RegisterMap, slot); }
  corRegisterSlots<kSlots> slots_{{u"XB", u"YB", u"ZB", u"I", u"J", u"K", u"IT", u"JT", u"KT", u"MM", u"RD", u"XA",
                                   u"YA", u"ZA", u"XP", u"OT", u"PL"}};
};
