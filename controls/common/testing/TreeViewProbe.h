#pragma once
// What the GUI tests of the tree controls read from and do to a
// GtkTreeView: its rows as they show, a click on a row by its label, and
// the popup menu a click opens, read and then closed or chosen from.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "compat/text/unicode.h"
#include "controls/common/menu_builder.h"

namespace qvtest::gui {

// The store's columns a probe reads; -1 for one the store does not have.
struct TreeColumns {
  int label = 1;
  int picture = 2;
  int weight = -1;
  int colour = -1;
};

// Each row on view as "label" with marks: "[sel]" selected, "[bold]",
// "[#rrggbb]" its text colour, "[pic]" when it shows a picture; children of
// expanded rows indented (with `everyRow`, of every row).
inline void RowsOf(GtkTreeView* tree, GtkTreeIter* parent, int depth, const TreeColumns& columns,
                   std::vector<std::string>& out, bool everyRow = false) {
  GtkTreeModel* model = gtk_tree_view_get_model(tree);
  GtkTreeSelection* selection = gtk_tree_view_get_selection(tree);
  GtkTreeIter row;
  for (gboolean more = gtk_tree_model_iter_children(model, &row, parent); more;
       more = gtk_tree_model_iter_next(model, &row)) {
    gchar* label = nullptr;
    gtk_tree_model_get(model, &row, columns.label, &label, -1);
    std::string line = std::string(depth * 2, ' ') + (label ? label : "");
    g_free(label);
    if (gtk_tree_selection_iter_is_selected(selection, &row)) line += " [sel]";
    if (columns.weight >= 0) {
      gint weight = PANGO_WEIGHT_NORMAL;
      gtk_tree_model_get(model, &row, columns.weight, &weight, -1);
      if (weight == PANGO_WEIGHT_BOLD) line += " [bold]";
    }
    if (columns.colour >= 0) {
      gchar* colour = nullptr;
      gtk_tree_model_get(model, &row, columns.colour, &colour, -1);
      if (colour) line += std::string(" [") + colour + "]";
      g_free(colour);
    }
    if (columns.picture >= 0) {
      GdkPixbuf* picture = nullptr;
      gtk_tree_model_get(model, &row, columns.picture, &picture, -1);
      if (picture) line += " [pic]";
      if (picture) g_object_unref(picture);
    }
    out.push_back(line);
    GtkTreePath* path = gtk_tree_model_get_path(model, &row);
    if (everyRow || gtk_tree_view_row_expanded(tree, path)) RowsOf(tree, &row, depth + 1, columns, out, everyRow);
    gtk_tree_path_free(path);
  }
}
inline std::vector<std::string> Rows(GtkTreeView* tree, const TreeColumns& columns = {}, bool everyRow = false) {
  std::vector<std::string> out;
  RowsOf(tree, nullptr, 0, columns, out, everyRow);
  return out;
}

// The path of the first row whose label is `label` (free it); null when none.
inline GtkTreePath* PathOfLabel(GtkTreeView* tree, const std::string& label, int labelColumn = 1) {
  struct Want {
    std::string label;
    int column;
    GtkTreePath* path = nullptr;
  } want{label, labelColumn};
  gtk_tree_model_foreach(
      gtk_tree_view_get_model(tree),
      [](GtkTreeModel* m, GtkTreePath* path, GtkTreeIter* iter, gpointer data) -> gboolean {
        auto* w = static_cast<Want*>(data);
        gchar* text = nullptr;
        gtk_tree_model_get(m, iter, w->column, &text, -1);
        const bool hit = text && w->label == text;
        g_free(text);
        if (hit) w->path = gtk_tree_path_copy(path);
        return hit;
      },
      &want);
  return want.path;
}

// A point on the row's text in the tree's bin window.
inline GdkPoint PointOnRow(GtkTreeView* tree, GtkTreePath* path) {
  GdkRectangle cell;
  gtk_tree_view_get_cell_area(tree, path, gtk_tree_view_get_column(tree, 0), &cell);
  return {cell.x + 30, cell.y + cell.height / 2};
}

// A pointer event of the bin window handled as GTK would a real one.
inline void SendPointerEvent(GtkTreeView* tree, GdkEventType type, double x, double y, guint button, guint state) {
  GdkEvent* event = gdk_event_new(type);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  if (type == GDK_MOTION_NOTIFY) {
    event->motion.window = GDK_WINDOW(g_object_ref(gtk_tree_view_get_bin_window(tree)));
    event->motion.x = x;
    event->motion.y = y;
    event->motion.state = state;
    event->motion.device = pointer;
  } else {
    event->button.window = GDK_WINDOW(g_object_ref(gtk_tree_view_get_bin_window(tree)));
    event->button.x = x;
    event->button.y = y;
    event->button.button = button;
    event->button.state = state;
    event->button.device = pointer;
  }
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// A button press on the row of `label` (its text, not its expander).
inline void Click(GtkTreeView* tree, const std::string& label, guint button, GdkEventType type = GDK_BUTTON_PRESS,
                  guint state = 0, int labelColumn = 1) {
  GtkTreePath* path = PathOfLabel(tree, label, labelColumn);
  ASSERT_NE(path, nullptr) << label;
  const GdkPoint at = PointOnRow(tree, path);
  gtk_tree_path_free(path);
  SendPointerEvent(tree, type, at.x, at.y, button, state);
}

// While a popup runs: its items as "text" or "(text)" when insensitive,
// with their tooltips, then `act` on the shown menu (close it, or activate
// an item).
struct PopupProbe {
  std::vector<std::string> items;
  // Each item's tooltip, "" for none (a separator's too).
  std::vector<std::string> tips;
  std::function<void(GtkMenu*)> act;
  GtkTreeView* tree = nullptr;
};
inline void ProbeNextPopup(PopupProbe& probe) {
  g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<PopupProbe*>(data);
        GList* menus = gtk_menu_get_for_attach_widget(GTK_WIDGET(p->tree));
        GtkMenu* menu = menus ? GTK_MENU(menus->data) : nullptr;
        if (!menu || !gtk_widget_get_visible(GTK_WIDGET(menu))) return G_SOURCE_CONTINUE;
        GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
        for (GList* c = children; c; c = c->next) {
          GtkWidget* item = GTK_WIDGET(c->data);
          gchar* tip = gtk_widget_get_tooltip_text(item);
          p->tips.push_back(tip ? tip : "");
          g_free(tip);
          if (GTK_IS_SEPARATOR_MENU_ITEM(item)) {
            p->items.push_back("-");
            continue;
          }
          const std::u16string* text = qvctl::MenuItemText(item);
          const std::string t = text ? qvtext::Utf16ToUtf8(*text) : "?";
          p->items.push_back(gtk_widget_get_sensitive(item) ? t : "(" + t + ")");
        }
        g_list_free(children);
        p->act(menu);
        return G_SOURCE_REMOVE;
      },
      &probe);
}

}  // namespace qvtest::gui
