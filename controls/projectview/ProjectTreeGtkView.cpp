/*
 * Shows a ProjectTreeModel in a GTK tree view and turns the user's input into calls on that model.
 * Notifications from the model go through rows_ into a GtkTreeStore, whose columns the cell
 * renderers read. Selection and expansion belong to the model, and the widget mirrors them. While
 * the view changes the widget itself, the counter syncing_ is above zero, which lets selection
 * changes through and keeps the resulting signals from being reported as input. Detach gives up
 * the widgets, and the store lives on until the destructor.
 */
#include "controls/projectview/ProjectTreeGtkView.h"

#include <algorithm>

#include "controls/common/menu_builder.h"

namespace {

// Counts instead of setting a flag because guards nest: ApplyExpansion calls itself while holding
// one, so the depth goes from 1 to 2 and back to 1, and the signals stay ignored until the
// outermost guard ends.
struct Syncing {
  explicit Syncing(int& depth) : depth_(depth) { ++depth_; }
  ~Syncing() { --depth_; }
  int& depth_;
};

// Returns null for an image number that has no picture.
const char* PictureFile(std::int32_t image) {
  switch (image) {
    case kSessionImage: return "session.png";
    case kFolderImage: return "cldata-folder.png";
    case kNcFileImage: return "nc-file.png";
    case kOptionFileImage: return "option-file.png";
    case kNcFileToolImage: return "nc-file-tool.png";
    case kNcFileOutdatedImage: return "nc-file-outdated.png";
    case kNcFileToolOutdatedImage: return "nc-file-tool-outdated.png";
    case kCldataFileImage: return "cldata-file.png";
    default: return nullptr;
  }
}

// Both Enter keys give the same code. 0 marks a key the model is not told about, and OnKey still
// keeps such a key from the tree view.
int KeyOf(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return kEnterKey;
    case GDK_KEY_space: return kSpaceKey;
    case GDK_KEY_End: return kEndKey;
    case GDK_KEY_Home: return kHomeKey;
    case GDK_KEY_Left: return kLeftKey;
    case GDK_KEY_Up: return kUpKey;
    case GDK_KEY_Right: return kRightKey;
    case GDK_KEY_Down: return kDownKey;
    case GDK_KEY_Insert: return kInsertKey;
    case GDK_KEY_Delete: return kDeleteKey;
    case GDK_KEY_Menu: return kMenuKey;
    default: return 0;
  }
}

// Tab and Shift+Tab (with or without Ctrl), F6 and Escape.
bool LeavesTheTree(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_F6:
    case GDK_KEY_Escape: return true;
    default: return false;
  }
}

// Takes only Shift and Ctrl out of the state, so Caps Lock, Num Lock or a held mouse button make
// no difference.
ProjectTreeModifiers ModifiersOf(guint state) {
  return {.shift = (state & GDK_SHIFT_MASK) != 0, .ctrl = (state & GDK_CONTROL_MASK) != 0};
}

// Menu entries of the desktop's submenu, nested, each answering `activated`.
GtkWidget* BuildExplorerMenu(const std::vector<ExplorerMenuEntry>& entries, const qvctl::MenuActivated& activated) {
  GtkWidget* menu = gtk_menu_new();
  for (const ExplorerMenuEntry& entry : entries) {
    // An entry with children only opens its submenu, so it gets an empty callback and cannot be
    // reported as the choice.
    GtkWidget* item = qvctl::BuildMenuItem(entry.item, entry.children.empty() ? activated : qvctl::MenuActivated{});
    if (!entry.children.empty())
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), BuildExplorerMenu(entry.children, activated));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  // GTK widgets start hidden. Without this the submenu would open with nothing in it.
  gtk_widget_show_all(menu);
  return menu;
}

}  // namespace

