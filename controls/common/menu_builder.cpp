/*
 * Turns menu item specs into GTK widgets, and runs, searches and activates the menus made of them.
 * Each built item carries its own copy of its spec and callback as object data; lookups, updates
 * and the activate handler go through that copy, and a widget without it counts as foreign. A
 * choice flows from GTK's activate signal to the handler, which restores the check mark and then
 * calls the owner. RunMenu wraps this in a nested main loop and hears the same signal through
 * temporary handlers.
 */
#include "controls/common/menu_builder.h"

#include <memory>
#include <utility>
#include <vector>

#include "compat/text/unicode.h"

namespace qvctl {
namespace {

// Object data key of the ItemData on a built item; a widget without this key was not built here.
constexpr char kSpecKey[] = "qv-menu-spec";

// Owned by its widget and deleted with it. The activate handler gets the same raw pointer, which
// therefore stays valid as long as the item can emit.
struct ItemData {
  MenuItemSpec spec;
  MenuActivated activated;
};

// Declared ahead because ShowMark blocks this handler by its address while the handler itself
// calls ShowMark.
void OnItemActivated(GtkMenuItem* widget, gpointer data);

// Shows a check item's mark. GTK sets a different mark by activating the
// item again, which must not reach the owner as a choice.
void ShowMark(GtkWidget* widget, ItemData* data) {
  if (!GTK_IS_CHECK_MENU_ITEM(widget)) return;
  // The block matches function and data together, so `data` must be the pointer the handler was
  // connected with.
  g_signal_handlers_block_by_func(widget, reinterpret_cast<gpointer>(&OnItemActivated), data);
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), data->spec.checked);
  g_signal_handlers_unblock_by_func(widget, reinterpret_cast<gpointer>(&OnItemActivated), data);
}

void OnItemActivated(GtkMenuItem* widget, gpointer data) {
  auto* item = static_cast<ItemData*>(data);
  // GTK toggled the mark before this handler; the owner's state is what it shows.
  ShowMark(GTK_WIDGET(widget), item);
  // Calling an empty std::function would throw, and the callback is optional.
  if (item->activated) item->activated(item->spec.id);
}

ItemData* DataOf(GtkWidget* item) {
  // Null comes back for a null item as well as for a foreign one, so callers need a single check.
  return item ? static_cast<ItemData*>(g_object_get_data(G_OBJECT(item), kSpecKey)) : nullptr;
}

GtkWidget* ItemChild(const MenuItemSpec& spec) {
  // Both parts are views into spec.text, used only while the spec is alive; GTK copies the
  // converted strings.
  const MenuTextParts parts = SplitMenuText(spec.text);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* label = gtk_label_new_with_mnemonic(qvtext::Utf16ToUtf8(MnemonicText(parts.label)).c_str());
  gtk_widget_set_halign(label, GTK_ALIGN_START);
  // The label expands and takes the spare width, which pushes the shortcut to the right edge.
  gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
  if (!parts.shortcut.empty()) {
    GtkWidget* shortcut = gtk_label_new(qvtext::Utf16ToUtf8(parts.shortcut).c_str());
    gtk_widget_set_halign(shortcut, GTK_ALIGN_END);
    // Drawn as GTK draws accelerators, dimmed, without being one.
    gtk_style_context_add_class(gtk_widget_get_style_context(shortcut), "accelerator");
    gtk_box_pack_end(GTK_BOX(box), shortcut, FALSE, FALSE, 0);
  }
  return box;
}

// A check item draws its box only while checked, as a plain item draws
// nothing; once per screen.
void StyleCheckItems(GtkWidget* item) {
  static bool styled = false;
  if (styled) return;
  styled = true;
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css,
                                  "menuitem.qv-check check:not(:checked) { -gtk-icon-source: none; "
                                  "background: none; border-color: transparent; box-shadow: none; }",
                                  -1, nullptr);
  gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(item), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The screen keeps its own reference to the provider, so ours can go.
  g_object_unref(css);
}

// A greyed item says why as its tooltip; an item in use has none.
void ShowWhyGreyed(GtkWidget* item, const MenuItemSpec& spec) {
  // Both conditions count: a spec may keep its reason while the item is usable, and a null text
  // removes an earlier tooltip.
  const bool why = !spec.sensitive && !spec.whyGreyed.empty();
  gtk_widget_set_tooltip_text(item, why ? qvtext::Utf16ToUtf8(spec.whyGreyed).c_str() : nullptr);
}

}  // namespace

