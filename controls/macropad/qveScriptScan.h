#pragma once
// The two scans that find the functions a script defines, over the text
// buffer (line breaks as CR LF). Each fills the function list text (one
// "name|name\n" line per listed function) and the map from name to the
// editor position of its first character (one position per line break); a
// name met twice keeps its first position.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace qvemacropad {

using FunctionPositions = std::map<std::u16string, std::int32_t>;

struct FunctionScan {
  std::u16string listText;
  FunctionPositions positions;
};

// JScript: "function" found anywhere (also inside longer words), line and
// block comments skipped, a name listed only when "(" follows it.
FunctionScan ScanJScriptFunctions(std::u16string_view text);
// VBScript: keywords in any case, "'" comments and "End Function" skipped,
// every name listed.
FunctionScan ScanVBScriptFunctions(std::u16string_view text);

}  // namespace qvemacropad
