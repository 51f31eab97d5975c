/*
 * Forwards the search without copying the items: items_ is a span, so its array must outlive the
 * helper.
 */
#include "controls/popups/cntDbgMenuHelper.h"

qvctl::MenuHit cntDbgMenuHelper::Choose(std::u16string_view visible, std::int32_t* id) const {
  if (views_) return views_->ActivateMenuItem(items_, visible, id);
  return qvctl::FindMenuCommand(items_, visible, id);
}
