#pragma once
// The toolbar on screen: a drawing area that shows the toolbar model's
// entries as cells of the toolbar picture, turns the pointer's moves,
// presses, releases and leaving into the model's steps, and shows each
// button's tooltip over its cell. Only entries the model marks as changed
// are drawn again.
#include <gtk/gtk.h>

#include "shell/core/cntContainerToolbar.h"

class cntToolbarView {
 public:
  // The model outlives the view; its draw and toolsChanged hooks are the view's.
  explicit cntToolbarView(cntContainerToolbar& model);
  ~cntToolbarView();
  cntToolbarView(const cntToolbarView&) = delete;
  cntToolbarView& operator=(const cntToolbarView&) = delete;

  GtkWidget* Widget() const { return area_; }

 private:
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
  void DrawCell(cairo_t* cr, int column, int row, const cntToolbarRect& rect) const;

  cntContainerToolbar& model_;
  GtkWidget* area_ = nullptr;
  GdkPixbuf* picture_ = nullptr;
};
