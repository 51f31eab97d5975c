/*
 * Puts the toolbar model on a GTK drawing area. Pointer signals go into the model; the model
 * answers through its draw and toolsChanged hooks, which queue a redraw of one cell or have GTK
 * ask for the tooltip again. OnDraw then reads the model's entries afresh, so no button state is
 * kept here. Both directions hold a pointer to the view, and the destructor has to cut both.
 */
#include "shell/app/cntToolbarView.h"

#include "compat/text/unicode.h"
#include "shell/app/cntPictures.h"

namespace {

using Self = cntToolbarView;
constexpr int kCell = cntContainerToolbar::kButtonWidth, kHeight = cntContainerToolbar::kHeight;

}  // namespace

cntToolbarView::cntToolbarView(cntContainerToolbar& model)
    : model_(model), picture_(LoadPicture(cntPicture::kToolbar)) {
  area_ = gtk_drawing_area_new();
  // A new widget starts with a floating reference. Sinking it makes the view an owner, so area_ is
  // still valid in the destructor even if its container has let go of it.
  g_object_ref_sink(area_);
  gtk_widget_set_size_request(area_, -1, kHeight);
  gtk_widget_set_hexpand(area_, TRUE);
  gtk_widget_add_events(
      area_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_LEAVE_NOTIFY_MASK);
  gtk_widget_set_has_tooltip(area_, TRUE);
  g_signal_connect(area_, "draw", G_CALLBACK(&Self::OnDraw), this);
  g_signal_connect(area_, "size-allocate", G_CALLBACK((+[](GtkWidget*, GdkRectangle* a, gpointer self) {
                     static_cast<Self*>(self)->model_.Resize(a->width);
                   })),
                   this);
  g_signal_connect(area_, "motion-notify-event",
                   G_CALLBACK((+[](GtkWidget*, GdkEventMotion* e, gpointer self) -> gboolean {
                     const bool held = e->state & (GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK);
                     static_cast<Self*>(self)->model_.MouseMove(int(e->x), int(e->y), held);
                     return TRUE;
                   })),
                   this);
  g_signal_connect(area_, "button-press-event",
                   G_CALLBACK((+[](GtkWidget*, GdkEventButton* e, gpointer self) -> gboolean {
                     // GTK sends a double click's second press as GDK_BUTTON_PRESS and then again
                     // as GDK_2BUTTON_PRESS; without the type check the model would see one press
                     // too many.
                     if (e->type == GDK_BUTTON_PRESS && e->button == 1)
                       static_cast<Self*>(self)->model_.LeftButtonDown();
                     return TRUE;
                   })),
                   this);
  g_signal_connect(area_, "button-release-event",
                   G_CALLBACK((+[](GtkWidget*, GdkEventButton* e, gpointer self) -> gboolean {
                     if (e->button == 1) static_cast<Self*>(self)->model_.LeftButtonUp();
                     return TRUE;
                   })),
                   this);
  // An inferior crossing means the pointer went into a child window and is still within the area,
  // so the model is not told that it left.
  g_signal_connect(area_, "leave-notify-event",
                   G_CALLBACK((+[](GtkWidget*, GdkEventCrossing* e, gpointer self) -> gboolean {
                     // Also while a press holds the pointer: the look goes, and a release outside fires nothing.
                     if (e->detail != GDK_NOTIFY_INFERIOR) static_cast<Self*>(self)->model_.MouseLeave();
                     return FALSE;
                   })),
                   this);
  g_signal_connect(
      area_, "query-tooltip",
      G_CALLBACK((+[](GtkWidget*, gint x, gint y, gboolean keyboard, GtkTooltip* tip, gpointer self) -> gboolean {
        // A tooltip asked for by keyboard has no pointer position to look up an entry with.
        if (keyboard) return FALSE;
        const cntToolbarEntry* entry = static_cast<Self*>(self)->model_.EntryAt(x, y);
        if (!entry || entry->text.empty()) return FALSE;
        gtk_tooltip_set_text(tip, qvtext::Utf16ToUtf8(entry->text).c_str());
        const GdkRectangle area{entry->rect.left, entry->rect.top, entry->rect.right - entry->rect.left,
                                entry->rect.bottom - entry->rect.top};
        // Ties the tip to this cell, so moving on to the next button asks again instead of keeping
        // the old text.
        gtk_tooltip_set_tip_area(tip, &area);
        return TRUE;
      })),
      this);
  // Before the widget is realized there is no window to invalidate, and nothing is lost: OnDraw
  // paints from the model's current entries.
  model_.draw = [this](const cntToolbarEntry& entry) {
    // Drawn in the next frame, that cell alone.
    if (gtk_widget_get_realized(area_))
      gtk_widget_queue_draw_area(area_, entry.rect.left, entry.rect.top, entry.rect.right - entry.rect.left,
                                 entry.rect.bottom - entry.rect.top);
  };
  // A tip already on screen would keep its old text; this runs the query-tooltip handler again.
  model_.toolsChanged = [this] {
    if (gtk_widget_get_realized(area_)) gtk_widget_trigger_tooltip_query(area_);
  };
}

cntToolbarView::~cntToolbarView() {
  // The hooks capture this and the model lives on, so they must be emptied. The signals go before
  // the unref, since another owner may keep the widget alive and emitting.
  model_.draw = nullptr;
  model_.toolsChanged = nullptr;
  g_signal_handlers_disconnect_by_data(area_, this);
  g_object_unref(area_);
  if (picture_) g_object_unref(picture_);
}

void cntToolbarView::DrawCell(cairo_t* cr, int column, int row, const cntToolbarRect& rect) const {
  cairo_save(cr);
  cairo_rectangle(cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  cairo_clip(cr);
  // The whole picture is shifted until the wanted cell lies on rect, and the clip hides the rest.
  // Column 3, row 1 for a rect at (100, 0) puts the picture's origin at (100 - 3 * kCell,
  // -kHeight). A rect narrower than kCell shows the cell's left part.
  gdk_cairo_set_source_pixbuf(cr, picture_, rect.left - column * kCell, rect.top - row * kHeight);
  cairo_paint(cr);
  cairo_restore(cr);
}

gboolean cntToolbarView::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
  const auto* s = static_cast<const Self*>(self);
  if (!s->picture_) return FALSE;
  for (const cntToolbarEntry& entry : s->model_.Entries())
    s->DrawCell(cr, entry.image, cntContainerToolbar::RowOf(entry), entry.rect);
  // The background cell, repeated to the right edge.
  const int width = gtk_widget_get_allocated_width(widget);
  // The last repeat may reach past the right edge, where the widget's own clipping cuts it.
  for (int x = s->model_.EntriesRight(); x < width; x += kCell) s->DrawCell(cr, 0, 0, {x, 0, x + kCell, kHeight});
  return TRUE;
}
