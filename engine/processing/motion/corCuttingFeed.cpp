/*
 * Files the missing-feed warning for a feed that is neither rapid nor programmed, and stays silent
 * while WarnedNoFeed in the shared state is set.
 */
#include "engine/processing/motion/corCuttingFeed.h"

#include "compat/text/numbers.h"

void corCheckCuttingFeed(const corRegRate& feed, corSharedData& shared, corInfoOutput& output) {
  if ((feed.Rapid != 0) || (feed.Programmed() != 0) || shared.WarnedNoFeed) return;
  shared.WarnedNoFeed = true;
  output.Message(utlInfoOutput::kWarningKind, 16,
                 u"No feed rate is programmed for this cutting move: it is fed at the minimum feed rate %1",
                 qvtext::FormatDoubleShortestU16(feed.GetMinimum()).c_str());
}