// The lambda given to rows_ and model_ both refer to the caller's model, which has to outlive this
// view.
ProjectTreeGtkView::ProjectTreeGtkView(ProjectTreeModel& model, const std::string& modulePath)
    : model_(model),
      pictures_(modulePath, "projectview"),
      store_(gtk_tree_store_new(kColumnCount, G_TYPE_UINT, G_TYPE_STRING, GDK_TYPE_PIXBUF, G_TYPE_INT, G_TYPE_STRING)),
      rows_(store_, [&model](ProjectItemHandle parent) -> const std::vector<ProjectItemHandle>& {
        return model.ChildrenOf(parent);
      }) {
  // The tree view takes its own reference to the store. The one from gtk_tree_store_new stays with
  // this object until the destructor, so the store outlasts the widget.
  tree_ = GTK_TREE_VIEW(gtk_tree_view_new_with_model(GTK_TREE_MODEL(store_)));
  gtk_tree_view_set_headers_visible(tree_, FALSE);
  gtk_tree_view_set_enable_tree_lines(tree_, TRUE);
  gtk_tree_view_set_enable_search(tree_, FALSE);
  // GTK sends query-tooltip only to widgets with this property set.
  gtk_widget_set_has_tooltip(GTK_WIDGET(tree_), TRUE);
  column_ = gtk_tree_view_column_new();
  GtkCellRenderer* picture = gtk_cell_renderer_pixbuf_new();
  gtk_tree_view_column_pack_start(column_, picture, FALSE);
  gtk_tree_view_column_add_attribute(column_, picture, "pixbuf", kPictureColumn);
  GtkCellRenderer* label = gtk_cell_renderer_text_new();
  gtk_tree_view_column_pack_start(column_, label, TRUE);
  gtk_tree_view_column_add_attribute(column_, label, "text", kLabelColumn);
  gtk_tree_view_column_add_attribute(column_, label, "weight", kWeightColumn);
  gtk_tree_view_column_add_attribute(column_, label, "foreground", kForegroundColumn);
  gtk_tree_view_append_column(tree_, column_);

  GtkTreeSelection* selection = gtk_tree_view_get_selection(tree_);
  gtk_tree_selection_set_mode(selection, GTK_SELECTION_MULTIPLE);
  // With MaySelect in place GTK's own click and key handling cannot change the selection. Only
  // code holding a Syncing guard can.
  gtk_tree_selection_set_select_function(selection, &MaySelect, this, nullptr);

  // A white base whatever the theme.
  GtkCssProvider* css = gtk_css_provider_new();
  // Selected rows are left out of the rule so that they keep the theme's highlight.
  gtk_css_provider_load_from_data(css, "treeview.view:not(:selected) { background-color: #ffffff; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(tree_)), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);

  scrolled_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled_), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(scrolled_), GTK_WIDGET(tree_));
  gtk_widget_show(GTK_WIDGET(tree_));
  g_object_ref_sink(scrolled_);  // the view's own reference, given up at Detach

  gtk_widget_add_events(GTK_WIDGET(tree_), GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);
  g_signal_connect(tree_, "key-press-event", G_CALLBACK(&OnKey), this);
  // Swallows key releases so the tree view does not act on them. The lambda has no use for this,
  // but passing it lets Detach find the handler by its data.
  g_signal_connect(tree_, "key-release-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey*, gpointer) { return TRUE; }),
                   this);
  g_signal_connect(tree_, "button-press-event", G_CALLBACK(&OnButton), this);
  g_signal_connect(tree_, "query-tooltip", G_CALLBACK(&OnTooltip), this);
  g_signal_connect(tree_, "cursor-changed", G_CALLBACK(&OnCursorChanged), this);
  g_signal_connect(tree_, "row-expanded", G_CALLBACK(&OnRowExpanded), this);
  g_signal_connect(tree_, "row-collapsed", G_CALLBACK(&OnRowCollapsed), this);

  // The handlers are already connected, so the fill runs under a guard. Expansion waits until all
  // rows exist, because GTK cannot open a row without child rows, and selection comes after
  // expansion, because a row below a closed parent cannot be selected.
  std::vector<ProjectItemHandle> shown;
  {
    Syncing guard(syncing_);
    rows_.Fill(0, [&](ProjectItemHandle item, GtkTreeIter* iter) {
      shown.push_back(item);
      ShowRow(item, iter);
    });
  }
  for (ProjectItemHandle item : shown) ApplyExpansion(item);
  for (ProjectItemHandle item : shown) ApplySelection(item);
}

ProjectTreeGtkView::~ProjectTreeGtkView() {
  Detach();
  g_object_unref(store_);
}

// May be called more than once: after the first call scrolled_ is null and the rest is skipped, so
// the destructor can call it regardless. The methods that check tree_ then do nothing to the
// widget, while the store can still be updated.
void ProjectTreeGtkView::Detach() {
  if (!scrolled_) return;
  // Comes before the unref, which may destroy the tree, so that no signal sent on the way reaches
  // this object.
  g_signal_handlers_disconnect_by_data(tree_, this);
  g_object_unref(scrolled_);
  scrolled_ = nullptr;
  tree_ = nullptr;
}

