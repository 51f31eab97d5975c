/*
 * Presents a GtkEntry as the EditField that the popup object drives. Each key press is turned into
 * one UTF-16 character and offered to the object, which may refuse it before GTK changes the text.
 * Changes by the user and moves of the focus are passed on through EditFieldEvents, while text set
 * by the object itself is not reported back. Caret and selection are converted both ways, as the
 * two sides count text differently. The host owns the widget, and the calls do nothing or return
 * empty values once it is gone.
 */
#include "controls/popups/views/qvlGtkEditField.h"

#include <gtk/gtk.h>

#include "controls/popups/views/qvlGtkWindows.h"

namespace qvlviews {
namespace {

// GTK counts characters, the object UTF-16 code units.
std::size_t UnitsOf(std::u16string_view text, int characters) {
  // A surrogate pair is one character but two units: in "a", an emoji, "b", two characters make
  // three units. A lone surrogate counts as one, and the count stops at the end of the text.
  std::size_t units = 0;
  for (int c = 0; c < characters && units < text.size(); ++c)
    units += (text[units] >= 0xD800 && text[units] < 0xDC00 && units + 1 < text.size()) ? 2 : 1;
  return units;
}

int CharactersOf(std::u16string_view text, std::size_t units) {
  // The reverse of UnitsOf: three units of "a", an emoji, "b" are two characters. An offset in the
  // middle of a pair counts the whole character, so two units also give two.
  int characters = 0;
  for (std::size_t i = 0; i < units && i < text.size(); ++characters)
    i += (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
  return characters;
}

// What a key press types, as the field's filter sees it: its character,
// Ctrl with a letter as the control character; 0 for a key that types
// nothing or keeps GTK's meaning (Tab, Enter, Escape, Delete, arrows).
char16_t TypedCharacter(const GdkEventKey* key) {
  // Decided before the character lookup, so these keys give 0 whatever character GDK may have for
  // them.
  switch (key->keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_Escape:
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: return 0;
    default: break;
  }
  const gunichar typed = gdk_keyval_to_unicode(key->keyval);
  // The filter takes one UTF-16 unit, so a character beyond 0xFFFF has no value to give and counts
  // as 0.
  if (typed == 0 || typed > 0xFFFF) return 0;
  if (key->state & GDK_CONTROL_MASK) {
    // Letters map to 1 to 26 as in ASCII: Ctrl+C is "c" - "a" + 1 = 3, with or without Shift. Ctrl
    // with another character gives 0.
    const gunichar lower = g_unichar_tolower(typed);
    return (lower >= 'a' && lower <= 'z') ? static_cast<char16_t>(lower - 'a' + 1) : 0;
  }
  if (key->state & GDK_MOD1_MASK) return 0;  // Alt: the page's access keys
  return static_cast<char16_t>(typed);
}

class GtkEditField final : public qvlpopups::EditField {
 public:
  explicit GtkEditField(qvlpopups::EditFieldEvents& events) : events_(events) {
    entry_ = gtk_entry_new();
    // The host destroys the widget; this view only watches it.
    g_object_add_weak_pointer(G_OBJECT(entry_), reinterpret_cast<gpointer*>(&entry_));
    g_signal_connect(entry_, "key-press-event", G_CALLBACK(&OnKeyPress), this);
    // The id of this one handler is kept because SetText has to block it; the others stay active
    // throughout.
    changed_ = g_signal_connect(entry_, "changed", G_CALLBACK(&OnChanged), this);
    g_signal_connect(entry_, "focus-in-event", G_CALLBACK(&OnFocusIn), this);
    g_signal_connect(entry_, "focus-out-event", G_CALLBACK(&OnFocusOut), this);
  }
  ~GtkEditField() override {
    // A null entry means that the host has destroyed the widget and its handlers with it.
    // Otherwise they must be disconnected, since they hold a bare pointer to this object.
    if (!entry_) return;
    g_signal_handlers_disconnect_by_data(entry_, this);
    g_object_remove_weak_pointer(G_OBJECT(entry_), reinterpret_cast<gpointer*>(&entry_));
  }

  void* Widget() const override { return entry_; }
  std::u16string Text() const override { return entry_ ? Utf16(gtk_entry_get_text(GTK_ENTRY(entry_))) : u""; }
  void Selection(std::size_t* start, std::size_t* end) const override {
    *start = *end = 0;
    if (!entry_) return;
    const std::u16string text = Text();
    int from = 0, to = 0;
    // Without a selection both ends are the caret, so the caller gets an empty range at the right
    // place instead of 0.
    if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(entry_), &from, &to))
      from = to = gtk_editable_get_position(GTK_EDITABLE(entry_));
    *start = UnitsOf(text, from);
    *end = UnitsOf(text, to);
  }
  void SetText(std::u16string_view text, std::size_t caret) override {
    if (!entry_) return;
    // Blocked while the object sets the text, so that it does not get its own change back as one
    // made by the user.
    g_signal_handler_block(entry_, changed_);
    gtk_entry_set_text(GTK_ENTRY(entry_), Utf8(text).c_str());
    // GTK takes -1 as the end of the text. For "1.5" a caret of 1 stays 1, and 3 or more becomes
    // -1. Equal ends in the next call place the caret without selecting anything.
    const int position = caret >= text.size() ? -1 : CharactersOf(text, caret);
    gtk_editable_select_region(GTK_EDITABLE(entry_), position, position);
    g_signal_handler_unblock(entry_, changed_);
  }
  void SetEnabled(bool enabled) override {
    if (entry_) gtk_widget_set_sensitive(entry_, enabled);
  }
  void Focus() override {
    if (entry_) gtk_widget_grab_focus(entry_);
  }

 private:
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* key, gpointer data) {
    const char16_t typed = TypedCharacter(key);
    // Keys that give 0 skip the object's filter and keep their usual effect in GTK.
    if (typed == 0) return FALSE;
    // A refused character is swallowed.
    return static_cast<GtkEditField*>(data)->events_.OnFieldKey(typed) ? FALSE : TRUE;
  }
  static void OnChanged(GtkEditable*, gpointer data) { static_cast<GtkEditField*>(data)->events_.OnFieldChanged(); }
  static gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<GtkEditField*>(data)->events_.OnFieldFocusIn();
    // FALSE lets GTK's own focus handling run too, which the entry needs to show its caret.
    return FALSE;
  }
  static gboolean OnFocusOut(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<GtkEditField*>(data)->events_.OnFieldFocusOut();
    return FALSE;
  }

  // Held by reference and called from the signal handlers, so the receiver must outlive this view.
  qvlpopups::EditFieldEvents& events_;
  GtkWidget* entry_ = nullptr;
  gulong changed_ = 0;
};

}  // namespace

// The caller owns the view; the entry it holds is left to the host.
std::unique_ptr<qvlpopups::EditField> CreateGtkEditField(qvlpopups::EditFieldEvents& events) {
  return std::make_unique<GtkEditField>(events);
}

}  // namespace qvlviews
