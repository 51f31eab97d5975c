#pragma once
// What the GTK views of the tree controls share: the rows of a
// GtkTreeStore that mirrors a control's model, each holding its item's
// handle in column 0 and found again by that handle (a GtkTreeStore's
// iterators stay valid while their rows exist), and the control's own
// pictures loaded once each from the installation.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtk/gtk.h>

namespace qvctl {

class TreeStoreRows {
 public:
  using Handle = std::uint32_t;
  // The model's children of an item (0: the top level), in order.
  using ChildrenOf = std::function<const std::vector<Handle>&(Handle)>;

  TreeStoreRows(GtkTreeStore* store, ChildrenOf children) : store_(store), children_(std::move(children)) {}

  GtkTreeIter* Find(Handle item);
  // The row's path (free it); null when the item has no row.
  GtkTreePath* PathOf(Handle item);
  Handle HandleOf(GtkTreeIter* iter) const;
  Handle HandleOfPath(GtkTreePath* path) const;

  // Rows for the items below `parent` and all below them, appended in the
  // model's order; `show` fills each new row.
  void Fill(Handle parent, const std::function<void(Handle, GtkTreeIter*)>& show);
  // A new row for `item` at `position` among the rows of `parent`.
  GtkTreeIter* Insert(Handle item, Handle parent, int position);
  // The row of `item` and every row below it go.
  void Remove(Handle item);
  // The rows below `parent` put in the model's order; nothing when their
  // number differs from the model's.
  void Reorder(Handle parent);

  // The item of the row at a point of the tree view's bin window (0 when
  // none); `onExpander` tells whether the point lies left of the row's
  // content, on a row that has children.
  static Handle ItemAt(GtkTreeView* tree, int binX, int binY, bool* onExpander = nullptr);

 private:
  void FillBelow(GtkTreeIter* parentIter, Handle parent, const std::function<void(Handle, GtkTreeIter*)>& show);
  GtkTreeStore* store_;
  ChildrenOf children_;
  std::unordered_map<Handle, GtkTreeIter> rows_;
};

class InstalledPictures {
 public:
  // `modulePath`: the control library's own file; `folder`: its folder
  // below file/browser/icons.
  InstalledPictures(std::string modulePath, std::string folder)
      : modulePath_(std::move(modulePath)), folder_(std::move(folder)) {}
  ~InstalledPictures();
  InstalledPictures(const InstalledPictures&) = delete;
  InstalledPictures& operator=(const InstalledPictures&) = delete;
  // The picture of the file; null when there is none (the row shows none).
  GdkPixbuf* Get(const char* file);

 private:
  std::string modulePath_, folder_;
  std::unordered_map<std::string, GdkPixbuf*> loaded_;
};

}  // namespace qvctl
