/*
 * Copies the model's labels into a GtkTreeStore shown by a tree view inside a scrolled window. The
 * constructor fills it once; after a later change of the model the rows stay old until Rebuild is
 * called. The view keeps a reference to the model, which must outlive it.
 */
#include "controls/projectview/MTDTreeGtkView.h"

#include <vector>

MTDTreeGtkView::MTDTreeGtkView(const MTDTreeModel& model) : model_(model) {
  store_ = gtk_tree_store_new(1, G_TYPE_STRING);
  tree_ = GTK_TREE_VIEW(gtk_tree_view_new_with_model(GTK_TREE_MODEL(store_)));
  gtk_tree_view_set_headers_visible(tree_, FALSE);
  gtk_tree_view_set_enable_tree_lines(tree_, TRUE);
  gtk_tree_view_set_enable_search(tree_, FALSE);
  gtk_tree_view_insert_column_with_attributes(tree_, -1, "", gtk_cell_renderer_text_new(), "text", 0, nullptr);
  GtkCssProvider* css = gtk_css_provider_new();
  // The rule leaves selected rows out, so the theme's selection colour stays visible.
  gtk_css_provider_load_from_data(css, "treeview.view:not(:selected) { background-color: #ffffff; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(tree_)), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  scrolled_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled_), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(scrolled_), GTK_WIDGET(tree_));
  gtk_widget_show(GTK_WIDGET(tree_));
  // Takes over the floating reference, so the widget survives being removed from a container until
  // the destructor lets go.
  g_object_ref_sink(scrolled_);
  Rebuild();
}

MTDTreeGtkView::~MTDTreeGtkView() {
  g_object_unref(scrolled_);
  g_object_unref(store_);
}

void MTDTreeGtkView::Rebuild() {
  gtk_tree_store_clear(store_);
  std::vector<GtkTreeIter> rows;
  for (const MTDTreeNode& node : model_.Items()) {
    GtkTreeIter iter;
    // Rows are kept by item index, so a parent must come before its children. GtkTreeStore
    // iterators stay valid while rows are added.
    gtk_tree_store_append(store_, &iter, node.parent < 0 ? nullptr : &rows[node.parent]);
    gtk_tree_store_set(store_, &iter, 0, node.label.ToUtf8().c_str(), -1);
    rows.push_back(iter);
  }
  // Expanding affects only rows that exist, so it comes after the filling.
  gtk_tree_view_expand_all(tree_);
}
