/*
 * Cuts a page's text at "|" and translates the two codes into a message box request. CodeOf reads
 * each code, and two switches map them to buttons and icon. Since empty fields are dropped before
 * they are counted, later ones move up: "Delete?||3" gives button code 3 and no icon.
 */
#include "controls/popups/qvlMessageDialogText.h"

#include <limits>
#include <vector>

#include "compat/text/numbers.h"

namespace {

// Clamps instead of casting: 4294967300 would otherwise be cut down to 4, the exit question.
int CodeOf(std::u16string_view field) {
  const std::int64_t value = qvtext::ParseIntPrefix(field);
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

}  // namespace

qvlMessageDialogText ParseMessageDialogText(std::u16string_view text) {
  std::vector<std::u16string_view> fields;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(u'|', start);
    if (end == std::u16string_view::npos) end = text.size();
    if (end > start) fields.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  const int buttons = fields.size() > 1 ? CodeOf(fields[1]) : 0;
  const int icon = fields.size() > 2 ? CodeOf(fields[2]) : 0;

  using qvlpopups::BoxButtons;
  using qvlpopups::BoxIcon;
  qvlMessageDialogText out;
  out.box.caption = u"Quorvel";
  if (!fields.empty()) out.box.text = fields[0];
  // Set before the early return, so codes 4 and -4 still mark the exit question on a plain OK box.
  out.exitQuestion = buttons == 4;
  // Computed in 64 bits: two extreme codes must not wrap around to 0.
  if (static_cast<long long>(buttons) + icon == 0) return out;
  switch (buttons) {
    case 2:
    case 4: out.box.buttons = BoxButtons::kYesNo; break;
    case 3: out.box.buttons = BoxButtons::kYesNoCancel; break;
    default: out.box.buttons = BoxButtons::kOk; break;
  }
  switch (icon) {
    case 1: out.box.icon = BoxIcon::kWarning; break;
    case 2: out.box.icon = BoxIcon::kInformation; break;
    case 3: out.box.icon = BoxIcon::kQuestion; break;
    case 4: out.box.icon = BoxIcon::kError; break;
    default: out.box.icon = BoxIcon::kNone; break;
  }
  return out;
}
