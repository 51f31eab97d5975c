#pragma once
// The pixels of a widget as the screen shows them, read back for the
// preview's GUI tests.
#include <cstddef>
#include <vector>

#include <gtk/gtk.h>

#include "compat/testing/gui/gui_harness.h"

namespace qvtest::gui {

// The widget's pixels as the screen shows them.
struct Snapshot {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  explicit Snapshot(GtkWidget* widget) {
    width = gtk_widget_get_allocated_width(widget);
    height = gtk_widget_get_allocated_height(widget);
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gtk_widget_get_window(widget), 0, 0, width, height);
    if (!pixbuf) return;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf), channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const guchar* p = data + y * stride + x * channels;
        pixels.push_back({p[0], p[1], p[2]});
      }
    g_object_unref(pixbuf);
  }
  Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  // Pixels that are not the background.
  int Covered(const Rgb& background) const {
    int covered = 0;
    for (const Rgb& p : pixels) covered += p != background;
    return covered;
  }
  int DifferentFrom(const Snapshot& other) const {
    int different = 0;
    for (std::size_t i = 0; i < pixels.size() && i < other.pixels.size(); ++i)
      different += pixels[i] != other.pixels[i];
    return different;
  }
};

}  // namespace qvtest::gui
