/*
 * Converts between GTK iterators and editor positions by walking from the start of the buffer, so
 * a call takes longer the further the position lies from it.
 */
#include "controls/macropad/qveTextPositions.h"

namespace qvemacropad {
namespace {

// UTF-16 units of the characters between two iterators.
std::int32_t Utf16Units(const GtkTextIter& from, const GtkTextIter& to) {
  // The slice keeps U+FFFC for each embedded image or widget, so such an element still counts as
  // one position.
  gchar* text = gtk_text_iter_get_slice(&from, &to);
  std::int32_t units = 0;
  for (const gchar* p = text; *p; p = g_utf8_next_char(p)) units += g_utf8_get_char(p) > 0xFFFF ? 2 : 1;
  g_free(text);
  return units;
}

}  // namespace

std::int32_t PositionOfIter(const GtkTextIter& iter) {
  GtkTextIter start;
  gtk_text_buffer_get_start_iter(gtk_text_iter_get_buffer(&iter), &start);
  return Utf16Units(start, iter);
}

GtkTextIter IterAtPosition(GtkTextBuffer* buffer, std::int32_t position) {
  GtkTextIter iter;
  gtk_text_buffer_get_start_iter(buffer, &iter);
  std::int32_t units = 0;
  while (units < position && !gtk_text_iter_is_end(&iter)) {
    const std::int32_t width = gtk_text_iter_get_char(&iter) > 0xFFFF ? 2 : 1;
    // With "a", U+1F600, "b" and position 2, the walk stops after one unit, because 1 + 2 exceeds
    // 2.
    if (units + width > position) break;
    units += width;
    gtk_text_iter_forward_char(&iter);
  }
  return iter;
}

}  // namespace qvemacropad
