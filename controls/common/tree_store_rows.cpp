/*
 * Keeps the rows of a GtkTreeStore in step with a model of handles, and loads a control's pictures
 * once per file name. A row is known both ways: column 0 holds its handle and rows_ holds its
 * iterator, so a method that adds or removes rows must change both. The children_ callback
 * supplies the model's order, which Fill copies, Remove walks and Reorder compares with the store.
 * Handle 0 stands for the top level or for no item.
 */
#include "controls/common/tree_store_rows.h"

#include "controls/common/installed_icons.h"

namespace qvctl {

GtkTreeIter* TreeStoreRows::Find(Handle item) {
  const auto it = rows_.find(item);
  return it == rows_.end() ? nullptr : &it->second;
}

GtkTreePath* TreeStoreRows::PathOf(Handle item) {
  GtkTreeIter* iter = Find(item);
  return iter ? gtk_tree_model_get_path(GTK_TREE_MODEL(store_), iter) : nullptr;
}

TreeStoreRows::Handle TreeStoreRows::HandleOf(GtkTreeIter* iter) const {
  guint handle = 0;
  if (iter) gtk_tree_model_get(GTK_TREE_MODEL(store_), iter, 0, &handle, -1);
  return handle;
}

TreeStoreRows::Handle TreeStoreRows::HandleOfPath(GtkTreePath* path) const {
  GtkTreeIter iter;
  return path && gtk_tree_model_get_iter(GTK_TREE_MODEL(store_), &iter, path) ? HandleOf(&iter) : 0;
}

void TreeStoreRows::Fill(Handle parent, const std::function<void(Handle, GtkTreeIter*)>& show) {
  FillBelow(parent ? Find(parent) : nullptr, parent, show);
}

void TreeStoreRows::FillBelow(GtkTreeIter* parentIter, Handle parent,
                              const std::function<void(Handle, GtkTreeIter*)>& show) {
  // The model's own vector is walked by reference, so show must not change the children of parent
  // meanwhile.
  for (Handle child : children_(parent)) {
    GtkTreeIter iter;
    gtk_tree_store_append(store_, &iter, parentIter);
    gtk_tree_store_set(store_, &iter, 0, child, -1);
    // The pointer outlasts the recursion: an unordered_map may rehash as deeper rows are added,
    // but its elements stay where they are.
    GtkTreeIter* kept = &(rows_[child] = iter);
    show(child, kept);
    FillBelow(kept, child, show);
  }
}

GtkTreeIter* TreeStoreRows::Insert(Handle item, Handle parent, int position) {
  GtkTreeIter iter;
  gtk_tree_store_insert(store_, &iter, parent ? Find(parent) : nullptr, position);
  gtk_tree_store_set(store_, &iter, 0, item, -1);
  return &(rows_[item] = iter);
}

void TreeStoreRows::Remove(Handle item) {
  GtkTreeIter* iter = Find(item);
  if (!iter) return;
  GtkTreeIter doomed = *iter;  // taken before the rows' entries go
  // The store removes the rows below by itself, but their entries in rows_ are found through the
  // model, so the model must still list the item's descendants when this runs.
  std::vector<Handle> pending{item};
  while (!pending.empty()) {
    const Handle next = pending.back();
    pending.pop_back();
    rows_.erase(next);
    const std::vector<Handle>& below = children_(next);
    pending.insert(pending.end(), below.begin(), below.end());
  }
  gtk_tree_store_remove(store_, &doomed);
}

void TreeStoreRows::Reorder(Handle parent) {
  GtkTreeIter* parentIter = parent ? Find(parent) : nullptr;
  if (parent && !parentIter) return;
  const std::vector<Handle>& order = children_(parent);
  // new_order[new position] = old position
  std::unordered_map<Handle, int> oldPosition;
  GtkTreeIter child;
  int position = 0;
  for (gboolean more = gtk_tree_model_iter_children(GTK_TREE_MODEL(store_), &child, parentIter); more;
       more = gtk_tree_model_iter_next(GTK_TREE_MODEL(store_), &child))
    oldPosition[HandleOf(&child)] = position++;
  // gtk_tree_store_reorder reads one entry per existing row, so a differing count must stop here;
  // fewer than two rows have no order to change.
  if (position != static_cast<int>(order.size()) || position < 2) return;
  std::vector<int> newOrder;
  // Rows A, B, C at 0, 1, 2 and a model order of C, A, B give 2, 0, 1.
  for (Handle item : order) newOrder.push_back(oldPosition[item]);
  gtk_tree_store_reorder(store_, parentIter, newOrder.data());
}

TreeStoreRows::Handle TreeStoreRows::ItemAt(GtkTreeView* tree, int binX, int binY, bool* onExpander) {
  GtkTreePath* path = nullptr;
  GtkTreeViewColumn* column = nullptr;
  if (onExpander) *onExpander = false;
  if (!gtk_tree_view_get_path_at_pos(tree, binX, binY, &path, &column, nullptr, nullptr)) return 0;
  GtkTreeModel* model = gtk_tree_view_get_model(tree);
  GtkTreeIter iter;
  guint handle = 0;
  const bool found = gtk_tree_model_get_iter(model, &iter, path);
  if (found) gtk_tree_model_get(model, &iter, 0, &handle, -1);
  if (onExpander && found) {
    GdkRectangle cell;
    gtk_tree_view_get_cell_area(tree, path, column, &cell);
    // Left of the row's content lie the indentation and the expander.
    *onExpander = binX < cell.x && gtk_tree_model_iter_has_child(model, &iter);
  }
  gtk_tree_path_free(path);
  return handle;
}

InstalledPictures::~InstalledPictures() {
  for (auto& [file, pixbuf] : loaded_)
    if (pixbuf) g_object_unref(pixbuf);
}

GdkPixbuf* InstalledPictures::Get(const char* file) {
  if (!file) return nullptr;
  const auto known = loaded_.find(file);
  if (known != loaded_.end()) return known->second;
  const auto path = InstalledIconPath(modulePath_, folder_, file);
  GdkPixbuf* pixbuf = path ? gdk_pixbuf_new_from_file(path->c_str(), nullptr) : nullptr;
  // A failed load is kept as null too, so the file is not tried again for the next row. The cache
  // owns the reference; a caller that needs the picture beyond this object's life must take its
  // own.
  loaded_[file] = pixbuf;
  return pixbuf;
}

}  // namespace qvctl
