/*
 * Connects a GTK 3 drawing area to the control's view in both directions. Signal handlers receive
 * the widget object as their user data and pass input, size and visibility on to the view, which
 * in turn asks for the focus or a repaint through its window side. A repaint is only queued: the
 * later draw signal has the view render, copies the image into a cached cairo surface and paints
 * that. Timer and signals hold a plain pointer to the object, so they must be removed before it
 * goes, whether the control or the host ends the widget first.
 */
#include "controls/viewport/qvlViewportWidget.h"

#include <gtk/gtk.h>

#include <cmath>
#include <cstring>

namespace {

constexpr guint kRedrawMilliseconds = 1000;
constexpr int kWheelNotch = 120;

// The keys and buttons of a GDK event state as the view counts them.
unsigned HeldFromGdkState(unsigned state) {
  // Other bits of the state, such as Caps Lock or the left button, are dropped here. The view's
  // table matches whole combinations, so an extra bit would make a valid one fail.
  unsigned held = 0;
  if (state & GDK_CONTROL_MASK) held |= kHeldCtrl;
  if (state & GDK_SHIFT_MASK) held |= kHeldShift;
  if (state & GDK_MOD1_MASK) held |= kHeldAlt;
  if (state & GDK_BUTTON2_MASK) held |= kHeldMiddle;
  if (state & GDK_BUTTON3_MASK) held |= kHeldRight;
  return held;
}

// Serves the control as its window and the view as its window side. After the host destroys the
// widget the object lives on with a null `area_`, which the methods that use the area check for.
class ViewportWidget final : public qvlViewportControl::Window, public qvlViewportWindowSide {
 public:
  explicit ViewportWidget(qvlViewportControl& control) : control_(control) {
    area_ = gtk_drawing_area_new();
    // A drawing area takes no focus by default, and grabbing it would then have no effect.
    gtk_widget_set_can_focus(area_, TRUE);
    // A drawing area does not receive button, motion or scroll events unless they are asked for.
    gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                     GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_STRUCTURE_MASK);
    g_signal_connect(area_, "draw", G_CALLBACK(&ViewportWidget::OnDraw), this);
    g_signal_connect(area_, "button-press-event", G_CALLBACK(&ViewportWidget::OnButtonPress), this);
    g_signal_connect(area_, "button-release-event", G_CALLBACK(&ViewportWidget::OnButtonRelease), this);
    g_signal_connect(area_, "motion-notify-event", G_CALLBACK(&ViewportWidget::OnMotion), this);
    g_signal_connect(area_, "scroll-event", G_CALLBACK(&ViewportWidget::OnScroll), this);
    g_signal_connect(area_, "size-allocate", G_CALLBACK(&ViewportWidget::OnSizeAllocate), this);
    g_signal_connect(area_, "map", G_CALLBACK(&ViewportWidget::OnMappedChanged), this);
    g_signal_connect(area_, "unmap", G_CALLBACK(&ViewportWidget::OnMappedChanged), this);
    g_signal_connect(area_, "hierarchy-changed", G_CALLBACK(&ViewportWidget::OnHierarchyChanged), this);
    g_signal_connect(area_, "destroy", G_CALLBACK(&ViewportWidget::OnDestroy), this);
    timer_ = g_timeout_add(kRedrawMilliseconds, &ViewportWidget::OnTimer, this);
    View().SetWindowSide(this);
    // A new area is not mapped yet. The view stays hidden until the map signal leads to
    // `UpdateVisible`.
    View().SetVisible(false);
  }

  ~ViewportWidget() override {
    // The view belongs to the control and stays behind, so it must lose its pointer to this object
    // before the object is gone.
    View().SetWindowSide(nullptr);
    Detach();
  }

  void* Widget() override { return area_; }
  void Focus() override {
    if (area_) gtk_widget_grab_focus(area_);
  }

  // qvlViewportWindowSide
  void TakeFocus() override { Focus(); }
  void PostRepaint() override {
    // The view keeps its window side when the host destroys the widget, so a request can still
    // arrive after `Detach`. Returning here prevents a new timer for a widget that no longer
    // exists.
    if (!area_) return;
    // The once-a-second redraw counts from this frame on, so that it adds
    // no frame of its own to a drag.
    if (timer_) g_source_remove(timer_);
    timer_ = g_timeout_add(kRedrawMilliseconds, &ViewportWidget::OnTimer, this);
    // GTK merges requests made before the next frame, so several mouse moves in a row may cost
    // only one draw.
    gtk_widget_queue_draw(area_);
  }

 private:
  qvlViewportView& View() { return control_.View(); }

