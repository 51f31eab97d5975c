#pragma once
// The preload scan: before the first command runs, it walks the whole
// program model and collects one record per toolpath (TP, ZX) and one per
// distinct tool (LF, LT, ZZ, told apart by their TS value), each with the
// typed parameters of its command. A toolpath is linked with the tool that
// cuts it: the tool met last when its first move (MS) comes, or, for a
// toolpath without moves, when the next toolpath or the program end comes.
// The tables and the start blocks so print later tools and toolpaths
// before the walk reaches them.
//
// The per-command step takes a code and a record of the command's
// parameters, so a road that receives commands one by one can feed it too.
#include <string_view>

#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "engine/processing/preload/corPreloadInfo.h"
#include "engine/processing/preload/corPreloadInfoList.h"

namespace qvxml {
class Document;
class Node;
}  // namespace qvxml

class corPreloadScan {
 public:
  corPreloadScan(corPreloadInfoList& tools, corPreloadInfoList& toolpaths);

  // The whole scan: Begin, every command of the model's root element, End.
  // Without a model both lists stay empty. A parameter whose text does not
  // fit its data type keeps its text.
  void ScanModel(const qvxml::Document* model, corSharedData& shared);

  // Empties both lists; no tool or toolpath met yet.
  void Begin();
  // Whether the scan keeps the parameters of a command: the caller builds
  // the record only for these.
  static bool TakesParameters(std::u16string_view code);
  // One command in program order; `parameters` holds its parameters.
  void Command(std::u16string_view code, const corPreloadInfo& parameters);
  // One top-level node of a model in program order, as ScanModel takes it:
  // its base name is the code, its element children the parameters.
  void ModelCommand(const qvxml::Node& node);
  // Whether a command of this code can change the lists; a scan may leave
  // out the others.
  static bool ChangesLists(std::string_view code);
  // Points the shared state at the two lists.
  void End(corSharedData& shared);

 private:
  corPreloadInfoList& tools_;
  corPreloadInfoList& toolpaths_;
  utlSafePointer<corPreloadInfo> lastTool_;
  utlSafePointer<corPreloadInfo> lastToolpath_;
  bool toolpathLinked_ = false;  // the toolpath met last has its tool
};
