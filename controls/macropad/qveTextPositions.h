#pragma once
// Editor positions (UTF-16 code units, one per line break) against GTK's
// text iterators (characters): a character above U+FFFF is two positions.
#include <cstdint>

#include <gtk/gtk.h>

namespace qvemacropad {

std::int32_t PositionOfIter(const GtkTextIter& iter);
// The iterator at `position`, clamped to the buffer; a position inside a
// character above U+FFFF stands before it.
GtkTextIter IterAtPosition(GtkTextBuffer* buffer, std::int32_t position);

}  // namespace qvemacropad