  // Lets go of the widget and everything that points back here.
  void Detach() {
    // Each handle is cleared once it is released, so a second run does nothing. That happens
    // whenever the host destroys the widget first and the destructor follows.
    if (timer_) g_source_remove(timer_);
    timer_ = 0;
    if (frame_) cairo_surface_destroy(frame_);
    frame_ = nullptr;
    WatchToplevel(nullptr);
    if (area_) g_signal_handlers_disconnect_by_data(area_, this);
    area_ = nullptr;
  }

  void WatchToplevel(GtkWidget* toplevel) {
    // The old window is disconnected before the new one is connected, so repeated moves between
    // windows, or a repeated call for the same one, leave a single handler.
    if (toplevel_) g_signal_handlers_disconnect_by_data(toplevel_, this);
    toplevel_ = toplevel;
    if (toplevel_) g_signal_connect(toplevel_, "window-state-event", G_CALLBACK(&ViewportWidget::OnWindowState), this);
  }

  // Minimised, withdrawn or unmapped: nothing to render until shown again.
  void UpdateVisible() {
    bool visible = area_ && gtk_widget_get_mapped(area_);
    if (visible && toplevel_) {
      // An area can still count as mapped while its window is minimised, so the window's own state
      // has to be asked too.
      GdkWindow* window = gtk_widget_get_window(toplevel_);
      if (window && (gdk_window_get_state(window) & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN)))
        visible = false;
    }
    View().SetVisible(visible);
  }

  // Paints on every draw signal, even when the view skips rendering. An expose within the same
  // tick then shows the image kept from the last render.
  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    auto* self = static_cast<ViewportWidget*>(data);
    const qvlDrawOutcome outcome = self->View().Draw(self->control_.Transformer());
    // The render displaced GDK's own context, if it had one current: GDK
    // must bind it again before it draws with it.
    if (outcome != qvlDrawOutcome::kSkipped && gdk_gl_context_get_current()) gdk_gl_context_clear_current();
    const qvlViewportImage& image = self->View().Image();
    const int scale = gtk_widget_get_scale_factor(widget);
    // The allocation is in logical units and the image in device pixels: an area of 160 × 120 at
    // scale 2 is covered by an image of 320 × 240. With any other size the background is painted
    // first, so no part of the area is left unpainted.
    const bool covered = image.width == gtk_widget_get_allocated_width(widget) * scale &&
                         image.height == gtk_widget_get_allocated_height(widget) * scale;
    if (!covered) {
      const auto& background = qvlViewportView::kBackground;
      cairo_set_source_rgb(cr, background[0], background[1], background[2]);
      cairo_paint(cr);
    }
    if (image.width > 0 && image.height > 0) {
      cairo_surface_t* frame = self->FrameSurface(widget, image, outcome == qvlDrawOutcome::kRendered);
      cairo_set_source_surface(cr, frame, 0, 0);
      cairo_paint(cr);
    }
    // TRUE ends the signal here, so no later handler paints over the frame.
    return TRUE;
  }

  // The frame in an image of the display's own kind (shared memory with
  // the X server where it offers that), so painting it hands the server no
  // copy of the pixels through the connection. Filled again when `renewed`.
  cairo_surface_t* FrameSurface(GtkWidget* widget, const qvlViewportImage& image, bool renewed) {
    const int scale = gtk_widget_get_scale_factor(widget);
    // The surface is kept from frame to frame and replaced only when the image size changes.
    if (frame_ && (frameWidth_ != image.width || frameHeight_ != image.height)) {
      cairo_surface_destroy(frame_);
      frame_ = nullptr;
    }
    if (!frame_) {
      frame_ = gdk_window_create_similar_image_surface(gtk_widget_get_window(widget), CAIRO_FORMAT_RGB24,
                                                       image.width / scale, image.height / scale, scale);
      frameWidth_ = image.width;
      frameHeight_ = image.height;
      // A new surface holds no picture yet, so it must be filled even if the view skipped this
      // draw.
      renewed = true;
    }
    if (renewed) {
      // Cairo requires a flush before its pixels are written directly and the dirty mark
      // afterwards. Without the mark it could go on painting old contents.
      cairo_surface_flush(frame_);
      unsigned char* rows = cairo_image_surface_get_data(frame_);
      // A surface row may be longer than the 4 bytes per pixel it needs, so rows are copied one by
      // one. The copy runs only if the surface has pixel memory and exactly the image's size,
      // which keeps it within both buffers.
      const int stride = cairo_image_surface_get_stride(frame_);
      const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
      if (rows && cairo_image_surface_get_width(frame_) == image.width &&
          cairo_image_surface_get_height(frame_) == image.height)
        for (int y = 0; y < image.height; ++y)
          std::memcpy(rows + static_cast<std::size_t>(y) * stride,
                      &image.pixels[static_cast<std::size_t>(y) * image.width], rowBytes);
      cairo_surface_mark_dirty(frame_);
    }
    return frame_;
  }

  // 0 stands for a button the view does not use. The press and release handlers then leave the
  // event to others.
  static unsigned ButtonHeld(guint button) {
    if (button == 2) return kHeldMiddle;
    if (button == 3) return kHeldRight;
    return 0;
  }

  // Adds the pressed button to the state before the view chooses a mode. With Ctrl held and button
  // 2 pressed, GDK reports Ctrl alone, and only the sum of both selects zooming.
  static gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<ViewportWidget*>(data);
    const unsigned button = ButtonHeld(event->button);
    // The double-click events that follow a second press are no new press.
    if (event->type != GDK_BUTTON_PRESS || button == 0) return FALSE;
    // GDK reports a press without its own button in the state.
    self->View().OnButtonDown(static_cast<int>(event->x), static_cast<int>(event->y),
                              HeldFromGdkState(event->state) | button);
    return TRUE;
  }

  static gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
    // Releasing the left button does not end a drag made with the middle or right one.
    if (ButtonHeld(event->button) == 0) return FALSE;
    static_cast<ViewportWidget*>(data)->View().OnButtonUp();
    return TRUE;
  }

  static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    // The state is passed with every move, because the view ends a drag as soon as the keys or
    // buttons no longer match the mode it began with.
    static_cast<ViewportWidget*>(data)->View().OnMouseMove(static_cast<int>(event->x), static_cast<int>(event->y),
                                                           HeldFromGdkState(event->state));
    return TRUE;
  }

  static gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
    auto* self = static_cast<ViewportWidget*>(data);
    switch (event->direction) {
      case GDK_SCROLL_UP: self->View().OnWheel(kWheelNotch); return TRUE;
      case GDK_SCROLL_DOWN: self->View().OnWheel(-kWheelNotch); return TRUE;
      case GDK_SCROLL_SMOOTH:
        // GDK counts downward scrolling as positive and the view counts it as negative, hence the
        // sign. A touchpad step of 0.5 becomes -60, half a notch, and purely sideways movement is
        // taken without any effect.
        if (event->delta_y != 0.0) self->View().OnWheel(static_cast<int>(std::lround(-kWheelNotch * event->delta_y)));
        return TRUE;
      default: return FALSE;
    }
  }

  static void OnSizeAllocate(GtkWidget* widget, GdkRectangle* allocation, gpointer data) {
    // The size goes over in logical units, the same as the pointer positions, and the scale goes
    // separately.
    static_cast<ViewportWidget*>(data)->View().OnSize(allocation->width, allocation->height,
                                                      gtk_widget_get_scale_factor(widget));
  }

  static void OnMappedChanged(GtkWidget*, gpointer data) { static_cast<ViewportWidget*>(data)->UpdateVisible(); }

  static void OnHierarchyChanged(GtkWidget* widget, GtkWidget*, gpointer data) {
    auto* self = static_cast<ViewportWidget*>(data);
    GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
    // For an area outside any window GTK returns the topmost widget there is, possibly the area
    // itself. Such a widget has no window state to watch.
    self->WatchToplevel(gtk_widget_is_toplevel(toplevel) ? toplevel : nullptr);
    self->UpdateVisible();
  }

  static gboolean OnWindowState(GtkWidget*, GdkEventWindowState*, gpointer data) {
    auto* self = static_cast<ViewportWidget*>(data);
    self->UpdateVisible();
    // A restored window gets its frame now instead of waiting up to a second for the timer.
    self->PostRepaint();
    // FALSE lets the window's other handlers see the event as well.
    return FALSE;
  }

  static gboolean OnTimer(gpointer data) {
    auto* self = static_cast<ViewportWidget*>(data);
    if (self->area_) gtk_widget_queue_draw(self->area_);
    // The source goes on, so `timer_` stays a valid id until it is removed. While the view is
    // hidden, a draw asked for here renders nothing.
    return G_SOURCE_CONTINUE;
  }

  // The host destroyed the widget without deactivating the control first.
  static void OnDestroy(GtkWidget*, gpointer data) { static_cast<ViewportWidget*>(data)->Detach(); }

  // The control must outlive this object, as even the destructor still reaches the view through
  // it.
  qvlViewportControl& control_;
  GtkWidget* area_ = nullptr;
  // Null while the area is not inside a window.
  GtkWidget* toplevel_ = nullptr;
  // 0 means that no timer runs.
  guint timer_ = 0;
  cairo_surface_t* frame_ = nullptr;
  // Both sizes are in the image's pixels, not in the widget's logical units.
  int frameWidth_ = 0;
  int frameHeight_ = 0;
};

}  // namespace

std::unique_ptr<qvlViewportControl::Window> qvlMakeViewportWidget(qvlViewportControl& control) {
  // This comes before any widget is made, because GTK cannot create one without a display.
  if (!gdk_display_get_default()) return nullptr;
  return std::make_unique<ViewportWidget>(control);
}
