#pragma once
// The kinematics tree's GTK view: the model's labels in a GtkTreeView, every
// row expanded, rebuilt whenever the model is.
#include <gtk/gtk.h>

#include "controls/projectview/MTDTreeModel.h"

class MTDTreeGtkView {
 public:
  explicit MTDTreeGtkView(const MTDTreeModel& model);
  ~MTDTreeGtkView();
  MTDTreeGtkView(const MTDTreeGtkView&) = delete;
  MTDTreeGtkView& operator=(const MTDTreeGtkView&) = delete;

  GtkWidget* Widget() const { return scrolled_; }
  GtkTreeView* Tree() const { return tree_; }
  void Rebuild();

 private:
  const MTDTreeModel& model_;
  GtkWidget* scrolled_ = nullptr;
  GtkTreeView* tree_ = nullptr;
  GtkTreeStore* store_ = nullptr;
};
