#pragma once
// What Help opens: help here is HTML. The text before "::" names a page or
// a folder of pages; a topic after it names the page at that path inside
// the folder, or beside the page ("/help/index.htm::/tools/a.htm" gives
// "/help/tools/a.htm"). Without a topic the page or folder itself.
#include <string>
#include <string_view>

std::string HelpTargetOf(std::u16string_view file);
