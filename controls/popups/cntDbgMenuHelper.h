#pragma once
// The search of DbgCallMenuCommand: the item a user sees as a text, in the
// menu as the views build it (and activated there) when there are views,
// else among the menu's items themselves, by the same rule (menu_items.h).
#include <cstdint>
#include <span>
#include <string_view>

#include "controls/common/menu_items.h"
#include "controls/popups/qvlPopupViews.h"

class cntDbgMenuHelper {
 public:
  cntDbgMenuHelper(qvlpopups::PopupViews* views, std::span<const qvctl::MenuItemSpec> items)
      : views_(views), items_(items) {}

  qvctl::MenuHit Choose(std::u16string_view visible, std::int32_t* id) const;

 private:
  qvlpopups::PopupViews* views_;
  std::span<const qvctl::MenuItemSpec> items_;
};
