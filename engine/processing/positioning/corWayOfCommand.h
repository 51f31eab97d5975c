#pragma once
// The planner's way for the commands that bring the tool onto the CAM's next
// start, from what the registers hold: the first move of a tool (BR), a from
// point's way or a turn's (FR), a drilling cycle's start and its holes; and
// where the tool stands once a command is written. The blocks call these;
// the rule itself is corPositioningPlanner::PlanWay.
#include <string_view>

#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/util/utlInfoOutput.h"

// The pose in the point registers X Y Z and IT JT KT (global values).
void corPoseOfRegisters(corRegisterMap& registers, double pose[6]);

// The CAM's next start of `kind` at `pose` (global tip, then tool axis),
// against where the tool stands (the positioning state's ToolPose): whether
// the rotary axes turn for it and whether it lies along the tool. Its
// heights are the machine's answer, which the block sets once the
// transformer has it.
corCamNext corNextStart(const corSharedData& shared, corNextKind kind, const double pose[6]);

// Whether the move `code` about to be sent is a tool's first move (BR) from
// where the machine's place is not known (the program's start, the
// changer). No way leads there from the last position the transformer
// took (an earlier tool's, at a limit of its rotary axes maybe): the
// transformer places the machine there afresh, choosing the rotary axes
// from their home as the option file turns them at the top of the way.
bool corPlacesMachine(const corSharedData& shared, std::u16string_view code);

// Whether the move `code` about to be sent goes unlinearised. A tool change
// leaves the next move unlinearised: right for a rapid, but a cut would
// leave its line by as much as the rotary axes turn. The first move of a
// tool comes from where the tool's place is not known (the changer): the
// option file's first move (BR) turns the rotary axes onto its tool axis
// at the top of its way, before the tool comes down along it, never along
// a cut. A drilling cycle's hole is positioned, not cut: the control makes
// it in one block, and a hole along another tool axis turns the table clear
// of the part (the way onto it), never along the way to the hole.
void corChooseLinearisation(corSharedData& shared, std::u16string_view code, bool cuts);

// The first move of a tool (BR): the way from the changer, or from where
// the machine stands at the program's start, onto the move's point at
// `height` (a rapid's point, a cut's start, or, where a drilling cycle is
// to come, its R plane over the first hole).
void corPlanFirstMove(corRegisterMap& registers, corSharedData& shared, const corCamNext& next, double height);

// Whether the way block (FR) writes a way: the option file defines one,
// and the machine stands somewhere (or the program's first move asks for
// one from wherever it stands).
bool corFromWayDue(const corPositioningState& state);

// The way block's way onto its point at `height` (a from point, a turn's
// pose, the program's first move's start), as the positioning state's
// WayTarget says; the tool then stands where the way leaves it.
void corPlanWayOnto(corSharedData& shared, corCamNext next, double height);

// A drilling cycle's start over its first hole at `height`, whose top lies
// `belowPoint` under the point and whose R plane `clearance` over its top.
void corPlanCycleStart(corRegisterMap& registers, corSharedData& shared, corCamNext next, double height,
                       double belowPoint, double clearance);

// A further hole of the cycle at `height`, its top `belowPoint` under it.
void corPlanHole(corSharedData& shared, corCamNext next, double height, double belowPoint);

// The command `code` is written: where the tool now stands (a CAM move
// leaves it at its Z), and its way is no more asked for.
void corCommandWritten(corRegisterMap& registers, corSharedData& shared, std::u16string_view code);

// The program starts: where the machine stands is not known; the ways'
// heights are compared to half a digit of the Z word (`decimals`).
void corPositioningAtProgramStart(corSharedData& shared, int decimals);
