#pragma once
// The name list beside the caret: a list in a popup window that never
// takes the focus; the control moves its cursor and closes it.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

namespace qvemacropad {

class qveNamePopup {
 public:
  // `activated` gets the index of a row double-clicked.
  explicit qveNamePopup(std::function<void(std::size_t)> activated);
  ~qveNamePopup();
  qveNamePopup(const qveNamePopup&) = delete;
  qveNamePopup& operator=(const qveNamePopup&) = delete;

  // Shows the names at a point of the screen (an empty list shows nothing).
  void Show(const std::vector<std::u16string>& names, std::size_t selection, int x, int y, GtkWindow* owner);
  void Select(std::size_t index);
  void Hide();
  bool Shown() const;
  GtkWidget* Window() const { return window_; }
  GtkTreeView* List() const { return GTK_TREE_VIEW(list_); }

 private:
  static void RowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer self);

  std::function<void(std::size_t)> activated_;
  GtkWidget* window_ = nullptr;
  GtkWidget* list_ = nullptr;
  GtkListStore* store_ = nullptr;
};

}  // namespace qvemacropad
