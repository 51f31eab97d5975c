/*
 * Builds a borderless window whose overlay holds the picture, with the version lines in a label at
 * a fixed place above it. Create leaves the window hidden until Show. window_ is the only state,
 * and null means there is no window, so Show then does nothing and Destroy can be called
 * repeatedly.
 */
#include "shell/app/cntSplashScreen.h"

#include "compat/text/unicode.h"
#include "shell/app/cntPictures.h"

namespace {

// Where the version lines stand on the picture, and the room they have.
constexpr int kTextLeft = 249, kTextTop = 252, kTextWidth = 176, kTextHeight = 66;

}  // namespace

void cntSplashScreen::Create(GtkWindow* owner, const std::u16string& lines) {
  Destroy();
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_SPLASHSCREEN);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), TRUE);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  gtk_window_set_accept_focus(GTK_WINDOW(window_), FALSE);
  if (owner) {
    gtk_window_set_transient_for(GTK_WINDOW(window_), owner);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(window_), TRUE);
  }
  // The owner's end destroys this window without going through Destroy; clearing window_ here
  // keeps Show and the destructor from using a dead widget.
  g_signal_connect(
      window_, "destroy",
      G_CALLBACK((+[](GtkWidget*, gpointer self) { static_cast<cntSplashScreen*>(self)->window_ = nullptr; })), this);
  // The picture sets the window's size; the lines stand over it.
  GtkWidget* overlay = gtk_overlay_new();
  if (GdkPixbuf* picture = LoadPicture(cntPicture::kSplash)) {
    gtk_container_add(GTK_CONTAINER(overlay), gtk_image_new_from_pixbuf(picture));
    // The image holds its own reference, so the one from loading is dropped. Without a picture the
    // label still stands in the overlay.
    g_object_unref(picture);
  }
  GtkWidget* label = gtk_label_new(qvtext::Utf16ToUtf8(lines).c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_yalign(GTK_LABEL(label), 0);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  gtk_widget_set_halign(label, GTK_ALIGN_START);
  gtk_widget_set_valign(label, GTK_ALIGN_START);
  gtk_widget_set_margin_start(label, kTextLeft);
  gtk_widget_set_margin_top(label, kTextTop);
  gtk_widget_set_size_request(label, kTextWidth, kTextHeight);
  PangoAttrList* small = pango_attr_list_new();
  // Pango counts font sizes in 1024ths of a point: 8 * 1024 = 8192 is 8 points.
  pango_attr_list_insert(small, pango_attr_size_new(8 * PANGO_SCALE));
  gtk_label_set_attributes(GTK_LABEL(label), small);
  pango_attr_list_unref(small);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), label);
  gtk_container_add(GTK_CONTAINER(window_), overlay);
  // Shows the overlay and its children but not the window, which stays hidden until Show.
  gtk_widget_show_all(overlay);
}

void cntSplashScreen::Show() {
  if (window_) gtk_widget_show(window_);
}

void cntSplashScreen::Destroy() {
  if (window_) gtk_widget_destroy(window_);
  window_ = nullptr;
}
