/*
 * Shows an outline model as a GTK tree and passes the user's input back to that model. The model
 * reports insertions, removals, changes, expansion and selection, and the view repeats them in a
 * tree store whose rows are found by item through rows_. GTK signals travel the other way and end
 * in model calls such as SelectItem, SetExpanded and EndLabelEdit. While the view applies the
 * model's state it holds syncing_ above zero, and the cursor and expansion handlers then ignore
 * the signals that this causes. For a drag the model decides whether it starts, and the view holds
 * the pointer and passes the moves on.
 */
#include "controls/settingsoutline/OutlineGtkView.h"

#include <algorithm>
#include <cstring>

#include "compat/text/unicode.h"
#include "controls/common/menu_builder.h"

namespace {

// A counter and not a flag, because guards nest: ApplyExpansion calls itself for the children, so
// the depth may go 1, 2, 1, 0, and the handlers must stay quiet until it is back at 0. The
// destructor lowers it on early returns too.
struct Syncing {
  explicit Syncing(int& depth) : depth_(depth) { ++depth_; }
  ~Syncing() { --depth_; }
  int& depth_;
};

// A new image constant needs its own case here; without one the result is null.
const char* PictureFile(std::int32_t image) {
  switch (image) {
    case kRootImage: return "option-file.png";
    case kSettingsImage: return "settings.png";
    case kInitialisationImage: return "initialisation.png";
    case kTablesImage: return "tables.png";
    case kGlobalConstantsImage: return "global-constants.png";
    case kCoordinatesImage: return "coordinates.png";
    case kFeedRateImage: return "feed-rate.png";
    case kArcsImage: return "arcs.png";
    case kDrillingImage: return "drilling.png";
    case kMachineKinematicsImage: return "machine.png";
    case kMultiAxisImage: return "multi-axis.png";
    case kCommandsImage: return "commands.png";
    case kTableImage: return "table.png";
    case kCommandGroupImage: return "command-group.png";
    case kActiveBlockImage: return "block-active.png";
    case kInactiveBlockImage: return "block-inactive.png";
    case kDisallowedBlockImage: return "block-disallowed.png";
    case kParametersImage: return "parameters.png";
    case kParameterGroupImage: return "parameter-group.png";
    case kNumericParameterImage: return "parameter-number.png";
    case kTextParameterImage: return "parameter-text.png";
    case kGroupParameterImage: return "group-parameter.png";
    case kNumericUserParameterImage: return "user-parameter-number.png";
    case kTextUserParameterImage: return "user-parameter-text.png";
    case kUserGroupParameterImage: return "user-group-parameter.png";
    case kStructuresImage: return "structures.png";
    case kStructureImage: return "structure.png";
    case kScriptFunctionImage: return "script-function.png";
    case kScriptFunctionsImage: return "script-functions.png";
    case kFormatsImage: return "formats.png";
    case kFormatImage: return "format.png";
    default: return nullptr;
  }
}

constexpr const char* kGreyText = "#969696";  // RGB(150, 150, 150)

// The browser host's web view under the control: the main child of the
// overlay that holds it. Recognised by its type's name: this library links
// no WebKit.
GtkWidget* WebViewUnder(GtkWidget* widget) {
  for (GtkWidget* w = gtk_widget_get_parent(widget); w; w = gtk_widget_get_parent(w)) {
    if (!GTK_IS_OVERLAY(w)) continue;
    GtkWidget* main = gtk_bin_get_child(GTK_BIN(w));
    // The nearest overlay decides: if its main child is something else, the search ends with null
    // and does not go further up.
    return main && std::strcmp(G_OBJECT_TYPE_NAME(main), "WebKitWebView") == 0 ? main : nullptr;
  }
  return nullptr;
}

}  // namespace

