#pragma once
// Where default notices go when a component has no window to show them in
// (default message hooks, start-up problems). One replaceable sink for the
// whole process; the default writes a line to standard error.
#include <functional>
#include <string_view>

namespace qvcom {

using NoticeSink = std::function<void(std::u16string_view caption, std::u16string_view text)>;

// Sends a notice to the current sink.
void ShowNotice(std::u16string_view caption, std::u16string_view text);
// Replaces the sink and returns the previous one; an empty function restores the default.
NoticeSink SetNoticeSink(NoticeSink sink);

}  // namespace qvcom
