#pragma once
// The project tree's GTK view: a GtkTreeView over a GtkTreeStore in a
// scrolled window. It shows the model (labels, pictures, red and bold
// labels, the caret and the highlighted items as selected rows, expansion)
// and hands every key, click and expander change to the model; GTK never
// selects rows on its own.
#include <gtk/gtk.h>

#include <string>

#include "controls/common/tree_store_rows.h"
#include "controls/projectview/ProjectTreeModel.h"

class ProjectTreeGtkView final : public ProjectTreeView {
 public:
  // `modulePath`: the library's own file, to find the installed pictures.
  ProjectTreeGtkView(ProjectTreeModel& model, const std::string& modulePath);
  ~ProjectTreeGtkView() override;
  ProjectTreeGtkView(const ProjectTreeGtkView&) = delete;
  ProjectTreeGtkView& operator=(const ProjectTreeGtkView&) = delete;

  GtkWidget* Widget() const { return scrolled_; }
  GtkTreeView* Tree() const { return tree_; }
  // The widget is going: the view lets go of it.
  void Detach();

  // The hooks as a user would: the tree view's cursor set on the item.
  void SetCursorTo(ProjectItemHandle item);

  void ItemInserted(ProjectItemHandle item) override;
  void ItemRemoving(ProjectItemHandle item) override;
  void ItemChanged(ProjectItemHandle item) override;
  void ItemStateChanged(ProjectItemHandle item) override;
  void ChildrenReordered(ProjectItemHandle parent) override;
  std::int32_t RunPopup(std::span<const qvctl::MenuItemSpec> items, std::int32_t submenuItem,
                        const std::vector<ExplorerMenuEntry>& submenu, const PopupPlace& place) override;

  enum Column { kHandleColumn, kLabelColumn, kPictureColumn, kWeightColumn, kForegroundColumn, kColumnCount };

 private:
  void ShowRow(ProjectItemHandle item, GtkTreeIter* iter);
  void ApplyExpansion(ProjectItemHandle item);
  void ApplySelection(ProjectItemHandle item);
  GtkTreeIter* IterOf(ProjectItemHandle item) { return rows_.Find(item); }
  ProjectItemHandle ItemAt(int x, int y, bool* onExpander = nullptr) const {
    return qvctl::TreeStoreRows::ItemAt(tree_, x, y, onExpander);
  }
  PopupPlace MenuKeyPlace();

  static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean OnTooltip(GtkWidget*, gint x, gint y, gboolean keyboard, GtkTooltip* tip, gpointer self);
  static void OnCursorChanged(GtkTreeView*, gpointer self);
  static void OnRowExpanded(GtkTreeView*, GtkTreeIter* iter, GtkTreePath*, gpointer self);
  static void OnRowCollapsed(GtkTreeView*, GtkTreeIter* iter, GtkTreePath*, gpointer self);
  static gboolean MaySelect(GtkTreeSelection*, GtkTreeModel*, GtkTreePath*, gboolean, gpointer self);

  ProjectTreeModel& model_;
  qvctl::InstalledPictures pictures_;
  GtkWidget* scrolled_ = nullptr;
  GtkTreeView* tree_ = nullptr;
  GtkTreeStore* store_ = nullptr;
  GtkTreeViewColumn* column_ = nullptr;
  qvctl::TreeStoreRows rows_;
  int syncing_ = 0;  // >0 while the view itself changes the widget
};