// The order matters: widgets first, then the view's references, then the signal handlers, and last
// the state the model already holds, since it may have rows before the view exists. The store's
// column types must follow the order of the column constants.
OutlineGtkView::OutlineGtkView(OutlineModel& model, const std::string& modulePath)
    : model_(model),
      pictures_(modulePath, "settingsoutline"),
      store_(gtk_tree_store_new(kColumnCount, G_TYPE_UINT, G_TYPE_STRING, GDK_TYPE_PIXBUF, G_TYPE_STRING)),
      rows_(store_,
            [&model](OutlineItem parent) -> const std::vector<OutlineItem>& { return model.ChildrenOf(parent); }) {
  tree_ = GTK_TREE_VIEW(gtk_tree_view_new_with_model(GTK_TREE_MODEL(store_)));
  gtk_tree_view_set_headers_visible(tree_, FALSE);
  gtk_tree_view_set_enable_tree_lines(tree_, TRUE);
  // Otherwise typed letters would open GTK's search box.
  gtk_tree_view_set_enable_search(tree_, FALSE);
  column_ = gtk_tree_view_column_new();
  GtkCellRenderer* picture = gtk_cell_renderer_pixbuf_new();
  gtk_tree_view_column_pack_start(column_, picture, FALSE);
  gtk_tree_view_column_add_attribute(column_, picture, "pixbuf", kPictureColumn);
  label_ = gtk_cell_renderer_text_new();
  gtk_tree_view_column_pack_start(column_, label_, TRUE);
  gtk_tree_view_column_add_attribute(column_, label_, "text", kLabelColumn);
  gtk_tree_view_column_add_attribute(column_, label_, "foreground", kForegroundColumn);
  gtk_tree_view_append_column(tree_, column_);
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(tree_), GTK_SELECTION_SINGLE);

  // A white base whatever the theme.
  GtkCssProvider* css = gtk_css_provider_new();
  // Selected rows are left out of the rule, so the theme's highlight still shows.
  gtk_css_provider_load_from_data(css, "treeview.view:not(:selected) { background-color: #ffffff; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(tree_)), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);

  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(scrolled), GTK_WIDGET(tree_));
  frame_ = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(frame_), GTK_SHADOW_IN);  // the sunken edge
  gtk_container_add(GTK_CONTAINER(frame_), scrolled);
  gtk_widget_show_all(scrolled);
  // The view's own references: the handlers go before the widgets do.
  g_object_ref_sink(frame_);
  g_object_ref(tree_);
  g_object_ref(label_);

  // Without the picture dragCursor_ stays as it was, and the later uses test it or pass it on as
  // null.
  if (GdkPixbuf* pixbuf = pictures_.Get("drag.png"))
    dragCursor_ = gdk_cursor_new_from_pixbuf(gdk_display_get_default(), pixbuf, 1, 1);

  gtk_widget_add_events(GTK_WIDGET(tree_),
                        GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK | GDK_KEY_PRESS_MASK);
  g_signal_connect(tree_, "key-press-event", G_CALLBACK(&OnKey), this);
  g_signal_connect(tree_, "button-press-event", G_CALLBACK(&OnButtonPress), this);
  g_signal_connect(tree_, "button-release-event", G_CALLBACK(&OnButtonRelease), this);
  g_signal_connect(tree_, "motion-notify-event", G_CALLBACK(&OnMotion), this);
  g_signal_connect(tree_, "cursor-changed", G_CALLBACK(&OnCursorChanged), this);
  g_signal_connect(tree_, "row-expanded", G_CALLBACK(&OnRowExpanded), this);
  g_signal_connect(tree_, "row-collapsed", G_CALLBACK(&OnRowCollapsed), this);
  g_signal_connect(label_, "edited", G_CALLBACK(&OnEdited), this);
  g_signal_connect(label_, "editing-canceled", G_CALLBACK(&OnEditingCanceled), this);

  {
    // The handlers are already connected, so filling the store must not reach the model as if the
    // user had acted.
    Syncing guard(syncing_);
    rows_.Fill(0, [this](OutlineItem item, GtkTreeIter* iter) { ShowRow(item, iter); });
  }
  // Only after the fill, since GTK cannot open a row that has no children yet.
  for (OutlineItem top : model_.ChildrenOf(0)) ApplyExpansion(top);
  // Comes last because SelectionChanged puts the cursor only on a row whose ancestors are already
  // open.
  if (model_.Selected()) SelectionChanged(model_.Selected());
}

// EndDrag still needs the tree, so it goes first. The handlers are disconnected before the
// references are dropped, because a container may keep the widgets alive longer than this object,
// and a signal would then reach freed memory.
OutlineGtkView::~OutlineGtkView() {
  EndDrag();
  g_signal_handlers_disconnect_by_data(tree_, this);
  g_signal_handlers_disconnect_by_data(label_, this);
  g_object_unref(label_);
  g_object_unref(tree_);
  g_object_unref(frame_);
  g_object_unref(store_);
  if (dragCursor_) g_object_unref(dragCursor_);
}

