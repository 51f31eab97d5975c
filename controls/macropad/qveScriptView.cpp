/*
 * Shows a script in a GTK source view and links that widget to the control object. Key and mouse
 * events go to the control first, and for keys its answer decides whether the text view handles
 * them too; the control reads and changes the text through the editor interface. The buffer holds
 * LF breaks, and Text() hands them out as CR LF. Keys are handled strictly one at a time: later
 * ones are queued as copies and replayed from an idle source. The buffer outlives the widgets, and
 * a null view_ marks the time after they have gone.
 */
#include "controls/macropad/qveScriptView.h"

#include <gtksourceview/gtksource.h>

#include <algorithm>
#include <cstring>
#include <deque>

#include "compat/gtk/message_box.h"
#include "compat/text/unicode.h"
#include "controls/common/menu_builder.h"
#include "controls/macropad/qveFindDialogWindow.h"
#include "controls/macropad/qveNamePopup.h"
#include "controls/macropad/qveTextPositions.h"

namespace qvemacropad {
namespace {

// The interval at which Tick() calls the control's OnTimer, from construction until Release().
constexpr guint kTimerMs = 1000;
// The name list stands this far right of and below the caret's top.
constexpr int kListOffsetX = 8;
// The blank strip between the editor's edge and the text, in pixels.
constexpr int kTextInset = 2;
// Room kept right of the caret when the view scrolls to it, for the caret itself.
constexpr int kCaretRoom = 2;

// A null pointer from GTK counts as empty text, so callers can pass a result straight on.
std::u16string ToU16(const gchar* utf8) { return qvtext::Utf8ToUtf16(utf8 ? utf8 : ""); }
std::string ToU8(std::u16string_view text) { return qvtext::Utf16ToUtf8(text); }

// Folds the keypad variants onto the main keys, and both cases of F onto one value, so that Ctrl+F
// is the same key with Shift or Caps Lock on. Keys without a value of their own become kOther and
// still reach the control.
EditorKey KeyOf(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return EditorKey::kReturn;
    case GDK_KEY_Escape: return EditorKey::kEscape;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: return EditorKey::kDelete;
    case GDK_KEY_BackSpace: return EditorKey::kBackspace;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up: return EditorKey::kPageUp;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down: return EditorKey::kPageDown;
    case GDK_KEY_End:
    case GDK_KEY_KP_End: return EditorKey::kEnd;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home: return EditorKey::kHome;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return EditorKey::kLeft;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return EditorKey::kUp;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return EditorKey::kRight;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return EditorKey::kDown;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space: return EditorKey::kSpace;
    case GDK_KEY_f:
    case GDK_KEY_F: return EditorKey::kF;
    default: return EditorKey::kOther;
  }
}

// The character a key press types, 0 for none: Return a carriage return,
// Tab a tab, printable characters themselves; no character with Ctrl or
// Alt, nor for Delete, Backspace and Escape.
char32_t CharacterOf(const GdkEventKey& key) {
  if (key.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return 0;
  if (KeyOf(key.keyval) == EditorKey::kReturn) return U'\r';
  const char32_t c = gdk_keyval_to_unicode(key.keyval);
  if (c == U'\t') return c;
  // Control characters and DEL (0x7F) count as no character. Tab has left one line earlier and
  // Return before that, so those two are the control characters that get through.
  return c < 0x20 || c == 0x7F ? 0 : c;
}

// Holds a reference of its own on the buffer but none on the widgets, which belong to the
// container they are put in. Once the widgets are destroyed view_ is null, while the text methods
// go on working on the buffer.
class ScriptView final : public qveEditorView {
 public:
  explicit ScriptView(qveScriptControl& control)
      : control_(control), names_([this](std::size_t index) { control_.OnNameActivated(index); }) {
    buffer_ = gtk_source_buffer_new(nullptr);
    gtk_source_buffer_set_highlight_syntax(buffer_, FALSE);
    gtk_source_buffer_set_highlight_matching_brackets(buffer_, FALSE);
    view_ = gtk_source_view_new_with_buffer(buffer_);
    // Long lines run out to the right instead of wrapping, which is why Select() has to care about
    // sideways scrolling.
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view_), GTK_WRAP_NONE);
    gtk_text_view_set_monospace(GTK_TEXT_VIEW(view_), TRUE);
    // The gap before the text is a border that does not scroll: as a margin
    // of the text, GTK scrolls past it whenever it brings column 0 into view,
    // and the text stays shifted sideways by it.
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view_), 0);
    gtk_text_view_set_border_window_size(GTK_TEXT_VIEW(view_), GTK_TEXT_WINDOW_LEFT, kTextInset);
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(
        css,
        "textview { font-family: \"Courier New\", \"Liberation Mono\", monospace; font-size: 10pt; "
        "font-weight: normal; font-style: normal; }",
        -1, nullptr);
    // The provider is added to this widget's own style context, so the font rule reaches no other
    // text view. The context keeps its own reference, and the local one is dropped below.
    gtk_style_context_add_provider(gtk_widget_get_style_context(view_), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
    scrolled_ = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled_), GTK_POLICY_ALWAYS, GTK_POLICY_ALWAYS);
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scrolled_), FALSE);  // bars always shown
    gtk_container_add(GTK_CONTAINER(scrolled_), view_);
    gtk_widget_show_all(scrolled_);

    // Connected to run before the buffer's default handler, which is what lets InsertText stop an
    // insertion and put a converted one in its place. `this` is the data of each handler here, and
    // Release() disconnects them by it.
    g_signal_connect(buffer_, "insert-text", G_CALLBACK(&InsertText), this);
    // GTK emits "event" ahead of the specific key and button signals, so the control decides
    // before the text view has moved the caret or typed anything.
    g_signal_connect(view_, "event", G_CALLBACK(&Event), this);
    g_signal_connect(view_, "popup-menu", G_CALLBACK(&Swallow), this);
    g_signal_connect(scrolled_, "destroy", G_CALLBACK(&Destroyed), this);
    timer_ = g_timeout_add(kTimerMs, &Tick, this);
  }

  // Release() comes first because it disconnects a handler from the buffer, which must still exist
  // then. It may have run already when the widgets were destroyed; a second run finds zeroed ids
  // and null widgets and does nothing more to them.
  ~ScriptView() override {
    Release();
    g_object_unref(buffer_);
  }

  GtkWidget* Widget() const { return scrolled_; }
  GtkSourceView* SourceView() const { return GTK_SOURCE_VIEW(view_); }
  qveNamePopup& Names() { return names_; }

  // --- qveEditorView ---
  std::u16string Text() const override {
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(TextBuffer(), &start, &end);
    gchar* utf8 = gtk_text_buffer_get_text(TextBuffer(), &start, &end, TRUE);
    std::u16string text;
    // Each LF of the buffer becomes CR LF: "a\nb" comes out as the four units a, CR, LF, b. The
    // buffer never gets to hold that CR, as InsertText takes it out again on the way in.
    for (char16_t c : ToU16(utf8)) {
      if (c == u'\n') text += u'\r';
      text += c;
    }
    g_free(utf8);
    return text;
  }
  std::int32_t Length() const override {
    // Counts in the positions that Select() and GetSelection() use, where a line break is one. The
    // result is therefore smaller than the size of Text() by one for each break.
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(TextBuffer(), &end);
    return PositionOfIter(end);
  }
  void SetText(std::u16string_view text) override {
    // Undo recording is off for the load, so setting a script is no step the user can undo. The
    // text passes through InsertText, which brings mixed breaks down to LF.
    gtk_source_buffer_begin_not_undoable_action(buffer_);
    gtk_text_buffer_set_text(TextBuffer(), ToU8(text).c_str(), -1);
    gtk_source_buffer_end_not_undoable_action(buffer_);
  }
  void GetSelection(std::int32_t* start, std::int32_t* end) const override {
    GtkTextIter a, b;
    // GTK gives the bounds in ascending order wherever the caret stands, and both at the caret
    // when nothing is selected.
    gtk_text_buffer_get_selection_bounds(TextBuffer(), &a, &b);
    *start = PositionOfIter(a);
    *end = PositionOfIter(b);
  }
  std::u16string SelectedText() const override {
    GtkTextIter a, b;
    gtk_text_buffer_get_selection_bounds(TextBuffer(), &a, &b);
    // Breaks stay LF here, as the buffer holds them, unlike the CR LF of Text().
    gchar* utf8 = gtk_text_iter_get_slice(&a, &b);
    std::u16string text = ToU16(utf8);
    g_free(utf8);
    return text;
  }
  // `start` is the anchor and `end` the caret. With start greater than end the same text is
  // selected, but the caret stands at its left, and ShowColumns() takes the order into account.
  void Select(std::int32_t start, std::int32_t end) override {
    const GtkTextIter from = IterAtPosition(TextBuffer(), start);
    const GtkTextIter to = IterAtPosition(TextBuffer(), end);
    gtk_text_buffer_select_range(TextBuffer(), &to, &from);  // the caret at the end
    // The selection is already set by now, so it takes effect even when no widget is left to
    // scroll.
    if (!view_) return;
    ShowColumns(from, to);
    // Down or up to the caret's line: GTK waits for the line heights it needs.
    gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(view_), gtk_text_buffer_get_insert(TextBuffer()));
  }
  std::int32_t Caret() const override { return PositionOfIter(InsertIter()); }
  std::int32_t LineOf(std::int32_t position) const override {
    const GtkTextIter iter = IterAtPosition(TextBuffer(), position);
    return gtk_text_iter_get_line(&iter);
  }
  std::int32_t LineStart(std::int32_t line) const override {
    GtkTextIter iter;
    // Lines count from 0, and GTK gives the buffer's end for a line past the last one.
    gtk_text_buffer_get_iter_at_line(TextBuffer(), &iter, line);
    return PositionOfIter(iter);
  }
  void ReplaceSelection(std::u16string_view text) override {
    // Kept out of the undo history, unlike Paste(). Without a selection the text just goes in at
    // the caret, and the caret ends up behind it.
    gtk_source_buffer_begin_not_undoable_action(buffer_);
    gtk_text_buffer_delete_selection(TextBuffer(), FALSE, TRUE);
    gtk_text_buffer_insert_at_cursor(TextBuffer(), ToU8(text).c_str(), -1);
    gtk_source_buffer_end_not_undoable_action(buffer_);
  }
  void Cut() override { gtk_text_buffer_cut_clipboard(TextBuffer(), Clipboard(), TRUE); }
  void Copy() override { gtk_text_buffer_copy_clipboard(TextBuffer(), Clipboard()); }
  void Undo() override {
    if (gtk_source_buffer_can_undo(buffer_)) gtk_source_buffer_undo(buffer_);
  }
  void Redo() override {
    if (gtk_source_buffer_can_redo(buffer_)) gtk_source_buffer_redo(buffer_);
  }
  bool CanUndo() const override { return gtk_source_buffer_can_undo(buffer_); }
  bool CanRedo() const override { return gtk_source_buffer_can_redo(buffer_); }
  void Paste() override {
    // Waited for, so that the script read right after holds the text.
    gchar* text = gtk_clipboard_wait_for_text(Clipboard());
    // Nothing on the clipboard that can be had as text: leave before the selection is deleted.
    if (!text) return;
    // One user action around both steps, so that a single undo takes back the inserted text and
    // restores what it replaced.
    gtk_text_buffer_begin_user_action(TextBuffer());
    gtk_text_buffer_delete_selection(TextBuffer(), TRUE, TRUE);
    gtk_text_buffer_insert_interactive_at_cursor(TextBuffer(), text, -1, TRUE);
    gtk_text_buffer_end_user_action(TextBuffer());
    g_free(text);
  }
  void DeleteSelection() override { gtk_text_buffer_delete_selection(TextBuffer(), TRUE, TRUE); }
  void Focus() override {
    if (view_) gtk_widget_grab_focus(view_);
  }

  // Finds the next match from `from`, down or backwards, without wrapping. `to` is the far limit
  // and is checked afterwards: in "abc x abc", a forward search for "abc" from 3 with `to` 8 finds
  // 6 to 9 and is refused, since 9 > 8. The outputs are then set although the result is false;
  // without any match they stay as they were.
  bool Search(std::u16string_view what, std::int32_t from, std::int32_t to, bool backwards,
              const SearchOptions& options, std::int32_t* start, std::int32_t* end) override {
    GtkSourceSearchSettings* settings = gtk_source_search_settings_new();
    gtk_source_search_settings_set_search_text(settings, ToU8(what).c_str());
    gtk_source_search_settings_set_case_sensitive(settings, options.matchCase);
    gtk_source_search_settings_set_at_word_boundaries(settings, options.wholeWord);
    gtk_source_search_settings_set_wrap_around(settings, FALSE);
    gtk_source_search_settings_set_regex_enabled(settings, FALSE);
    GtkSourceSearchContext* search = gtk_source_search_context_new(buffer_, settings);
    // The match is shown by selecting it; by default the context would colour every occurrence in
    // the text.
    gtk_source_search_context_set_highlight(search, FALSE);
    const GtkTextIter at = IterAtPosition(TextBuffer(), from);
    GtkTextIter matchStart, matchEnd;
    gboolean wrapped = FALSE;
    bool found = backwards ? gtk_source_search_context_backward(search, &at, &matchStart, &matchEnd, &wrapped)
                           : gtk_source_search_context_forward(search, &at, &matchStart, &matchEnd, &wrapped);
    if (found) {
      *start = PositionOfIter(matchStart);
      *end = PositionOfIter(matchEnd);
      // Only a match wholly inside the range counts.
      found = !wrapped && (backwards ? *start >= to : *end <= to);
    }
    g_object_unref(search);
    g_object_unref(settings);
    return found;
  }

  void ShowNames(const std::vector<std::u16string>& names, std::size_t selection) override {
    // CaretOnScreen() leaves these untouched while the view is not realized, so zero is the
    // fallback point.
    int x = 0, y = 0;
    CaretOnScreen(&x, &y);
    names_.Show(names, selection, x + kListOffsetX, y, Toplevel());
  }
  void SelectName(std::size_t index) override { names_.Select(index); }
  void HideNames() override { names_.Hide(); }

  // Runs the menu until it closes and returns the chosen item's id. `x` and `y` count from the
  // text window: with its origin at 300, 200 on the screen, the point 5, 5 opens the menu at 305,
  // 205. With the widgets gone the answer is 0.
  std::int32_t RunMenu(std::span<const qvctl::MenuItemSpec> items, int x, int y) override {
    if (!view_) return 0;
    int originX = 0, originY = 0;
    // The point is one of the text's window, which stands right of the inset.
    gdk_window_get_origin(gtk_text_view_get_window(GTK_TEXT_VIEW(view_), GTK_TEXT_WINDOW_TEXT), &originX, &originY);
    GtkWidget* menu = qvctl::BuildMenu(items);
    // A new menu has only a floating reference. Owning it keeps the menu alive while it runs;
    // afterwards destroy takes it down and the unref lets go of the memory.
    g_object_ref_sink(menu);
    const std::int32_t chosen = qvctl::RunMenu(
        GTK_MENU(menu), [&](GtkMenu* m) { qvctl::PopUpMenuAtScreenPoint(m, originX + x, originY + y, Toplevel()); });
    gtk_widget_destroy(menu);
    g_object_unref(menu);
    return chosen;
  }
  void RunFindDialog(qveFindDialog& dialog) override { qveFindDialogWindow::Run(dialog, Toplevel()); }
  void EndFindDialog(int result) override { qveFindDialogWindow::End(result); }
  void Notice(NoticeOwner owner, NoticeIcon icon, std::u16string_view caption, std::u16string_view text) override {
    qvgtk::MessageBoxSpec spec;
    spec.caption = caption;
    spec.text = text;
    spec.icon = icon == NoticeIcon::kError ? qvgtk::BoxIcon::kError : qvgtk::BoxIcon::kInformation;
    // A notice for the find dialog stands over that dialog while it runs, and over the editor's
    // window otherwise.
    spec.owner = owner == NoticeOwner::kFindDialog && qveFindDialogWindow::Running() ? qveFindDialogWindow::Running()
                                                                                     : Toplevel();
    qvgtk::RunMessageBox(spec);
  }

 private:
  GtkTextBuffer* TextBuffer() const { return GTK_TEXT_BUFFER(buffer_); }
  static GtkClipboard* Clipboard() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }
  GtkTextIter InsertIter() const {
    GtkTextIter iter;
    gtk_text_buffer_get_iter_at_mark(TextBuffer(), &iter, gtk_text_buffer_get_insert(TextBuffer()));
    return iter;
  }
  GtkWindow* Toplevel() const {
    // GTK returns the topmost ancestor even when that is no window, as for a view not yet placed
    // in one; the check below turns this into null.
    GtkWidget* top = view_ ? gtk_widget_get_toplevel(view_) : nullptr;
    return top && gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
  }
  // Scrolls sideways so that the selection from `anchor` to the caret
  // shows whole (the caret wins when it is wider than the view), and a
  // line's start shows with it. GTK's own scrolling looks at the caret
  // alone: a match left of the view stayed hidden behind its caret.
  void ShowColumns(const GtkTextIter& anchor, const GtkTextIter& caret) {
    // `far` is the cell of the anchor and `near` that of the caret, both in buffer coordinates
    // like `visible`.
    GdkRectangle visible, far, near;
    gtk_text_view_get_visible_rect(GTK_TEXT_VIEW(view_), &visible);
    if (!gtk_widget_get_realized(view_) || visible.width <= 1) return;  // not laid out yet: GTK scrolls later
    gtk_text_view_get_iter_location(GTK_TEXT_VIEW(view_), &anchor, &far);
    gtk_text_view_get_iter_location(GTK_TEXT_VIEW(view_), &caret, &near);
    // A position at a line's start asks for the very left of the text, so the view goes all the
    // way back to offset 0.
    const auto leftOf = [](const GtkTextIter& iter, const GdkRectangle& cell) {
      return gtk_text_iter_starts_line(&iter) ? 0 : cell.x;
    };
    int x = visible.x;
    // With the view at 400 and 300 wide, an anchor at 350 and a caret at 380 pull x to 350. An
    // anchor right of the caret instead pushes x up until the anchor's first pixel is inside.
    if (gtk_text_iter_compare(&anchor, &caret) <= 0) x = std::min(x, leftOf(anchor, far));
    else
      x = std::max(x, far.x + 1 - visible.width);
    // The caret's two limits come last and so overrule the anchor. Take a view 300 wide at 400,
    // the anchor at 100 and an 8 pixel caret cell at 600: x drops to 100, then rises to 600 + 8 +
    // 1 - 300 = 309. The anchor stays hidden, the caret shows.
    x = std::min(x, leftOf(caret, near));
    // As GTK tests it: the caret's character cell and one pixel more inside.
    x = std::max(x, near.x + std::max(near.width, kCaretRoom) + 1 - visible.width);
    if (x != visible.x) gtk_adjustment_set_value(gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(view_)), x);
  }
  // The screen point below the caret's line.
  void CaretOnScreen(int* x, int* y) const {
    if (!view_ || !gtk_widget_get_realized(view_)) return;
    GdkRectangle where;
    const GtkTextIter caret = InsertIter();
    gtk_text_view_get_iter_location(GTK_TEXT_VIEW(view_), &caret, &where);
    int wx = 0, wy = 0;
    // The bottom of the caret's cell, so that a list placed there does not cover the line being
    // typed. The conversion takes off the scroll offsets, and the window's origin then turns the
    // point into a screen position.
    gtk_text_view_buffer_to_window_coords(GTK_TEXT_VIEW(view_), GTK_TEXT_WINDOW_TEXT, where.x, where.y + where.height,
                                          &wx, &wy);
    int ox = 0, oy = 0;
    gdk_window_get_origin(gtk_text_view_get_window(GTK_TEXT_VIEW(view_), GTK_TEXT_WINDOW_TEXT), &ox, &oy);
    *x = ox + wx;
    *y = oy + wy;
  }

  // Lets go of the widgets (they are being destroyed, or the control lets go).
  void Release() {
    // Each id is zeroed once its source is removed, because this can run twice and GLib complains
    // about removing an id that no longer exists.
    if (timer_) g_source_remove(timer_);
    timer_ = 0;
    if (idle_) g_source_remove(idle_);
    idle_ = 0;
    if (replay_) g_source_remove(replay_);
    replay_ = 0;
    // The queue owns copies of the events; those that were never replayed are freed here.
    for (GdkEvent* event : waitingKeys_) gdk_event_free(event);
    waitingKeys_.clear();
    names_.Hide();
    if (buffer_) g_signal_handlers_disconnect_by_data(buffer_, this);
    if (view_) g_signal_handlers_disconnect_by_data(view_, this);
    if (scrolled_) g_signal_handlers_disconnect_by_data(scrolled_, this);
    view_ = scrolled_ = nullptr;
  }

  // Every text entering the buffer breaks lines with LF alone.
  static void InsertText(GtkTextBuffer* buffer, GtkTextIter* location, gchar* text, gint length, gpointer data) {
    // A negative length means NUL-terminated text; otherwise the text need not end in a NUL, and
    // only `length` bytes may be read.
    const std::string_view in(text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length));
    // Without a CR there is nothing to convert, and the buffer's own handler inserts the text as
    // it is.
    if (in.find('\r') == std::string_view::npos) return;
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
      // A CR before an LF is dropped, since the LF follows anyway; any other CR becomes an LF.
      // "a\r\nb\rc" turns into "a\nb\nc", and "\r\r\n" into two breaks.
      if (in[i] != '\r') out += in[i];
      else if (i + 1 >= in.size() || in[i + 1] != '\n')
        out += '\n';
    }
    // The original insertion ends here and the converted text goes in through a nested one, with
    // this handler blocked for it. Passing on the same `location` matters: the nested insertion
    // moves it behind the new text, as the caller of the stopped one expects.
    g_signal_stop_emission_by_name(buffer, "insert-text");
    g_signal_handlers_block_by_func(buffer, reinterpret_cast<gpointer>(&InsertText), data);
    gtk_text_buffer_insert(buffer, location, out.c_str(), static_cast<gint>(out.size()));
    g_signal_handlers_unblock_by_func(buffer, reinterpret_cast<gpointer>(&InsertText), data);
  }

  // Keys are handled one after the other. The control's events are calls
  // into the page, which wait in a loop of their own: a key arriving while
  // one is handled waits in turn, else it would overtake it.
  static gboolean Event(GtkWidget*, GdkEvent* event, gpointer data) {
    auto* self = static_cast<ScriptView*>(data);
    if (event->type != GDK_KEY_PRESS && event->type != GDK_KEY_RELEASE) return self->OtherEvent(event);
    // A key waits if another is still being handled further up the stack, or if older keys wait.
    // Without the second test, a key arriving between the end of one handler and the replay would
    // overtake the queue. Replayed keys come through here as well, and replaying_ lets them pass.
    if (self->inKey_ || (!self->replaying_ && !self->waitingKeys_.empty())) {
      // GTK frees its event after this call, so the queue needs a copy. TRUE keeps the text view
      // from handling the key now; it gets its turn in the replay.
      self->waitingKeys_.push_back(gdk_event_copy(event));
      self->ScheduleReplay();
      return TRUE;
    }
    self->inKey_ = true;
    const gboolean handled = self->KeyEvent(event);
    self->inKey_ = false;
    self->ScheduleReplay();
    return handled;
  }

  // At most one replay is scheduled at a time. Its priority is above that of GDK's events, so the
  // waiting keys go before newly arriving ones.
  void ScheduleReplay() {
    if (!waitingKeys_.empty() && !replay_) replay_ = g_idle_add_full(G_PRIORITY_HIGH, &ReplayKeys, this, nullptr);
  }

  // The waiting keys in order, once no key is being handled.
  static gboolean ReplayKeys(gpointer data) {
    auto* self = static_cast<ScriptView*>(data);
    // Returning G_SOURCE_REMOVE ends this source on each path, so the id is cleared first;
    // otherwise ScheduleReplay() would take it for a pending one.
    self->replay_ = 0;
    if (self->inKey_ || self->replaying_) return G_SOURCE_REMOVE;  // the handler ending schedules it again
    self->replaying_ = true;
    // Handling a key can destroy the widget, so view_ is tested again before each one.
    while (!self->waitingKeys_.empty() && self->view_ && !self->inKey_) {
      GdkEvent* event = self->waitingKeys_.front();
      // Taken out before it is dispatched, because the queue can grow or be cleared by Release()
      // while the key is handled.
      self->waitingKeys_.pop_front();
      gtk_widget_event(self->view_, event);
      gdk_event_free(event);
    }
    self->replaying_ = false;
    return G_SOURCE_REMOVE;
  }

  // Returns TRUE to keep the key from the text view. A press goes to OnKeyDown, then, if it types
  // something, to OnCharacter; either can refuse it by returning false. CharacterHandled follows
  // later from an idle source.
  gboolean KeyEvent(GdkEvent* event) {
    qveScriptControl& control = control_;
    auto* self = this;
    switch (event->type) {
      case GDK_KEY_PRESS: {
        const GdkEventKey& key = event->key;
        const KeyModifiers modifiers{(key.state & GDK_CONTROL_MASK) != 0, (key.state & GDK_SHIFT_MASK) != 0};
        if (!control.OnKeyDown(KeyOf(key.keyval), modifiers)) return TRUE;
        const char32_t c = CharacterOf(key);
        // Without a character, or with one too big for a single char16_t, OnCharacter is skipped
        // and the text view handles the key by itself.
        if (c == 0 || c > 0xFFFF) return FALSE;
        if (!control.OnCharacter(static_cast<char16_t>(c))) return TRUE;
        // The change is told once the editor has taken the character.
        if (!self->idle_) self->idle_ = g_idle_add_full(G_PRIORITY_HIGH_IDLE, &CharacterHandled, self, nullptr);
        else
          ++self->pendingCharacters_;
        return FALSE;
      }
      case GDK_KEY_RELEASE: return control.OnKeyUp(KeyOf(event->key.keyval)) ? FALSE : TRUE;
      default: return FALSE;
    }
  }

  gboolean OtherEvent(GdkEvent* event) {
    qveScriptControl& control = control_;
    switch (event->type) {
      case GDK_BUTTON_PRESS:
        if (event->button.button == GDK_BUTTON_PRIMARY) control.OnLeftButton(false);
        // A click with another button closes the name list here and tells the control, so that
        // both agree it is gone.
        if (names_.Shown() && event->button.button != GDK_BUTTON_PRIMARY) {
          names_.Hide();
          control.OnNameListClosed();
        }
        // TRUE keeps GTK from opening its own context menu on the press. The control's menu comes
        // with the release.
        return event->button.button == GDK_BUTTON_SECONDARY ? TRUE : FALSE;
      case GDK_MOTION_NOTIFY:
        // Dragging with the left button held counts as the button still being down.
        if (event->motion.state & GDK_BUTTON1_MASK) control.OnLeftButton(false);
        return FALSE;
      case GDK_BUTTON_RELEASE:
        if (event->button.button == GDK_BUTTON_PRIMARY) control.OnLeftButton(true);
        if (event->button.button == GDK_BUTTON_SECONDARY) {
          control.OnRightButtonUp(static_cast<int>(event->button.x), static_cast<int>(event->button.y));
          return TRUE;
        }
        return FALSE;
      case GDK_FOCUS_CHANGE:
        // The name list stays: on a display without a window manager the
        // focus follows the pointer, also into the list that just opened.
        if (!event->focus_change.in) control.OnFocusOut();
        return FALSE;
      default: return FALSE;
    }
  }

  static gboolean CharacterHandled(gpointer data) {
    auto* self = static_cast<ScriptView*>(data);
    self->idle_ = 0;
    // One call for the character that scheduled this and one for each counted since: three typed
    // before it ran give 1 + 2 = 3. The count and idle_ are reset before the calls, so that
    // characters typed during them schedule anew.
    const int count = 1 + self->pendingCharacters_;
    self->pendingCharacters_ = 0;
    for (int i = 0; i < count; ++i) self->control_.CharacterHandled();
    return G_SOURCE_REMOVE;
  }

  // Answers the keyboard's request for a context menu, so that GTK does not open its own.
  static gboolean Swallow(GtkWidget*, gpointer) { return TRUE; }

  static gboolean Tick(gpointer data) {
    static_cast<ScriptView*>(data)->control_.OnTimer();
    return G_SOURCE_CONTINUE;
  }

  static void Destroyed(GtkWidget*, gpointer data) {
    auto* self = static_cast<ScriptView*>(data);
    // The sources and handlers go before the control is told, so none of them can call into it
    // with the widgets half gone. AttachEditor comes last, and nothing of `self` is used after it.
    self->Release();
    self->control_.AttachEditor(nullptr);
  }

  qveScriptControl& control_;
  // The one GTK object this class owns; the destructor gives the reference back.
  GtkSourceBuffer* buffer_ = nullptr;
  GtkWidget* view_ = nullptr;
  GtkWidget* scrolled_ = nullptr;
  // For the three source ids, timer_, idle_ and replay_, 0 means that nothing is scheduled.
  guint timer_ = 0;
  guint idle_ = 0;
  // Characters accepted since idle_ was scheduled, not counting the one it was scheduled for.
  int pendingCharacters_ = 0;
  // Set while KeyEvent() runs, including any main loop the control's handlers run meanwhile.
  bool inKey_ = false;
  bool replaying_ = false;
  // Copies of key presses and releases in order of arrival, each freed after its replay or in
  // Release().
  std::deque<GdkEvent*> waitingKeys_;
  guint replay_ = 0;
  qveNamePopup names_;
};

}  // namespace

// Without a display the result is null and `*widget` is left as it was. Otherwise it receives the
// scrolled window as a GtkWidget pointer, which carries no reference of its own for the caller.
std::unique_ptr<qveEditorView> MakeScriptView(qveScriptControl& control, void** widget) {
  if (!gdk_display_get_default()) return nullptr;
  gtk_source_init();
  auto view = std::make_unique<ScriptView>(control);
  *widget = view->Widget();
  return view;
}

}  // namespace qvemacropad
