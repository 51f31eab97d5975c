/*
 * Walks the children of a model's root once, in the constructor, and sorts what it meets into a
 * running sum of cutting times, an optional command list and a list of nodes for the preload scan.
 * Preload later feeds that last list to the scan between its Begin and End, so the tree is not
 * walked again.
 */
#include "engine/processing/preload/corModelScan.h"

#include <string>

#include "compat/text/numbers.h"
#include "compat/xml/document.h"
#include "engine/processing/preload/corPreloadScan.h"

corModelScan::corModelScan(const qvxml::Document* model, bool keepCommands) {
  if (!model) return;
  const qvxml::Node root = model->DocumentElement();
  const bool sumsCuttingTimes = root.IsElementNamed("PROGRAM");
  // Handles moved in place: no handle is made per node of a large model.
  qvxml::Node node = root;
  for (node.MoveToFirstChild(); node; node.MoveToNextSibling()) {
    if (node.Type() == qvxml::NodeType::kElement) {
      node.PrefetchNextSibling(kCommandBytes);
      if (keepCommands) commands_.Append(node);
      if (sumsCuttingTimes) AddCuttingTimes(node);
    }
    // Stands outside the element check, so the name alone decides here, and a node can be both a
    // command and a preload node.
    if (corPreloadScan::ChangesLists(node.BaseNameUtf8())) preloadNodes_.push_back(node);
  }
}

void corModelScan::AddCuttingTimes(const qvxml::Node& command) {
  // Every parameter is looked at; only the few cutting times are read.
  qvxml::Node param = command;
  for (param.MoveToFirstChild(); param; param.MoveToNextSibling()) {
    // A command with several TM parameters adds each of them.
    if (!param.IsElementNamed("TM")) continue;
    std::u16string text;
    param.TextInto(text);
    cuttingTime_ += qvtext::ParseDoublePrefix(std::u16string_view(text));
  }
}

void corModelScan::Preload(corPreloadScan& scan, corSharedData& shared) const {
  scan.Begin();
  for (const qvxml::Node& node : preloadNodes_) scan.ModelCommand(node);
  scan.End(shared);
}