// The item has to be in the model, as its node is used unchecked. The store copies the strings, -1
// ends the column list, and a null foreground leaves the label in its normal colour.
void ProjectTreeGtkView::ShowRow(ProjectItemHandle item, GtkTreeIter* iter) {
  const ProjectTreeNode* node = model_.Node(item);
  const std::string label = node->label.ToUtf8();
  gtk_tree_store_set(store_, iter, kHandleColumn, item, kLabelColumn, label.c_str(), kPictureColumn,
                     pictures_.Get(PictureFile(node->image)), kWeightColumn,
                     node->bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL, kForegroundColumn,
                     node->record.kind & kRedLabelFlag ? "#ff0000" : nullptr, -1);
}

void ProjectTreeGtkView::ItemInserted(ProjectItemHandle item) {
  const ProjectTreeNode* node = model_.Node(item);
  const std::vector<ProjectItemHandle>& siblings = model_.ChildrenOf(node->parent);
  // The place is the item's index among its siblings in the model, so the model has to hold the
  // item before it notifies. With siblings 7, 9, 12 and item 9 the row goes in at position 1.
  const int position = static_cast<int>(std::find(siblings.begin(), siblings.end(), item) - siblings.begin());
  {
    Syncing guard(syncing_);
    ShowRow(item, rows_.Insert(item, node->parent, position));
  }
  // A parent the model holds open opens once it has a child to show.
  if (node->parent) ApplyExpansion(node->parent);
}

void ProjectTreeGtkView::ItemRemoving(ProjectItemHandle item) {
  // Removing a row can move GTK's cursor, and without the guard that would reach the model as a
  // selection by the user.
  Syncing guard(syncing_);
  rows_.Remove(item);
}

void ProjectTreeGtkView::ItemChanged(ProjectItemHandle item) {
  if (GtkTreeIter* iter = IterOf(item)) {
    Syncing guard(syncing_);
    ShowRow(item, iter);
  }
}

void ProjectTreeGtkView::ItemStateChanged(ProjectItemHandle item) {
  // The order matters: a row can take the selection only once the rows above it are open.
  ApplyExpansion(item);
  ApplySelection(item);
}

// Brings one row in line with the model and does nothing if the two agree already. A missing node,
// a missing row or a detached widget ends it early.
void ProjectTreeGtkView::ApplyExpansion(ProjectItemHandle item) {
  const ProjectTreeNode* node = model_.Node(item);
  GtkTreeIter* iter = IterOf(item);
  if (!node || !iter || !tree_) return;
  GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(store_), iter);
  const bool shown = gtk_tree_view_row_expanded(tree_, path);
  Syncing guard(syncing_);
  // The test for children avoids asking GTK to open a row that has nothing below it. ItemInserted
  // calls again once the first child is there.
  if (node->expanded && !shown && !node->children.empty()) {
    gtk_tree_view_expand_row(tree_, path, FALSE);
    // GTK forgets what was open below a closed row.
    for (ProjectItemHandle child : node->children) ApplyExpansion(child);
  } else if (!node->expanded && shown) {
    gtk_tree_view_collapse_row(tree_, path);
  }
  gtk_tree_path_free(path);
}

void ProjectTreeGtkView::ApplySelection(ProjectItemHandle item) {
  GtkTreeIter* iter = IterOf(item);
  if (!iter || !tree_) return;
  Syncing guard(syncing_);
  GtkTreeSelection* selection = gtk_tree_view_get_selection(tree_);
  // The cursor is moved only if it is elsewhere, which avoids needless scrolling. Setting it also
  // selects its row, so the select or unselect below has to come afterwards to give the model the
  // last word.
  if (item == model_.Caret()) {
    GtkTreePath* cursor = nullptr;
    // Leaves cursor null if there is none. Otherwise the path belongs to the caller and is freed
    // below.
    gtk_tree_view_get_cursor(tree_, &cursor, nullptr);
    GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(store_), iter);
    if (!cursor || gtk_tree_path_compare(cursor, path) != 0) {
      gtk_tree_view_set_cursor(tree_, path, nullptr, FALSE);
      gtk_tree_view_scroll_to_cell(tree_, path, nullptr, FALSE, 0, 0);
    }
    gtk_tree_path_free(path);
    if (cursor) gtk_tree_path_free(cursor);
  }
  if (model_.ShownSelected(item)) gtk_tree_selection_select_iter(selection, iter);
  else
    gtk_tree_selection_unselect_iter(selection, iter);
}

