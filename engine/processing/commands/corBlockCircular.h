#pragma once
// Every arc command but the arc start: KC, JC, IC (an arc in the XY, XZ or
// YZ plane), LC (an arc the engine linearises), CM (an intermediate point
// of the input's arc) and EC (its end point). The redirect decides, from
// the arc state that the arc start left, whether the arc goes out with the
// plane's template (optionally split at the quadrant boundaries), as the
// engine's chord points, or as the input's own points (linear moves).
//
// Angles are measured in the plane from its first axis towards its second.
#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/util/utlRingList.h"
#include "engine/processing/commands/corRegisterSlots.h"
#include "engine/processing/motion/corArcChords.h"
#include "engine/processing/template/corBlockBase.h"

class corBlockCircular : public corBlockBase {
 public:
  // Arc kinds, by code.
  enum Kind : int { kXY = 1, kXZ = 2, kYZ = 3, kLinearized = 4, kMiddlePoint = 5, kEndPoint = 6 };

  corBlockCircular(int arcKind, utlSafePointer<corRegisterMap> registerMap,
                   utlSafePointer<corWordFormatMap> wordFormats, utlSafePointer<corWPTransform> transform,
                   utlSafePointer<corSharedData> shared, utlSafePointer<corInfoOutput> output);

  int HasRedirect() override { return 1; }
  // The code to run for this arc command; empty runs nothing.
  utlBstring GetRedirect(const utlBstring& code) override;
  // Positions the end point and prepares the arc's pieces or points.
  utlBstring BeginOutput() override;
  // One piece or one point into the registers.
  void DoAction() override;

  // The register ids of the plane whose first and second axes are a and b.
  void SetPlaneIds(char16_t a, char16_t b);
  // The start and end points coincide at the output resolution.
  int IsFullCircle();
  // The CAM swept a whole turn, flat or helical: its end meets its start
  // across the axis (corClassifySweep, judged when the arc is prepared).
  int IsWholeTurn();
  // Incremental centre and end point words count from the arc's start.
  void SetIncrementalReferences();
  // Chord points within the arc tolerance AT, the start left out.
  void LinearizeArc();
  // Start, quadrant boundary points and end.
  void SplitAtQuadrants();
  // Start, the point halfway round and end.
  void SplitInHalves();
  // Loads the next piece into the registers; 1 while another follows.
  int NextQuadrantSegment();

  int GetArcKind() const { return ArcKind; }
  // Points still to be written, each (first, second, axial) in the plane;
  // the axial value is the arc's share of its change along the plane's
  // normal (0 for a flat arc, whose axis coordinate is left alone).
  utlRingList<matVector3D>& GetLinearPoints() { return LinearPoints; }
  utlRingList<matVector3D>& GetQuadrantPoints() { return QuadrantPoints; }

 private:
  // The arc as the CAM gave it: the arc start's input, and this command's
  // unpositioned end and tool axis.
  corArcInput CamArc();
  // In tilted work, the tool axis turns along the arc.
  bool ToolTurnsAlong(const corArcInput& arc);
  // Appends, reusing a spent item where there is one.
  void Append(utlRingList<matVector3D>& list, const matVector3D& point);
  // Moves the first point to the spent items.
  void DropFirst(utlRingList<matVector3D>& list);
  void DropAll(utlRingList<matVector3D>& list);
  // Start, end and centre from the plane's registers into AA.
  void SetArcAngle();
  // AA for the whole arc: an arc that ends where it starts in its plane
  // turns once round. Notes the arc's axis coordinate at both ends.
  void SetWholeArc();
  // The axis coordinate at angle `theta` (radians) of a helical arc: its
  // share of the change from start to end by the sweep passed.
  double AxialAt(double theta, double startAngle, double sweep) const;
  // The centre moved across the chord onto the line of points equally far
  // from start and end (nearest to where it came), and RD its distance from
  // them: the data may disagree within the reader's tolerance, but a
  // control refuses an arc whose radii at start and end differ.
  void MakeRadiiAgree();
  // The angle unit of AA in radians: degrees unless the option file says radians.
  double AngleFactor() const;
  // 10 to the power minus X's decimal places.
  double OutputResolution();
  // The centre's machine position (its global values in I, J, K), from two
  // points of the arc positioned before the end point; the start is the
  // machine's already (corBlockCircularCentre.cpp).
  void PlaceCentre(const corArcInput& arc);
  // A whole helical turn in one block cuts a whole turn only where the
  // words of its end meet its start's in the plane: else the control cuts
  // an arc of next to no sweep.
  bool WrittenEndsMeetInPlane();

  // The registers an arc command reaches, bound once per register-map
  // generation. An axis's end, start and centre slots follow X, Y, Z.
  // kUnset is the empty id, the plane's ids of an LC before its first plane.
  enum Slot : std::size_t {
    kX,
    kY,
    kZ,
    kXB,
    kYB,
    kZB,
    kI,
    kJ,
    kK,
    kIT,
    kJT,
    kKT,
    kPL,
    kMM,
    kAA,
    kRD,
    kAT,
    kUnset,
    kSlots
  };
  static constexpr std::size_t kStartOf = kXB - kX, kCentreOf = kI - kX;
  corRegBase& Reg(std::size_t slot) { return slots_.Get(*RegisterMap, slot); }
  corRegisterSlots<kSlots> slots_{{u"X", u"Y", u"Z", u"XB", u"YB", u"ZB", u"I", u"J", u"K", u"IT", u"JT", u"KT", u"PL",
                                   u"MM", u"AA", u"RD", u"AT", u""}};

  int ArcKind;
  // The plane's registers, as slots.
  std::size_t StartFirstId = kUnset, StartSecondId = kUnset;
  std::size_t EndFirstId = kUnset, EndSecondId = kUnset;
  std::size_t CentreFirstId = kUnset, CentreSecondId = kUnset;
  std::size_t StartAxialId = kUnset, EndAxialId = kUnset;  // the coordinate along the plane's normal
  int Clockwise = 0;
  int LinearPlane = 0;  // 1 XY, 2 XZ, 3 YZ; 0 until set
  utlRingList<matVector3D> LinearPoints;
  utlRingList<matVector3D> QuadrantPoints;
  utlRingList<matVector3D> spentPoints_;  // items kept so that a long arc allocates once
  // The arc's axis coordinate at its start and end (local values), and
  // whether they differ: only a helical arc moves it piece by piece.
  double startAxial_ = 0.0;
  double endAxial_ = 0.0;
  bool helical_ = false;
  bool wholeTurn_ = false;
  // The arc goes out piece by piece from QuadrantPoints.
  bool piecewise_ = false;
  // The registers the LC points go to, and their decimal places.
  corRegBase* linearFirst_ = nullptr;
  corRegBase* linearSecond_ = nullptr;
  corRegBase* linearAxial_ = nullptr;
  int linearDecimals_ = 0;
};
