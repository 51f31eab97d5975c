#pragma once
// Test helper: the product table of the ways the post adds between two CAM
// records. Every row is a small program: a state the tool is left in (the
// program's start, a tool change, a cut, a G98 or G99 cycle group, 3+2 work
// on another workplane, continuous work, in continuous work also with the
// rotary axes wound near their limit, a G98 or G99 group along another
// tool axis whose hole tops lie above their points), then a next first
// move (a RAPID, a GOTO at feed, a FROM above, beside or below the first
// cut, an arc, an arc of nearly a whole turn, a helix, a G98 or G99 cycle
// whose R plane lies below the clearance height, above it or above where
// the tool stands, a circle on from the CAM's last point), on a machine
// (the 3-axis example, the 5-axis example in 3+2 work, in continuous
// work). In continuous work a next move from a FROM
// also comes with a FROM of three words, given while multi-axis work is
// off (the tool stands along the workplane's z axis there), whose first
// cut leans another way. Between where the tool stands and the next
// start stands a boss, and cycles get the part under their holes and a
// boss between them: the obstacles a way may not pass through.
#include <string>
#include <vector>

#include "tests/programs/testing/ExampleMachineKinematics.h"

namespace qvtest {

enum class TableState {
  kProgramStart,
  kAfterToolChange,
  kAfterCut,
  kAfterG98Group,
  kAfterG99Group,
  kAfterOtherWorkplane,
  kAfterContinuousWork,
  // A G98 or G99 group along another tool axis (3+2: another workplane;
  // the 3-axis machine: the part's frame moved aside), its holes' tops
  // above their points (the holes' feet), the next move straight after it.
  kAfterG98GroupElsewhere,
  kAfterG99GroupElsewhere
};
enum class TableMove {
  kRapid,
  kCutAtFeed,
  kFromAbove,
  kFromBeside,
  kFromBelow,
  kArc,
  kNearlyFullTurn,
  kHelix,
  kG98BelowClearance,
  kG98AboveClearance,
  kG98AboveTheTool,
  kG99BelowClearance,
  kG99AboveClearance,
  kG99AboveTheTool,
  // A circle straight on from the CAM's last point (no RAPID nor FROM
  // between): the states that leave one.
  kArcOnFromTheLastPoint
};
enum class TableMachine { kThreeAxis, kThreePlusTwo, kContinuous };
// How the next move's FROM is given: as the work under way gives points (six
// words in continuous work, along the first cut's axis), or of three words
// before multi-axis work goes on, the first cut leaning another way.
enum class TableFrom { kAsTheWork, kThreeWordsBeforeMultiaxis };
// Where the work before left the rotary axes in continuous work: as it
// went, or wound by most of a turn of C round the upright, near the end of
// C's travel; the next toolpath then stands within a degree of the upright
// and its last cut leans away from there, C turning far.
enum class TableRotary { kAsTheWork, kWoundNearItsLimit };

struct TableRow {
  TableState state;
  TableMove move;
  TableMachine machine;
  TableFrom from = TableFrom::kAsTheWork;
  TableRotary rotary = TableRotary::kAsTheWork;
  std::string Name() const;
};

// Every row of the product; a 3-axis machine has no continuous work, and a
// FROM of three words before multi-axis work comes only in continuous work
// with a next move from a FROM. Axes wound near their limit come only in
// continuous work after a tool change or continuous work, before a next
// move that is no cycle.
std::vector<TableRow> PositioningTableRows();

// The rows CI runs: every state on every machine once, the next moves
// turning through their values so that each comes at least once; every
// state once with a FROM of three words, the moves from a FROM turning; and
// each state with wound axes with a cut at feed and one other move.
std::vector<TableRow> PositioningTableSample();

// The frame the row's heights are along: the next toolpath's workplane
// (the tool axis of its continuous work), in part coordinates.
struct TableFrame {
  Vector3 origin, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  Vector3 ToPart(const Vector3& local) const;
  Vector3 ToLocal(const Vector3& part) const;
};

// A box in the frame, from below the part up to `top`: no move may pass
// through it. One that stands where the tool stood before the next
// toolpath binds only the moves after the NEXT toolpath starts, and only
// where they come into it (the way up out of it starts there).
struct TableObstacle {
  double x0, x1, y0, y1, top;
  std::string what;
  bool onlyComingIn = false;
};

struct TableProgram {
  std::string cldata;
  std::string optionFile;  // "mill3axis.qvopt" or "mill5axis_ac.qvopt"
  bool fiveAxis = false;
  TableFrame frame;
  std::vector<TableObstacle> obstacles;
};

TableProgram MakeTableProgram(const TableRow& row);

// The first move of the NC program whose tool tip passes through one of
// the obstacles (sampled along each block as the control moves the axes,
// the tip read back through the 5-axis machine's kinematics where it has
// one), or an empty text. A drilling cycle's hole is read as the control
// makes it; its own moves down the hole and back are not looked at.
std::string ObstacleFault(const std::string& nc, const TableProgram& program);

}  // namespace qvtest
