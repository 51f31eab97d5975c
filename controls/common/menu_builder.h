#pragma once
// GTK menus made from menu items (menu_items.h), for every menu of the
// controls and of the shell's menu bar. An item's child is a box with the
// label, its access key marked as GTK's mnemonic, at the left and the
// shortcut text in a second label at the right. No GtkAccelLabel: it would
// install or rewrite keys, and the shortcut texts are shown only.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include <gtk/gtk.h>

#include "controls/common/menu_items.h"

namespace qvctl {

// Called with an item's id when it is activated (chosen, or by a hook).
using MenuActivated = std::function<void(std::int32_t id)>;

// One item: a GtkSeparatorMenuItem for a separator, a GtkCheckMenuItem for
// a check item, else a GtkMenuItem, insensitive when the item is greyed.
// `activated` may be empty.
GtkWidget* BuildMenuItem(const MenuItemSpec& spec, const MenuActivated& activated = {});
// Shows a new text, sensitivity and check state on an item the builder made
// (its kind stays); the hooks then see the new text.
void UpdateMenuItem(GtkWidget* item, const MenuItemSpec& spec);
// Appends the items to a menu or a menu bar, in order.
void AppendMenuItems(GtkMenuShell* shell, std::span<const MenuItemSpec> items, const MenuActivated& activated = {});
// A new menu holding the items (floating, shown).
GtkWidget* BuildMenu(std::span<const MenuItemSpec> items, const MenuActivated& activated = {});

// The id and the text of the spec an item was built from (0 and null for
// a widget the builder did not make).
std::int32_t MenuItemId(GtkWidget* item);
const std::u16string* MenuItemText(GtkWidget* item);
// The item of the shell a test hook means by `visible` (the rule of
// FindMenuItemByVisibleText); null when none shows that text.
GtkWidget* FindMenuItemByVisibleText(GtkMenuShell* shell, std::u16string_view visible);
// Activates that item as a click would (its handlers run before this
// returns); kFound with its id then. An insensitive item is not activated.
MenuHit ActivateMenuItemByVisibleText(GtkMenuShell* shell, std::u16string_view visible, std::int32_t* id);

// For a test hook: the items built as a menu that is never shown, and the
// item the hook means by `visible` activated in it as a click would; `id`
// is the chosen item's id when kFound.
MenuHit ActivateItemOfUnshownMenu(std::span<const MenuItemSpec> items, std::u16string_view visible, std::int32_t* id);

// Shows the menu at a point of the screen (root window pixels), owned by
// `owner` when it is given.
void PopUpMenuAtScreenPoint(GtkMenu* menu, int x, int y, GtkWindow* owner);
// Shows the menu through `show` (PopUpMenuAtScreenPoint, or GTK's own
// gtk_menu_popup_at_pointer with a right click) and waits in a nested main
// loop until it closes. The id of the item chosen, or 0 when it was
// dismissed or could not be shown. The chosen item's own handlers have run
// when it returns.
std::int32_t RunMenu(GtkMenu* menu, const std::function<void(GtkMenu*)>& show);
// RunMenu for a control's context menu, attached to `widget` and owned by
// its top-level window: at the pointer of the event being handled (a right
// click, whose release must not close the menu) when `atPointer` is set and
// there is such an event, else at (x, y) of the widget's window.
std::int32_t RunWidgetMenu(GtkMenu* menu, GtkWidget* widget, bool atPointer, int x, int y);

}  // namespace qvctl
