#pragma once
// Test helper: random 3-axis shop jobs for both example machines, written as
// a CAM system would write them: 3 to 6 toolpaths, drilling and milling,
// whose settings vary from one to the next. Drilling toolpaths name a retract
// mode or none, a peck depth (peck cycles always), a dwell, a hole top or
// none, over holes at several heights; some follow a tool change straight
// into the cycle, some come down from a point of their own over the first
// hole; some run a second cycle straight after the first, over holes at
// other heights; some cut after the cycle at the feed given before it (again
// or not at all). Later toolpaths may start at a FROM point where the last
// move left the tool elsewhere; after a tool change a tall part's FROM may
// stand high over its first cut. Tools are loaded again with or without a
// SPINDL of their own. Milling toolpaths cut lines and arcs of small radius
// and of radii near and past the control's limit of 5000 mm. Metric or inch.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvtest {

struct ShopJob {
  std::string cldata;
  // For each toolpath with a drilling cycle (by its name, as its NC comment
  // gives it), the words every cycle block of it must hold: its retract
  // mode, and its peck depth or dwell where its cycle writes one.
  std::map<std::string, std::vector<std::string>> cycleWords;
};

// The same seed and index give the same job.
ShopJob RandomShopJob(std::uint64_t seed, int index);

}  // namespace qvtest