GtkWidget* BuildMenuItem(const MenuItemSpec& spec, const MenuActivated& activated) {
  GtkWidget* item = spec.separator   ? gtk_separator_menu_item_new()
                    : spec.checkable ? gtk_check_menu_item_new()
                                     : gtk_menu_item_new();
  if (!spec.separator) gtk_container_add(GTK_CONTAINER(item), ItemChild(spec));
  if (spec.checkable) {
    // Set before the handler is connected below, so the initial mark is not reported as a choice.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), spec.checked);
    gtk_style_context_add_class(gtk_widget_get_style_context(item), "qv-check");
    StyleCheckItems(item);
  }
  gtk_widget_set_sensitive(item, spec.sensitive);
  ShowWhyGreyed(item, spec);
  // A copy of spec and callback, so the caller's may go once the item is built.
  auto* data = new ItemData{spec, activated};
  g_object_set_data_full(G_OBJECT(item), kSpecKey, data, [](gpointer p) { delete static_cast<ItemData*>(p); });
  // A separator carries data too, but has no handler and so never reports its id.
  if (!spec.separator) g_signal_connect(item, "activate", G_CALLBACK(&OnItemActivated), data);
  gtk_widget_show_all(item);
  return item;
}

void UpdateMenuItem(GtkWidget* item, const MenuItemSpec& spec) {
  ItemData* data = DataOf(item);
  // Foreign widgets and separators are left untouched.
  if (!data || data->spec.separator) return;
  // The child is rebuilt only for a new text. A GtkBin holds one child, so the old one must go
  // before the new one is added.
  if (data->spec.text != spec.text) {
    if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(item))) gtk_widget_destroy(child);
    GtkWidget* child = ItemChild(spec);
    gtk_container_add(GTK_CONTAINER(item), child);
    gtk_widget_show_all(child);
  }
  // Id, separator and checkable are not taken over: the item keeps the number and kind it was
  // built with.
  data->spec.text = spec.text;
  data->spec.sensitive = spec.sensitive;
  data->spec.checked = spec.checked;
  data->spec.whyGreyed = spec.whyGreyed;
  gtk_widget_set_sensitive(item, spec.sensitive);
  ShowWhyGreyed(item, spec);
  // Comes after the stored spec is updated, because the mark is read from there and not from the
  // argument.
  ShowMark(item, data);
}

void AppendMenuItems(GtkMenuShell* shell, std::span<const MenuItemSpec> items, const MenuActivated& activated) {
  // The new item's floating reference is taken by the shell, which then owns it.
  for (const MenuItemSpec& spec : items) gtk_menu_shell_append(shell, BuildMenuItem(spec, activated));
}

GtkWidget* BuildMenu(std::span<const MenuItemSpec> items, const MenuActivated& activated) {
  GtkWidget* menu = gtk_menu_new();
  AppendMenuItems(GTK_MENU_SHELL(menu), items, activated);
  gtk_widget_show(menu);
  return menu;
}

std::int32_t MenuItemId(GtkWidget* item) {
  const ItemData* data = DataOf(item);
  // Since 0 also stands for "not ours", and for "nothing chosen" in RunMenu, a command numbered 0
  // could not be told apart.
  return data ? data->spec.id : 0;
}

const std::u16string* MenuItemText(GtkWidget* item) {
  const ItemData* data = DataOf(item);
  // Points into the item's own data: valid while the item lives, and its content changes with
  // UpdateMenuItem.
  return data ? &data->spec.text : nullptr;
}

GtkWidget* FindMenuItemByVisibleText(GtkMenuShell* shell, std::u16string_view visible) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  GtkWidget* found = nullptr;
  // Walked from the end so that the lower of two equal texts wins, the same rule as for plain
  // specs.
  for (GList* c = g_list_last(children); c && !found; c = c->prev) {
    const ItemData* data = DataOf(GTK_WIDGET(c->data));
    if (data && !data->spec.separator && VisibleMenuText(data->spec.text) == visible) found = GTK_WIDGET(c->data);
  }
  // Frees the list only; the widgets still belong to the shell.
  g_list_free(children);
  return found;
}

MenuHit ActivateMenuItemByVisibleText(GtkMenuShell* shell, std::u16string_view visible, std::int32_t* id) {
  GtkWidget* item = FindMenuItemByVisibleText(shell, visible);
  if (!item) return MenuHit::kNotFound;
  // This is the effective sensitivity, so an insensitive parent disables the item too. `id` stays
  // untouched on this path.
  if (!gtk_widget_is_sensitive(item)) return MenuHit::kDisabled;
  *id = MenuItemId(item);
  // Handlers run inside this call and may change the menu, which is why the id is read before it.
  gtk_menu_item_activate(GTK_MENU_ITEM(item));
  return MenuHit::kFound;
}