// Writes the four columns of a row. A null foreground lets an ungreyed row use the widget's own
// text colour. The store copies the string, so the local label may go out of scope.
void OutlineGtkView::ShowRow(OutlineItem item, GtkTreeIter* iter) {
  const OutlineRow* row = model_.Row(item);
  const std::string label = row->node.name.ToUtf8();
  gtk_tree_store_set(store_, iter, kHandleColumn, item, kLabelColumn, label.c_str(), kPictureColumn,
                     pictures_.Get(PictureFile(row->image)), kForegroundColumn, row->Greyed() ? kGreyText : nullptr,
                     -1);
}

void OutlineGtkView::ItemInserted(OutlineItem item) {
  const OutlineRow* row = model_.Row(item);
  const std::vector<OutlineItem>& siblings = model_.ChildrenOf(row->parent);
  // The model must already list the item among its siblings, as the row's place is read from
  // there: the third child gets position 2.
  const int position = static_cast<int>(std::find(siblings.begin(), siblings.end(), item) - siblings.begin());
  {
    Syncing guard(syncing_);
    ShowRow(item, rows_.Insert(item, row->parent, position));
  }
  // A parent the model holds open opens once it has a child to show.
  if (row->parent) ApplyExpansion(row->parent);
}

void OutlineGtkView::ItemRemoving(OutlineItem item) {
  // When the row under the cursor is deleted, GTK moves the cursor and signals it; the guard keeps
  // that move from becoming a selection in the model.
  Syncing guard(syncing_);
  rows_.Remove(item);
}

void OutlineGtkView::ItemChanged(OutlineItem item) {
  // An item without a row in the store is passed over.
  if (GtkTreeIter* iter = rows_.Find(item)) {
    Syncing guard(syncing_);
    ShowRow(item, iter);
  }
}

void OutlineGtkView::ExpansionChanged(OutlineItem item) { ApplyExpansion(item); }

// Brings one row to the state the model holds, then does the same for its children if it was
// opened. Nothing happens for an item without a row.
void OutlineGtkView::ApplyExpansion(OutlineItem item) {
  const OutlineRow* row = model_.Row(item);
  GtkTreePath* path = row ? PathOf(item) : nullptr;
  if (!path) return;
  const bool shown = gtk_tree_view_row_expanded(tree_, path);
  Syncing guard(syncing_);
  // An item marked open but still childless is left alone; ItemInserted calls again for the parent
  // when a child arrives.
  if (row->expanded && !shown && !row->children.empty()) {
    // Only a row on view opens; GTK forgets what was open below a closed row.
    if (gtk_tree_view_expand_row(tree_, path, FALSE))
      for (OutlineItem child : row->children) ApplyExpansion(child);
  } else if (!row->expanded && shown) {
    // The children's own flags in the model are not touched, so they open again with this row
    // later.
    gtk_tree_view_collapse_row(tree_, path);
  }
  gtk_tree_path_free(path);
}

void OutlineGtkView::SelectionChanged(OutlineItem item) {
  GtkTreePath* path = PathOf(item);
  if (!path) return;
  Syncing guard(syncing_);
  bool onView = true;
  GtkTreePath* up = gtk_tree_path_copy(path);
  // Tests the ancestors from the nearest up: for path 2:0:1 these are 2:0 and then 2; the next
  // step reaches depth 0 and ends the loop. A top-level row has none and counts as on view.
  while (onView && gtk_tree_path_up(up) && gtk_tree_path_get_depth(up) > 0)
    onView = gtk_tree_view_row_expanded(tree_, up);
  gtk_tree_path_free(up);
  if (onView) {
    gtk_tree_view_set_cursor(tree_, path, nullptr, FALSE);
    gtk_tree_view_scroll_to_cell(tree_, path, nullptr, FALSE, 0, 0);
  } else {
    gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(tree_));  // the selected row is hidden
  }
  gtk_tree_path_free(path);
}

void OutlineGtkView::ChildrenReordered(OutlineItem parent) {
  // Moving rows may also disturb the cursor, which must not be reported as the user's doing.
  Syncing guard(syncing_);
  rows_.Reorder(parent);
}

void OutlineGtkView::Repaint() { gtk_widget_queue_draw(GTK_WIDGET(tree_)); }