void ProjectTreeGtkView::ChildrenReordered(ProjectItemHandle parent) {
  Syncing guard(syncing_);
  rows_.Reorder(parent);
}

// Places a menu opened from the keyboard 10 pixels right of and below the corner of the caret's
// cell. Without a caret row the default place is returned.
PopupPlace ProjectTreeGtkView::MenuKeyPlace() {
  PopupPlace place;
  const ProjectItemHandle caret = model_.Caret();
  GtkTreePath* path = rows_.PathOf(caret);
  if (!path) return place;
  GdkRectangle cell;
  gtk_tree_view_get_cell_area(tree_, path, column_, &cell);
  gtk_tree_path_free(path);
  gint wx = 0, wy = 0;
  // The cell area is given in the coordinates of the scrolled content, while the menu needs those
  // of the widget. A cell that ends up at 20, 48 gives the place 30, 58.
  gtk_tree_view_convert_bin_window_to_widget_coords(tree_, cell.x, cell.y, &wx, &wy);
  place.x = wx + 10;
  place.y = wy + 10;
  return place;
}

// Shows the menu and returns the id chosen, or 0 for none. The submenu's callback writes to the
// local fromSubmenu, so the menu is destroyed before this method returns.
std::int32_t ProjectTreeGtkView::RunPopup(std::span<const qvctl::MenuItemSpec> items, std::int32_t submenuItem,
                                          const std::vector<ExplorerMenuEntry>& submenu, const PopupPlace& place) {
  if (!tree_) return 0;
  std::int32_t fromSubmenu = 0;
  GtkWidget* menu = qvctl::BuildMenu(items);
  // 0 means that no entry gets a submenu. The list from GTK is a copy, so freeing it leaves the
  // menu items alone.
  if (submenuItem) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* c = children; c; c = c->next)
      if (qvctl::MenuItemId(GTK_WIDGET(c->data)) == submenuItem)
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(c->data),
                                  BuildExplorerMenu(submenu, [&fromSubmenu](std::int32_t id) { fromSubmenu = id; }));
    g_list_free(children);
  }
  const std::int32_t chosen =
      qvctl::RunWidgetMenu(GTK_MENU(menu), GTK_WIDGET(tree_), place.atPointer, place.x, place.y);
  gtk_widget_destroy(menu);
  // A choice in the submenu goes first. With submenuItem 40, a submenu choice of 7 returns 7, a
  // plain choice of 12 returns 12, and 40 itself returns 0, because that entry only opens the
  // submenu.
  if (fromSubmenu) return fromSubmenu;
  return chosen == submenuItem ? 0 : chosen;
}

void ProjectTreeGtkView::SetCursorTo(ProjectItemHandle item) {
  GtkTreeIter* iter = IterOf(item);
  if (!iter || !tree_) return;
  GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(store_), iter);
  // Opens the rows above first, since the cursor cannot go to a hidden row. No guard is held here,
  // so each row opened is also reported to the model through row-expanded.
  gtk_tree_view_expand_to_path(tree_, path);
  gtk_tree_view_set_cursor(tree_, path, nullptr, FALSE);  // cursor-changed reaches the model
  gtk_tree_path_free(path);
}

gboolean ProjectTreeGtkView::MaySelect(GtkTreeSelection*, GtkTreeModel*, GtkTreePath*, gboolean, gpointer self) {
  return static_cast<ProjectTreeGtkView*>(self)->syncing_ > 0;
}

void ProjectTreeGtkView::OnCursorChanged(GtkTreeView* tree, gpointer data) {
  auto* self = static_cast<ProjectTreeGtkView*>(data);
  // Cursor moves made by ApplySelection or by changes to the rows end here. Without this check
  // they would come back to the model as new selections.
  if (self->syncing_) return;
  GtkTreePath* path = nullptr;
  gtk_tree_view_get_cursor(tree, &path, nullptr);
  if (!path) return;
  GtkTreeIter iter;
  guint handle = 0;
  if (gtk_tree_model_get_iter(GTK_TREE_MODEL(self->store_), &iter, path))
    gtk_tree_model_get(GTK_TREE_MODEL(self->store_), &iter, kHandleColumn, &handle, -1);
  gtk_tree_path_free(path);
  // A cursor move the view did not make: no keys were held for it.
  self->model_.SelectItem(handle);
}

