#pragma once
// The walk over a program model before a run. A model of a long toolpath
// is far larger than the caches, so what the run needs from the whole of it
// before its first command is gathered in one pass over the top level
// instead of one pass per need: the cutting times for SG, the command
// elements that the run walks, and the nodes that the preload scan reads.
#include <cstddef>
#include <utility>
#include <vector>

#include "compat/xml/node.h"

namespace qvxml {
class Document;
}
class corPreloadScan;
class corSharedData;

class corModelScan {
 public:
  // About the memory of a command of a move in a model (its node, its
  // parameters, their data types and texts), which a walk loads ahead.
  static constexpr std::size_t kCommandBytes = 1024;

  // Walks the children of `model`'s root element; a null or empty model has
  // none. With `keepCommands` false the command list stays empty.
  corModelScan(const qvxml::Document* model, bool keepCommands);

  // The sum of the texts of /PROGRAM/*/TM (each read as a number from its
  // leading digits) in document order; 0 when the root is no PROGRAM.
  double CuttingTime() const { return cuttingTime_; }
  // The root's element children in document order, the run's commands;
  // handed over once.
  qvxml::NodeList TakeCommands() { return std::move(commands_); }
  // The whole preload scan of the model, fed with the top-level nodes whose
  // commands can change its lists: the others change nothing.
  void Preload(corPreloadScan& scan, corSharedData& shared) const;

 private:
  void AddCuttingTimes(const qvxml::Node& command);

  double cuttingTime_ = 0.0;
  qvxml::NodeList commands_;
  std::vector<qvxml::Node> preloadNodes_;
};