void OutlineGtkView::StartEditing(OutlineItem item) {
  GtkTreePath* path = PathOf(item);
  if (!path) return;
  // Placing the cursor on the cell fires cursor-changed, which would otherwise select the item
  // again.
  Syncing guard(syncing_);
  // Editable only for this edit, which the model allowed.
  g_object_set(label_, "editable", TRUE, nullptr);
  // Done before the editor opens, because the editor then takes the focus for its own entry.
  gtk_widget_grab_focus(GTK_WIDGET(tree_));
  gtk_tree_view_set_cursor_on_cell(tree_, path, column_, label_, TRUE);
  // The open editor is not affected, but a later click on a label cannot start an edit that the
  // model was not asked about.
  g_object_set(label_, "editable", FALSE, nullptr);
  gtk_tree_path_free(path);
}

void OutlineGtkView::OnEdited(GtkCellRendererText*, gchar*, gchar* text, gpointer data) {
  // The label itself stays: the page renames the node if it agrees.
  static_cast<OutlineGtkView*>(data)->model_.EndLabelEdit(qvtext::Utf8ToUtf16(text ? text : ""));
}

void OutlineGtkView::OnEditingCanceled(GtkCellRenderer*, gpointer data) {
  // No value means the edit was given up, which differs from the empty string that OnEdited passes
  // for a cleared label.
  static_cast<OutlineGtkView*>(data)->model_.EndLabelEdit(std::nullopt);
}

// Acts on whichever widget has the focus in the view's window, and does nothing without a focus or
// with an empty text.
void OutlineGtkView::TypeText(const utlBstring& text) {
  if (text.empty()) return;
  GtkWidget* top = gtk_widget_get_toplevel(frame_);
  GtkWidget* focus = GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
  if (!focus) return;
  if (GTK_IS_ENTRY(focus)) {
    // Replaces the whole content; the text is not added at the caret.
    gtk_entry_set_text(GTK_ENTRY(focus), text.ToUtf8().c_str());
    gtk_widget_activate(focus);  // Enter: the label editor ends its edit
    return;
  }
  // If the focus is not on an entry, only a press of Return is delivered and the text itself is
  // not used.
  GdkEvent* key = gdk_event_new(GDK_KEY_PRESS);
  // gdk_event_free releases the event's window, so the event needs a reference of its own.
  key->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(focus)));
  key->key.keyval = GDK_KEY_Return;
  key->key.time = GDK_CURRENT_TIME;
  // GTK expects a key event to name its device; one made by hand has none.
  gdk_event_set_device(key, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_widget_event(focus, key);
  gdk_event_free(key);
}

OutlinePopupPlace OutlineGtkView::MenuKeyPlace() {
  OutlinePopupPlace place;
  GtkTreePath* path = PathOf(model_.Selected());
  // Without a row for the selected item the default place is returned.
  if (!path) return place;
  GdkRectangle cell;
  // The cell is measured in the tree's inner, scrolled window, hence the conversion below. A cell
  // at y 40 with height 20 gives 60 before it.
  gtk_tree_view_get_cell_area(tree_, path, column_, &cell);
  gtk_tree_path_free(path);
  // The left-bottom corner of the label.
  gtk_tree_view_convert_bin_window_to_widget_coords(tree_, cell.x, cell.y + cell.height, &place.x, &place.y);
  return place;
}

std::int32_t OutlineGtkView::RunPopup(std::span<const qvctl::MenuItemSpec> items, const OutlinePopupPlace& place) {
  GtkWidget* menu = qvctl::BuildMenu(items);
  const std::int32_t chosen =
      qvctl::RunWidgetMenu(GTK_MENU(menu), GTK_WIDGET(tree_), place.atPointer, place.x, place.y);
  // The menu has to live until RunWidgetMenu has returned the choice.
  gtk_widget_destroy(menu);
  return chosen;
}

void OutlineGtkView::OnCursorChanged(GtkTreeView* tree, gpointer data) {
  auto* self = static_cast<OutlineGtkView*>(data);
  if (self->syncing_) return;
  GtkTreePath* path = nullptr;
  gtk_tree_view_get_cursor(tree, &path, nullptr);
  const OutlineItem item = self->rows_.HandleOfPath(path);
  if (path) gtk_tree_path_free(path);
  // Handle 0 means that the cursor is on no row, and the model's selection then stays as it is.
  if (item) self->model_.SelectItem(item);
}

