// The positioning planner's way for the option file's script: the script
// writes the way's blocks, the planner decides its heights.
#include <cmath>

#include "engine/processing/positioning/corPositioningPlanner.h"
#include "engine/processing/services/corEngineServices.h"

namespace {

// A height that is NaN reaches the script as an empty Variant, which keeps it apart from a real
// height of 0.
qvcom::Variant Height(double value) { return std::isnan(value) ? qvcom::Variant() : qvcom::Variant(value); }

}  // namespace

qvcom::Variant corEngineServices::PositioningWay(const utlBstring& part) {
  const corWay& way = state_.SharedData.Positioning.Way();
  const std::u16string_view name = part;
  if (name == u"RISE") return Height(way.rise);
  if (name == u"TRAVEL") return Height(way.travel);
  if (name == u"DOWN") return Height(way.down);
  if (name == u"LEVEL") return Height(way.level);
  if (name == u"TURN") return qvcom::Variant(way.turns);
  if (name == u"FEED") return qvcom::Variant(way.feeds);
  // Names must match exactly, capitals included, so "rise" ends here. No value is returned after
  // this call, so it relies on Fail not returning.
  Fail(0, kUnknownWayPart,
       u"Function 'PositioningWay()' knows no part '%1' of a way: RISE, TRAVEL, DOWN, LEVEL, TURN or FEED",
       part.c_str());
}

void corEngineServices::PositioningHeights(double clearance, double approach) {
  // NaN and both infinities are refused before the planner is reached, so a refused call leaves
  // the way's heights as they were.
  if (!std::isfinite(clearance) || !std::isfinite(approach))
    Fail(0, kHeightNotFinite, u"Function 'PositioningHeights()' takes finite heights only");
  corPositioningPlanner(state_.SharedData.Positioning).HeightsGiven(clearance, approach);
}
