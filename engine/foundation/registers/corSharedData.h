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
// the next (CompositeProbeRedirected, the positioning state) are cleared, so
// that a run that failed half-way leaves nothing for the next.
#include <cstdint>
#include <string_view>

#include "compat/object/unknown.h"
#include "engine/foundation/geometry/ImxsTrsLink.h"
#include "engine/foundation/geometry/corWorkplaneData.h"
#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/registers/corPositioningState.h"
#include "engine/foundation/registers/corProcessingMode.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"

class corPreloadInfoList;
class corScriptCalls;

// The output's linear units; kAsInput takes those of the input at the
// program start, which then become the run's.
enum class corLinearUnits : int { kMillimetres = 0, kInches = 1, kAsInput = 2 };
enum class corAngularUnits : int { kDegrees = 0, kRadians = 1 };

// How the option file gives a workplane's turn: none given, the machine's
// rotary axis angles, or Euler angles in EulerConvention's order.
enum class corWorkplaneDefinition : int { kNone = 0, kMachineAngles = 1, kEulerAngles = 2 };

// How the arc that is under way goes out. The numbers stay fixed, so that
// test tables may name a state by its number.
enum class corArcState : int {
  kNone = 0,              // no arc under way
  kWriteArcs = 2,         // the arc templates write it
  kEngineLinearizes = 3,  // the engine's chords in the arc's principal plane
  kInputPoints = 4,       // the input's points along the arc
  kOwnPlaneChords = 5,    // the engine's chords in the arc's own plane, each a cut through the transformer
};

class corSharedData {
 public:
  corSharedData() = default;
  // Back to the state before an option file (see the class comment).
  void Reset();

  // A per-user setting of the product ("IsCustomUserName", "UserName"): a
  // string up to its first NUL, a 32-bit number as its decimal text; empty
  // for a missing key or value and for any other type.
  static utlBstring ReadUserSetting(std::u16string_view name);

  corLinearUnits Units = corLinearUnits::kAsInput;  // the output's
  corAngularUnits AngularUnits = corAngularUnits::kDegrees;
  utlBstring DecimalSeparator = u".";
  utlBstring ExponentLetter = u"e";
  utlBstring LineEnd;
  utlBstring WordSeparator;
  bool TrimSpaces = false;  // blanks at the start of each NC line go
  utlBstring TimeFormat;    // strftime pattern of the time register
  utlBstring DateFormat;    // strftime pattern of the date register
  bool SplineStarted = false;
  int ArcToleranceMode = 0;  // the option file's number; 0 takes the toolpath's tolerance
  corArcState ArcState = corArcState::kNone;
  double MaxArcRadius = 0.0;
  double MinArcRadius = 0.0;
  bool CircularEnabled = false;
  bool QuadrantMode = false;         // arc blocks split at the quadrant boundaries
  bool LinearizationSource = false;  // the engine's chords, not the input's points, replace an arc
  bool ArcClockwise = false;
  // The arc's start, centre and axis as they came, before the machine was
  // positioned: the centre is no position (it may lie beyond the axes'
  // travel), so the arc's end places it from points the tool goes through.
  matVector3D ArcInputStart, ArcInputCentre, ArcInputAxis;
  matVector3D ArcInputToolAxis;  // the tool axis at the arc's start
  // The last of the CAM's points along the arc that keep the tool on that
  // axis (the start where none does): the tool turns only after it.
  matVector3D ArcInputToolKeptTo;
  // The arc's end has gone to the linear move, which cuts the arc's chords
  // in its own plane (corArcState::kOwnPlaneChords) in place of one line to the end.
  bool ArcChordsPending = false;
  bool LinearizeXY = true;  // no arc blocks in this plane
  bool LinearizeXZ = true;
  bool LinearizeYZ = true;
  int ToolpathIndex = -1;
  bool MultiaxisOn = false;
  bool MultiaxisUsed = false;
  int EulerConvention = -1;
  int MultiaxisToleranceSource = 0;
  int MultiaxisLinearization = 0;
  qvcom::ComPtr<ImxsTrsLink> Transformer;  // one reference; kept by Reset
  int DrillClearPlaneOrigin = 5;
  int DrillFirstDepthOrigin = 5;
  int DrillHoleTopOrigin = 5;
  int DrillTotalDepthOrigin = 5;
  int DrillRetract2ndHeightOrigin = 5;
  bool DrillClearPlaneNegative = false;
  bool DrillFirstDepthNegative = false;
  bool DrillHoleTopNegative = false;
  bool DrillPeckDepthNegative = false;
  bool DrillTotalDepthNegative = false;
  bool DrillRetract2ndHeightNegative = false;
  bool MultiaxisDrilling = false;
  bool CycleWorkplaneOpen = false;  // a cycle opened a local workplane of its own
  corWorkplaneData CurrentWorkplane;
  corWorkplaneData SavedWorkplane;
  corWorkplaneDefinition WorkplaneDefinition = corWorkplaneDefinition::kNone;
  // The run's script, owned by the script host, which clears the link when it
  // releases the script; kept by Reset.
  utlSafePointer<corScriptCalls> ScriptDispatch;
  corProcessingMode ProcessingMode = corProcessingMode::kNormal;  // the engine's own copy
  bool ControllerModelChanged = true;
  bool MultiaxisDrillAvoidACC = false;
  utlSafePointer<corPreloadInfoList> ToolList;
  utlSafePointer<corPreloadInfoList> ToolpathList;
  bool ThreeAxisProgram = false;
  int LineCounter = 0;
  utlBstring UserParameterPrefix;  // "udp_" once reset
  bool CompositeProbeRedirected = false;
  matVector3D ReferenceToolAxis;
  bool StartPending = false;  // set at the end of PS, cleared by the first TP or move after it
  bool WarnedNoFeed = false;  // a cut before any programmed feed was reported (once a run)
  // Where the machine stands and which added move is still due; written only
  // by the positioning planner (corPositioningState.h).
  corPositioningState Positioning;
  // Point groups (bit n: group n) whose registers may carry a marker of 1
  // or 2 (corRegCoord::SetMarker); every group is taken as marked after a reset.
  std::uint32_t MarkedPointGroups = ~0u;
};