void ProjectTreeGtkView::OnRowExpanded(GtkTreeView*, GtkTreeIter* iter, GtkTreePath*, gpointer data) {
  auto* self = static_cast<ProjectTreeGtkView*>(data);
  if (self->syncing_) return;
  guint handle = 0;
  gtk_tree_model_get(GTK_TREE_MODEL(self->store_), iter, kHandleColumn, &handle, -1);
  // The model is told first, then the children are brought in line with it. ApplyExpansion holds
  // its own guard, so the rows it opens do not come back through this handler.
  self->model_.SetExpanded(handle, true);
  // GTK opens the row alone: what was open below it opens again.
  if (const ProjectTreeNode* node = self->model_.Node(handle))
    for (ProjectItemHandle child : node->children) self->ApplyExpansion(child);
}

void ProjectTreeGtkView::OnRowCollapsed(GtkTreeView*, GtkTreeIter* iter, GtkTreePath*, gpointer data) {
  auto* self = static_cast<ProjectTreeGtkView*>(data);
  // Only a row closed through the widget goes on to the model. One closed by ApplyExpansion
  // already follows it.
  if (self->syncing_) return;
  guint handle = 0;
  gtk_tree_model_get(GTK_TREE_MODEL(self->store_), iter, kHandleColumn, &handle, -1);
  self->model_.SetExpanded(handle, false);
}

gboolean ProjectTreeGtkView::OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<ProjectTreeGtkView*>(data);
  // The keys that take the focus elsewhere go on to the window and the
  // page around the tree, so the keyboard can leave it.
  if (LeavesTheTree(event->keyval)) return FALSE;
  // A result of 0 still ends in TRUE below, so an unknown key is swallowed without a call to the
  // model.
  const int key = KeyOf(event->keyval);
  // Every other key stays with the control: the tree view's own keys never run.
  if (key) self->model_.KeyDown(key, ModifiersOf(event->state), key == kMenuKey ? self->MenuKeyPlace() : PopupPlace{});
  return TRUE;
}

gboolean ProjectTreeGtkView::OnButton(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<ProjectTreeGtkView*>(data);
  bool onExpander = false;
  const ProjectItemHandle item = self->ItemAt(static_cast<int>(event->x), static_cast<int>(event->y), &onExpander);
  if (event->button == 1 && event->type == GDK_BUTTON_PRESS) {
    // FALSE lets GTK open or close the row, and the result arrives through row-expanded or
    // row-collapsed.
    if (onExpander) return FALSE;  // the expander is GTK's
    gtk_widget_grab_focus(GTK_WIDGET(self->tree_));
    self->model_.LeftButtonDown(item, ModifiersOf(event->state));
    return TRUE;
  }
  // GTK sends the ordinary presses before this event, so LeftButtonDown has already dealt with the
  // item and DoubleClick needs none. On an expander those presses have done their work, and this
  // one is dropped.
  if (event->button == 1 && event->type == GDK_2BUTTON_PRESS) {
    if (!onExpander) self->model_.DoubleClick();
    return TRUE;
  }
  if (event->button == 3 && event->type == GDK_BUTTON_PRESS) {
    gtk_widget_grab_focus(GTK_WIDGET(self->tree_));
    self->model_.RightButtonDown(item, ModifiersOf(event->state), {true, 0, 0});
    return TRUE;
  }
  // A single press of any other button goes on to GTK, while its double and triple presses stop
  // here.
  return event->type == GDK_BUTTON_PRESS ? FALSE : TRUE;
}

gboolean ProjectTreeGtkView::OnTooltip(GtkWidget*, gint x, gint y, gboolean keyboard, GtkTooltip* tip, gpointer data) {
  auto* self = static_cast<ProjectTreeGtkView*>(data);
  // A tooltip asked for from the keyboard has no pointer position to find an item by.
  if (keyboard) return FALSE;
  gint bx = 0, by = 0;
  // The signal gives widget coordinates, but ItemAt is used with those of the scrolled content, as
  // in OnButton. Without the conversion a scrolled tree would show the text of another row.
  gtk_tree_view_convert_widget_to_bin_window_coords(self->tree_, x, y, &bx, &by);
  const utlBstring text = self->model_.TooltipText(self->ItemAt(bx, by));
  if (text.empty()) return FALSE;
  gtk_tooltip_set_text(tip, text.ToUtf8().c_str());
  return TRUE;
}
