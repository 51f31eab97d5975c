#pragma once
// What every program-model writer knows besides its output: the set of
// drilling-cycle commands (a target naming one of them means the last cycle
// command, whatever its code) and the root attributes collected for a run.
#include <map>
#include <set>
#include <string_view>

#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/util/utlBstring.h"

class trdXMLWriterData {
 public:
  trdXMLWriterData();
  virtual ~trdXMLWriterData() = default;

  // One of the drilling-cycle command codes. A table lookup, no search.
  static bool IsCycleCode(std::u16string_view code) { return corCommandCatalogue::IsCycle(code); }

  std::set<utlBstring> cycleCodes;
  // Root attribute name to value, for the writers that send them later.
  std::map<utlBstring, utlBstring> rootAttributes;
};
