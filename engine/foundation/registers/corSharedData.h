#pragma once
// The one record of settings and run state that every part of the engine
// shares: the option file's configuration, the state that blocks hand to one
// another during a run, the two workplane records, the links to the
// transformer and the script, and the preload lists. The engine object holds
// one and hands utlSafePointer links to it to the parts it creates.
//
// Reset puts the run state back before an option file is read and after
// every run; the option file's number and line settings, the links and a few
// flags that span runs are kept. The hand-overs between one positioning and
// the next (SkipNextLinearization, CompositeProbeRedirected) are cleared, so
// that a run that failed half-way leaves nothing for the next.
#include <cstdint>
#include <string_view>

#include "compat/object/unknown.h"
#include "engine/foundation/geometry/ImxsTrsLink.h"
#include "engine/foundation/geometry/corWorkplaneData.h"
#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/registers/corPositioningState.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"

class corPreloadInfoList;
class corScriptCalls;

class corSharedData {
 public:
  corSharedData() = default;
  // Back to the state before an option file (see the class comment).
  void Reset();

  // A per-user setting of the product ("IsCustomUserName", "UserName"): a
  // string up to its first NUL, a 32-bit number as its decimal text; empty
  // for a missing key or value and for any other type.
  static utlBstring ReadUserSetting(std::u16string_view name);

  int Units = 2;  // output units: 0 mm, 1 inch, 2 those of the input
  int AngularUnits = 0;  // 0 degrees, 1 radians
  utlBstring DecimalSeparator = u".";
  utlBstring ExponentLetter = u"e";
  utlBstring LineEnd;
  utlBstring WordSeparator;
  int TrimSpaces = 0;
  utlBstring TimeFormat;  // strftime pattern of the time register
  utlBstring DateFormat;  // strftime pattern of the date register
  int SplineStarted = 0;
  int ArcToleranceMode = 0;
  // 2 arc templates, 3 linearised by the engine, 4 the input's points, 5 the
  // engine's chords in the arc's own plane, each a cut through the transformer
  int ArcState = 0;
  double MaxArcRadius = 0.0;
  double MinArcRadius = 0.0;
  int CircularEnabled = 0;
  int QuadrantMode = 0;
  int LinearizationSource = 0;
  int ArcClockwise = 0;
  // The arc's start, centre and axis as they came, before the machine was
  // positioned: the centre is no position (it may lie beyond the axes'
  // travel), so the arc's end places it from points the tool goes through.
  matVector3D ArcInputStart, ArcInputCentre, ArcInputAxis;
  matVector3D ArcInputToolAxis;  // the tool axis at the arc's start
  // The last of the CAM's points along the arc that keep the tool on that
  // axis (the start where none does): the tool turns only after it.
  matVector3D ArcInputToolKeptTo;
  // The arc's end has gone to the linear move, which cuts the arc's chords
  // in its own plane (ArcState 5) in place of one line to the end.
  int ArcChordsPending = 0;
  int LinearizeXY = 1;  // arcs disabled per plane
  int LinearizeXZ = 1;
  int LinearizeYZ = 1;
  int ToolpathIndex = -1;
  int MultiaxisOn = 0;
  int MultiaxisUsed = 0;
  int EulerConvention = -1;
  int MultiaxisToleranceSource = 0;
  int MultiaxisLinearization = 0;
  qvcom::ComPtr<ImxsTrsLink> Transformer;  // one reference; kept by Reset
  int DrillClearPlaneOrigin = 5;
  int DrillFirstDepthOrigin = 5;
  int DrillHoleTopOrigin = 5;
  int DrillTotalDepthOrigin = 5;
  int DrillRetract2ndHeightOrigin = 5;
  int DrillClearPlaneNegative = 0;
  int DrillFirstDepthNegative = 0;
  int DrillHoleTopNegative = 0;
  int DrillPeckDepthNegative = 0;
  int DrillTotalDepthNegative = 0;
  int DrillRetract2ndHeightNegative = 0;
  int MultiaxisDrilling = 0;
  int CycleWorkplaneOpen = 0;  // a cycle opened a local workplane of its own
  corWorkplaneData CurrentWorkplane;
  corWorkplaneData SavedWorkplane;
  int WorkplaneDefinition = 0;  // 0 none, 1 machine angles, 2 Euler angles
  // The run's script, owned by the script host, which clears the link when it
  // releases the script; kept by Reset.
  utlSafePointer<corScriptCalls> ScriptDispatch;
  int ProcessingMode = 0;  // 0 normal, 1 preview, 2 debug; the engine's own copy
  int ControllerModelChanged = 1;
  int MultiaxisDrillAvoidACC = 0;
  utlSafePointer<corPreloadInfoList> ToolList;
  utlSafePointer<corPreloadInfoList> ToolpathList;
  int ThreeAxisProgram = 0;
  int LineCounter = 0;
  int SkipNextLinearization = 0;  // set by tool changes and moves, cleared by the next multi-axis position
  utlBstring UserParameterPrefix;  // "udp_" once reset
  int CompositeProbeRedirected = 0;
  matVector3D ReferenceToolAxis;
  int StartPending = 0;  // set at the end of PS, cleared by the first TP or move after it
  int WarnedNoFeed = 0;  // a cut before any programmed feed was reported (once a run)
  // The from point as the toolpath gave it (model coordinates, point then
  // tool vector). Positioning the transformer there writes the machine's
  // answer back into XF..KF; a later positioning at the from point takes
  // these values, not that answer.
  double FromPoint[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  int FromPointKept = 0;  // FromPoint holds a from point of this run
  int FromPointInput = 0;  // what the input gave of XF..KF since FromPoint was taken (corFromPoint.h)
  int FromPointHasAxis = 0;  // the kept from point came with a tool axis of its own
  // Where the last position sent to the transformer put the tool on the part
  // (global coordinates, tip then tool axis). X Y Z and IT JT KT hold the
  // machine's answer after a block, which is no point of the part.
  double ToolPose[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 1.0};
  // Where the machine stands and which added move is still due; written only
  // by the positioning planner (corPositioningState.h).
  corPositioningState Positioning;
  // Point groups (bit n: group n) whose registers may carry a marker of 1
  // or 2 (corRegCoord::SetMarker); every group is taken as marked after a reset.
  std::uint32_t MarkedPointGroups = ~0u;
};
