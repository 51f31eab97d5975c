#pragma once
// The kinematics tree without the toolkit: "MTD Root" and, below it, the
// machine's base parts, its table chain and its head chain, each joint the
// child of the one before it. Labels only, never translated, every item
// expanded.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/foundation/util/utlBstring.h"

struct ImxsTrsLink;

struct MTDTreeNode {
  utlBstring label;
  std::int32_t parent = -1;  // index of the parent; -1 at the top level
};

class MTDTreeModel {
 public:
  MTDTreeModel() { Build(nullptr); }

  // Deletes every item and builds the tree from the transformer's chain
  // (nothing below the root without one). A failed call to the chain ends
  // the build: what was inserted stays.
  void Build(ImxsTrsLink* transformer);

  // Items in insertion order; a parent always comes before its children.
  const std::vector<MTDTreeNode>& Items() const { return items_; }
  // Called after every build, for a view.
  void SetRebuilt(std::function<void()> rebuilt) { rebuilt_ = std::move(rebuilt); }

 private:
  std::int32_t Insert(std::int32_t parent, utlBstring label);
  std::vector<MTDTreeNode> items_;
  std::function<void()> rebuilt_;
};
