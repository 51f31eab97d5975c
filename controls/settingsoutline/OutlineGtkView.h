#pragma once
// The outline's GTK view: a GtkTreeView over a GtkTreeStore in a scrolled
// window inside a sunken frame. It mirrors the model (labels, pictures,
// grey blocks, expansion, the selected row) and hands it the user's input:
// selection, right click, double click, the Menu key and F2, label edits
// and the drag of a node onto the page.
#include <gtk/gtk.h>

#include <string>

#include "controls/common/tree_store_rows.h"
#include "controls/settingsoutline/OutlineModel.h"

class OutlineGtkView final : public OutlineView {
 public:
  // `modulePath`: the library's own file, to find the installed pictures.
  OutlineGtkView(OutlineModel& model, const std::string& modulePath);
  ~OutlineGtkView() override;
  OutlineGtkView(const OutlineGtkView&) = delete;
  OutlineGtkView& operator=(const OutlineGtkView&) = delete;

  GtkWidget* Widget() const { return frame_; }
  GtkTreeView* Tree() const { return tree_; }

  // The hook's typing: into the focused widget of the control's window.
  void TypeText(const utlBstring& text);

  void ItemInserted(OutlineItem item) override;
  void ItemRemoving(OutlineItem item) override;
  void ItemChanged(OutlineItem item) override;
  void ExpansionChanged(OutlineItem item) override;
  void SelectionChanged(OutlineItem item) override;
  void ChildrenReordered(OutlineItem parent) override;
  void Repaint() override;
  void StartEditing(OutlineItem item) override;
  std::int32_t RunPopup(std::span<const qvctl::MenuItemSpec> items, const OutlinePopupPlace& place) override;

  enum Column { kHandleColumn, kLabelColumn, kPictureColumn, kForegroundColumn, kColumnCount };

 private:
  void ShowRow(OutlineItem item, GtkTreeIter* iter);
  void ApplyExpansion(OutlineItem item);
  GtkTreePath* PathOf(OutlineItem item) { return rows_.PathOf(item); }
  OutlinePopupPlace MenuKeyPlace();
  void EndDrag();
  void ForwardMove(GdkEventMotion* event, int x, int y);

  static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static void OnCursorChanged(GtkTreeView*, gpointer self);
  static void OnRowExpanded(GtkTreeView*, GtkTreeIter* iter, GtkTreePath*, gpointer self);
  static void OnRowCollapsed(GtkTreeView*, GtkTreeIter* iter, GtkTreePath*, gpointer self);
  static void OnEdited(GtkCellRendererText*, gchar* path, gchar* text, gpointer self);
  static void OnEditingCanceled(GtkCellRenderer*, gpointer self);

  OutlineModel& model_;
  qvctl::InstalledPictures pictures_;
  GtkWidget* frame_ = nullptr;
  GtkTreeView* tree_ = nullptr;
  GtkTreeStore* store_ = nullptr;
  GtkTreeViewColumn* column_ = nullptr;
  GtkCellRenderer* label_ = nullptr;
  GdkCursor* dragCursor_ = nullptr;
  qvctl::TreeStoreRows rows_;
  int syncing_ = 0;  // >0 while the view itself changes the widget
  // A left press that may become a drag: its row and place.
  OutlineItem pressed_ = 0;
  double pressX_ = 0, pressY_ = 0;
  bool grabbed_ = false;
};