void OutlineGtkView::OnRowExpanded(GtkTreeView*, GtkTreeIter* iter, GtkTreePath*, gpointer data) {
  auto* self = static_cast<OutlineGtkView*>(data);
  if (self->syncing_) return;
  const OutlineItem handle = self->rows_.HandleOf(iter);
  // The row is looked up only after this call and tested, so the loop is skipped if the item is
  // gone or is not open by then.
  self->model_.SetExpanded(handle, true);
  // The rows the model holds open below it open with it.
  if (const OutlineRow* row = self->model_.Row(handle); row && row->expanded)
    for (OutlineItem child : row->children) self->ApplyExpansion(child);
}

void OutlineGtkView::OnRowCollapsed(GtkTreeView*, GtkTreeIter* iter, GtkTreePath*, gpointer data) {
  auto* self = static_cast<OutlineGtkView*>(data);
  if (self->syncing_) return;
  // Only the collapsed row is reported; items below it keep their flags, from which OnRowExpanded
  // restores them.
  self->model_.SetExpanded(self->rows_.HandleOf(iter), false);
}

// TRUE ends the handling of a key here; FALSE lets the tree view act on it, as for plain F10.
gboolean OutlineGtkView::OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<OutlineGtkView*>(data);
  switch (event->keyval) {
    case GDK_KEY_Menu: self->model_.MenuKey(self->MenuKeyPlace()); return TRUE;
    case GDK_KEY_F10:
      // Shift+F10 is the Menu key of keyboards without one.
      if (!(event->state & GDK_SHIFT_MASK)) return FALSE;
      self->model_.MenuKey(self->MenuKeyPlace());
      return TRUE;
    case GDK_KEY_F2: self->model_.F2Key(); return TRUE;
    default: return FALSE;  // the tree view's own keys
  }
}

gboolean OutlineGtkView::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<OutlineGtkView*>(data);
  // ItemAt needs coordinates of the inner window, and those of another window of the tree would
  // hit the wrong row.
  if (event->window != gtk_tree_view_get_bin_window(self->tree_)) return FALSE;
  bool onExpander = false;
  const OutlineItem item =
      qvctl::TreeStoreRows::ItemAt(self->tree_, static_cast<int>(event->x), static_cast<int>(event->y), &onExpander);
  if (event->button == 3 && event->type == GDK_BUTTON_PRESS) {
    gtk_widget_grab_focus(GTK_WIDGET(self->tree_));
    // The menu goes to the pointer, not to a cell as for the Menu key. Returning TRUE keeps GTK
    // from moving the cursor itself, so the model decides what a right click selects.
    self->model_.RightButtonDown(item, {true, 0, 0});
    return TRUE;
  }
  if (event->button != 1) return FALSE;
  if (event->type == GDK_2BUTTON_PRESS) {
    // A double click on an expander is swallowed, so that it does not toggle the row as well; a
    // true result from DoubleClick means the model has dealt with it.
    if (onExpander || self->model_.DoubleClick()) return TRUE;
    // The tree view's own double click: the row opens or closes.
    if (GtkTreePath* path = self->PathOf(self->model_.Selected())) {
      // No Syncing guard here on purpose of the signal flow: OnRowExpanded and OnRowCollapsed must
      // run to tell the model about the new state.
      if (gtk_tree_view_row_expanded(self->tree_, path)) gtk_tree_view_collapse_row(self->tree_, path);
      else
        gtk_tree_view_expand_row(self->tree_, path, FALSE);
      gtk_tree_path_free(path);
    }
    return TRUE;
  }
  if (event->type == GDK_BUTTON_PRESS) {
    // Only remembers where a drag could start; a press on an expander stores 0 and so cannot
    // become one. The event goes on to GTK, which moves the cursor.
    self->pressed_ = onExpander ? 0 : item;
    self->pressX_ = event->x;
    self->pressY_ = event->y;
  }
  return FALSE;
}

