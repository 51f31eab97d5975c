/*
 * Shows names in a small GTK popup that never takes the keyboard focus, so typing stays with the
 * editor. Show refills the rows in the order given and places the window, Select moves the
 * highlight, and activating a row reports its index to the callback. Row numbers therefore equal
 * indices into the vector passed to Show, which is how caller and popup agree on an entry.
 */
#include "controls/macropad/qveNamePopup.h"

#include "compat/text/unicode.h"

namespace qvemacropad {

qveNamePopup::qveNamePopup(std::function<void(std::size_t)> activated) : activated_(std::move(activated)) {
  store_ = gtk_list_store_new(1, G_TYPE_STRING);
  list_ = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store_));
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(list_), FALSE);
  // The tree view's own type-ahead search is turned off, because the prefix is matched outside the
  // popup.
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(list_), FALSE);
  gtk_widget_set_can_focus(list_, FALSE);
  GtkCellRenderer* text = gtk_cell_renderer_text_new();
  g_object_set(text, "family", "Courier New,Liberation Mono,monospace", nullptr);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(list_), -1, "", text, "text", 0, nullptr);
  // The handler keeps a bare pointer to this object, so the object must stay at its address while
  // connected.
  g_signal_connect(list_, "row-activated", G_CALLBACK(&RowActivated), this);

  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(scrolled), list_);
  window_ = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_COMBO);
  gtk_window_set_default_size(GTK_WINDOW(window_), 200, 150);
  gtk_window_set_accept_focus(GTK_WINDOW(window_), FALSE);
  gtk_container_add(GTK_CONTAINER(window_), scrolled);
}

qveNamePopup::~qveNamePopup() {
  // Done first, while list_ still exists, so that no row signal can reach the object during
  // teardown. Destroying the window then takes the list with it.
  g_signal_handlers_disconnect_by_data(list_, this);
  gtk_widget_destroy(window_);
  // Releases the reference from gtk_list_store_new; the tree view held its own.
  g_object_unref(store_);
}

void qveNamePopup::Show(const std::vector<std::u16string>& names, std::size_t selection, int x, int y,
                        GtkWindow* owner) {
  // Cleared before the check for empty names, so a hidden popup keeps no old rows.
  gtk_list_store_clear(store_);
  for (const auto& name : names) {
    GtkTreeIter row;
    gtk_list_store_insert_with_values(store_, &row, -1, 0, qvtext::Utf16ToUtf8(name).c_str(), -1);
  }
  // An empty list has nothing to show, so the window is hidden even if it was up before.
  if (names.empty()) {
    Hide();
    return;
  }
  gtk_window_set_transient_for(GTK_WINDOW(window_), owner);
  gtk_window_move(GTK_WINDOW(window_), x, y);
  gtk_widget_show_all(window_);
  // Comes after the rows are in and the window is shown, so the cursor and scrolling apply to the
  // new contents.
  Select(selection);
}

void qveNamePopup::Select(std::size_t index) {
  // An index past the last row is ignored and leaves the highlight where it is; with no rows this
  // covers every index.
  if (index >= static_cast<std::size_t>(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store_), nullptr))) return;
  GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(index), -1);
  gtk_tree_view_set_cursor(GTK_TREE_VIEW(list_), path, nullptr, FALSE);
  gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(list_), path, nullptr, FALSE, 0, 0);
  gtk_tree_path_free(path);
}

void qveNamePopup::Hide() { gtk_widget_hide(window_); }

bool qveNamePopup::Shown() const { return gtk_widget_get_visible(window_); }

void qveNamePopup::RowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer self) {
  auto* popup = static_cast<qveNamePopup*>(self);
  const gint* indices = gtk_tree_path_get_indices(path);
  // The list is flat, so the first index of the path is the row number. An empty callback is
  // allowed and skipped.
  if (indices && popup->activated_) popup->activated_(static_cast<std::size_t>(indices[0]));
}

}  // namespace qvemacropad