void PopUpMenuAtScreenPoint(GtkMenu* menu, int x, int y, GtkWindow* owner) {
  // GTK refuses a second attachment with a warning, so a menu already attached, as by
  // RunWidgetMenu, keeps its widget.
  if (owner && !gtk_menu_get_attach_widget(menu)) gtk_menu_attach_to_widget(menu, GTK_WIDGET(owner), nullptr);
  GdkWindow* root = gdk_get_default_root_window();
  // A one-pixel anchor: the menu's top left corner goes on it, unless GTK must move the menu to
  // fit the screen.
  const GdkRectangle point{x, y, 1, 1};
  // A trigger of our own: the call usually comes from a page, outside any
  // GTK event, and the pointer is the device the menu grabs.
  GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
  // gdk_event_free drops the event's window reference, so the event needs one of its own.
  trigger->button.window = GDK_WINDOW(g_object_ref(root));
  trigger->button.time = GDK_CURRENT_TIME;
  gdk_event_set_device(trigger, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(root))));
  gtk_menu_popup_at_rect(menu, root, &point, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
  gdk_event_free(trigger);
}

std::int32_t RunMenu(GtkMenu* menu, const std::function<void(GtkMenu*)>& show) {
  // Lives on this stack frame and is handed to the signal handlers by address.
  struct Run {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::int32_t chosen = 0;
    // Needed beside the loop: a quit before the loop runs has no effect, so a menu closed during
    // `show` must be remembered here.
    bool closed = false;
  } run;
  // Items run their own handlers first; the choice is noted beside them.
  std::vector<std::pair<GtkWidget*, gulong>> noted;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* c = children; c; c = c->next) {
    GtkWidget* item = GTK_WIDGET(c->data);
    if (!DataOf(item) || GTK_IS_SEPARATOR_MENU_ITEM(item)) continue;
    noted.emplace_back(item, g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* i, gpointer r) {
                                                static_cast<Run*>(r)->chosen = MenuItemId(GTK_WIDGET(i));
                                              }),
                                              &run));
  }
  g_list_free(children);
  // GTK takes the menu down before it activates the chosen item, in the same
  // dispatch: the loop ends after both.
  const gulong closing = g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell*, gpointer r) {
                                            auto* state = static_cast<Run*>(r);
                                            state->closed = true;
                                            g_main_loop_quit(state->loop);
                                          }),
                                          &run);
  // Keeps the menu object alive for the disconnect below, even if a handler drops the owner's
  // reference while the loop runs.
  g_object_ref(menu);
  show(menu);
  // A menu that could not take the pointer and keyboard never shows.
  if (!run.closed && gtk_widget_get_visible(GTK_WIDGET(menu))) g_main_loop_run(run.loop);
  // The handlers point at `run`, so none may outlive this call; a later run connects new ones.
  g_signal_handler_disconnect(menu, closing);
  for (const auto& [item, handler] : noted) g_signal_handler_disconnect(item, handler);
  g_object_unref(menu);
  g_main_loop_unref(run.loop);
  return run.chosen;
}

MenuHit ActivateItemOfUnshownMenu(std::span<const MenuItemSpec> items, std::u16string_view visible, std::int32_t* id) {
  std::int32_t chosen = 0;
  const MenuActivated note = [&chosen](std::int32_t activated) { chosen = activated; };
  // Sinking the floating reference makes the menu ours, so the destroy and unref below end it.
  GtkWidget* menu = GTK_WIDGET(g_object_ref_sink(BuildMenu(items, note)));
  std::int32_t found = 0;
  const MenuHit hit = ActivateMenuItemByVisibleText(GTK_MENU_SHELL(menu), visible, &found);
  gtk_widget_destroy(menu);
  g_object_unref(menu);
  // `chosen` comes from the item's callback, so the answer is the id really reported; on a miss
  // `id` stays as it was.
  if (hit == MenuHit::kFound) *id = chosen;
  return hit;
}

std::int32_t RunWidgetMenu(GtkMenu* menu, GtkWidget* widget, bool atPointer, int x, int y) {
  // Done before the menu is shown, so PopUpMenuAtScreenPoint finds it attached and does not attach
  // it to the top-level window instead.
  gtk_menu_attach_to_widget(menu, widget, nullptr);
  GtkWidget* owner = gtk_widget_get_toplevel(widget);
  return RunMenu(menu, [&](GtkMenu* m) {
    // GTK returns a copy of the event, freed here, or null outside event handling; then the point
    // is used instead.
    if (GdkEvent* press = atPointer ? gtk_get_current_event() : nullptr) {
      gtk_menu_popup_at_pointer(m, press);
      gdk_event_free(press);
      return;
    }
    gint ox = 0, oy = 0;
    // Converts to root coordinates: a window origin of (100, 50) with x = 10 and y = 5 gives (110,
    // 55).
    gdk_window_get_origin(gtk_widget_get_window(widget), &ox, &oy);
    PopUpMenuAtScreenPoint(m, ox + x, oy + y, GTK_IS_WINDOW(owner) ? GTK_WINDOW(owner) : nullptr);
  });
}

}  // namespace qvctl