gboolean OutlineGtkView::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto* self = static_cast<OutlineGtkView*>(data);
  int x = 0, y = 0;
  // The model receives widget coordinates, while the threshold test below compares the press and
  // the move in those of the inner window.
  gtk_tree_view_convert_bin_window_to_widget_coords(self->tree_, static_cast<int>(event->x), static_cast<int>(event->y),
                                                    &x, &y);
  if (self->model_.Dragging()) {
    if (self->dragCursor_) gdk_window_set_cursor(gtk_tree_view_get_bin_window(self->tree_), self->dragCursor_);
    self->model_.DragMove(x, y);
    self->ForwardMove(event, x, y);
    return TRUE;
  }
  // A small tremble of the hand is still a click. With a threshold of 8 pixels, a press at x 10
  // becomes a drag at 19 but not at 18, if y stays the same.
  if ((event->state & GDK_BUTTON1_MASK) && self->pressed_ &&
      gtk_drag_check_threshold(GTK_WIDGET(self->tree_), static_cast<int>(self->pressX_),
                               static_cast<int>(self->pressY_), static_cast<int>(event->x),
                               static_cast<int>(event->y))) {
    const OutlineItem item = self->pressed_;
    // Cleared before the model is asked, so a refused drag is not tried again on each further move
    // until the next press.
    self->pressed_ = 0;
    if (self->model_.BeginDrag(item)) {
      GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
      // The tree keeps the pointer until the release, wherever it goes.
      gdk_seat_grab(seat, gtk_tree_view_get_bin_window(self->tree_), GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE,
                    self->dragCursor_, reinterpret_cast<GdkEvent*>(event), nullptr, nullptr);
      // The seat grab brings the pointer's events to this window, and the GTK grab directs them to
      // the tree among the program's widgets. EndDrag must undo both, which grabbed_ records.
      gtk_grab_add(GTK_WIDGET(self->tree_));
      self->grabbed_ = true;
    }
  }
  // Outside a drag the tree view sees the moves: its expanders answer a
  // click only where the pointer is known to hover.
  return self->model_.Dragging() ? TRUE : FALSE;
}

// During the grab the web view gets no moves of its own, so each one is repeated to it as a
// made-up event, with the position converted to its coordinates.
void OutlineGtkView::ForwardMove(GdkEventMotion* event, int x, int y) {
  GtkWidget* web = WebViewUnder(frame_);
  // Before it is realized the web view has no window to put into the event.
  if (!web || !gtk_widget_get_realized(web)) return;
  int wx = 0, wy = 0;
  if (!gtk_widget_translate_coordinates(GTK_WIDGET(tree_), web, x, y, &wx, &wy)) return;
  // A widget without its own window draws in its parent's, so the event's position must count from
  // there: 15, 30 in a web view placed at 200, 0 becomes 215, 30.
  if (!gtk_widget_get_has_window(web)) {
    GtkAllocation a;
    gtk_widget_get_allocation(web, &a);
    wx += a.x;
    wy += a.y;
  }
  GdkEvent* move = gdk_event_new(GDK_MOTION_NOTIFY);
  // As in TypeText, freeing the event releases this reference.
  move->motion.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(web)));
  move->motion.send_event = TRUE;
  move->motion.time = event->time;
  move->motion.x = wx;
  move->motion.y = wy;
  // The position on the screen is the same for both widgets and needs no conversion.
  move->motion.x_root = event->x_root;
  move->motion.y_root = event->y_root;
  move->motion.state = event->state;
  gdk_event_set_device(move, gdk_event_get_device(reinterpret_cast<GdkEvent*>(event)));
  gtk_widget_event(web, move);
  gdk_event_free(move);
}

void OutlineGtkView::EndDrag() {
  // Without a grab this does nothing, so the destructor and the release handler can call it
  // without asking.
  if (!grabbed_) return;
  grabbed_ = false;
  gdk_seat_ungrab(gdk_display_get_default_seat(gdk_display_get_default()));
  gtk_grab_remove(GTK_WIDGET(tree_));
  // The inner window is null once the tree is unrealized; a null cursor brings back the usual
  // pointer.
  if (GdkWindow* bin = gtk_tree_view_get_bin_window(tree_)) gdk_window_set_cursor(bin, nullptr);
}

gboolean OutlineGtkView::OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<OutlineGtkView*>(data);
  if (event->button != 1) return FALSE;
  self->pressed_ = 0;
  // Read before LeftButtonUp, after which the model may no longer be dragging.
  const bool dragging = self->model_.Dragging();
  // The pointer is let go before the model hears of the release, so whatever the drop sets off
  // does not run under the grab.
  self->EndDrag();
  self->model_.LeftButtonUp();
  // A release that ended a drag stops here; that of a plain click goes on to the tree view, which
  // needs it to finish the click.
  return dragging ? TRUE : FALSE;
}
