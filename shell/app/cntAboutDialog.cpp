#include "shell/app/cntAboutDialog.h"

#include <algorithm>

#include "compat/gtk/dialog_buttons.h"
#include "compat/text/unicode.h"
#include "shell/app/cntPictures.h"

namespace {

// The dialog's places in pixels, from its layout in dialog units.
constexpr int kMargin = 10, kTextWidth = 428, kTextHeight = 140;
// The splash's picture down to its orange line: the light band below it
// holds the splash's version lines, which the About dialog shows as text.
constexpr int kPictureHeight = 243;

// A switch such as -Debug stays whole where a line wraps: a word joiner
// after a hyphen that begins a word.
std::u16string KeepSwitchesWhole(std::u16string text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == u'-' && (i == 0 || text[i - 1] == u' ' || text[i - 1] == u'\n')) text.insert(++i, 1, u'\u2060');
  return text;
}

}  // namespace

void cntAboutDialog::SetTexts(std::u16string title, std::u16string arguments) {
  title_ = std::move(title);
  arguments_ = std::move(arguments);
}

int cntAboutDialog::DoModal(GtkWindow* owner, const cntAboutTexts& texts) {
  dialog_ = gtk_dialog_new();
  GtkWindow* window = GTK_WINDOW(dialog_);
  gtk_window_set_title(window, qvtext::Utf16ToUtf8(title_).c_str());
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (owner) gtk_window_set_transient_for(window, owner);

  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog_));
  gtk_box_set_spacing(GTK_BOX(content), 8);
  gtk_container_set_border_width(GTK_CONTAINER(content), kMargin);
  GtkWidget* frame = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
  gtk_widget_set_halign(frame, GTK_ALIGN_CENTER);
  if (GdkPixbuf* picture = LoadPicture(cntPicture::kSplash)) {
    const int height = std::min(kPictureHeight, gdk_pixbuf_get_height(picture));
    GdkPixbuf* top = gdk_pixbuf_new_subpixbuf(picture, 0, 0, gdk_pixbuf_get_width(picture), height);
    gtk_container_add(GTK_CONTAINER(frame), gtk_image_new_from_pixbuf(top));
    g_object_unref(top);
    g_object_unref(picture);
  }
  gtk_box_pack_start(GTK_BOX(content), frame, FALSE, FALSE, 0);

  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_ALWAYS);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
  gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scroller), FALSE);  // a scroll bar that stays
  gtk_widget_set_size_request(scroller, kTextWidth, kTextHeight);
  GtkWidget* text = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(text), FALSE);
  gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(text), FALSE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(text), 4);
  gtk_text_view_set_right_margin(GTK_TEXT_VIEW(text), 4);
  const std::string body = qvtext::Utf16ToUtf8(KeepSwitchesWhole(AboutDialogText(texts, SplitAboutLabels(arguments_))));
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)), body.c_str(), -1);
  gtk_container_add(GTK_CONTAINER(scroller), text);
  gtk_box_pack_start(GTK_BOX(content), scroller, TRUE, TRUE, 0);

  GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog_), "OK", qvgtk::kButtonOk);
  gtk_widget_set_size_request(ok, 75, -1);
  if (GtkWidget* buttons = gtk_widget_get_parent(ok); GTK_IS_BUTTON_BOX(buttons))
    gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_CENTER);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_), qvgtk::kButtonOk);
  gtk_widget_show_all(content);
  gtk_widget_grab_focus(ok);

  const int response = gtk_dialog_run(GTK_DIALOG(dialog_));
  gtk_widget_destroy(dialog_);
  dialog_ = nullptr;
  // OK answers 1; Escape, the close box and anything else 2, as Cancel.
  return response == qvgtk::kButtonOk ? qvgtk::kButtonOk : qvgtk::kButtonCancel;
}
