/*
 * Presents a GtkComboBox, with or without an entry, as the ComboField that the popup object
 * drives. The names live in one list store that outlasts each combo box built over it, so a change
 * of style replaces the widget without refilling the list. Changes asked for through the interface
 * run with the "changed" handler blocked, while picks, keys, finished edits and the type-ahead
 * timeout go back through ComboFieldEvents. The host owns the widgets, and a weak pointer tells
 * the view when the outer box is gone.
 */
#include "controls/popups/views/qvlGtkComboField.h"

#include <gtk/gtk.h>

#include "controls/popups/views/qvlGtkWindows.h"

namespace qvlviews {
namespace {

// Names longer than this are cut in the list, which is as wide as the
// widest name up to it.
constexpr int kMeasuredCharacters = 80;

class GtkComboField final : public qvlpopups::ComboField {
 public:
  // The store is created with a reference of the view's own, which the destructor gives back. Each
  // combo box built over it takes another.
  GtkComboField(bool editable, qvlpopups::ComboFieldEvents& events)
      : events_(events), store_(gtk_list_store_new(1, G_TYPE_STRING)) {
    box_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    // The host destroys the widget; this view only watches it.
    g_object_add_weak_pointer(G_OBJECT(box_), reinterpret_cast<gpointer*>(&box_));
    Build(editable);
  }
  ~GtkComboField() override {
    // The timer and the signal handlers carry a bare pointer to this object. Both must go here,
    // since the main loop and the widget may live on after the view.
    if (timer_) g_source_remove(timer_);
    if (box_) {
      Unhook();
      g_object_remove_weak_pointer(G_OBJECT(box_), reinterpret_cast<gpointer*>(&box_));
    }
    g_object_unref(store_);
  }

  void* Widget() const override { return box_; }

  void SetEntries(std::span<const std::u16string> names) override {
    // Clearing and refilling would otherwise look like picks by the user. Position -1 appends,
    // which keeps the order of names, and the list ends with nothing selected.
    Quietly([&] {
      gtk_list_store_clear(store_);
      for (const std::u16string& name : names)
        gtk_list_store_insert_with_values(store_, nullptr, -1, 0, Utf8(name).c_str(), -1);
      gtk_combo_box_set_active(Combo(), -1);
    });
  }
  void InsertEntry(int position, std::u16string_view name) override {
    // GTK's rule for the position applies: -1 or one past the end appends.
    Quietly([&] { gtk_list_store_insert_with_values(store_, nullptr, position, 0, Utf8(name).c_str(), -1); });
  }
  void DeleteEntry(int position) override {
    GtkTreeIter iter;
    // A position past the end finds no row and changes nothing.
    if (!gtk_tree_model_iter_nth_child(Model(), &iter, nullptr, position)) return;
    Quietly([&] { gtk_list_store_remove(store_, &iter); });
  }
  int Count() const override { return gtk_tree_model_iter_n_children(Model(), nullptr); }
  std::u16string EntryText(int position) const override {
    GtkTreeIter iter;
    // Text passes -1 when nothing is selected; that is caught before GTK is asked, which takes no
    // negative index.
    if (position < 0 || !gtk_tree_model_iter_nth_child(Model(), &iter, nullptr, position)) return u"";
    // GTK hands out a copy of the string, which has to be freed here.
    gchar* text = nullptr;
    gtk_tree_model_get(Model(), &iter, 0, &text, -1);
    std::u16string out = Utf16(text);
    g_free(text);
    return out;
  }
  void Select(int position) override {
    // A position past the end clears the selection: with three names, 2 selects the last and 3
    // becomes -1.
    Quietly([&] { gtk_combo_box_set_active(Combo(), position < Count() ? position : -1); });
  }
  int Selected() const override { return combo_ ? gtk_combo_box_get_active(Combo()) : -1; }
  std::u16string Text() const override {
    if (entry_) return Utf16(gtk_entry_get_text(GTK_ENTRY(entry_)));
    return EntryText(Selected());
  }
  void SetEditable(bool editable) override {
    if (!box_ || editable == (entry_ != nullptr)) return;
    // Selection and focus are read before the old combo box goes, because the new one starts with
    // neither. Only the index is carried over, and the names stay in the store.
    const int selected = Selected();
    const bool focused = gtk_widget_has_focus(combo_) || (entry_ && gtk_widget_has_focus(entry_));
    // Disconnecting comes before destroying, so that an entry losing the focus as it goes is not
    // reported as the end of an edit.
    Unhook();
    gtk_widget_destroy(combo_);
    Build(editable);
    Select(selected);
    if (focused) Focus();
  }
  void SetEnabled(bool enabled) override {
    if (box_) gtk_widget_set_sensitive(box_, enabled);
  }
  void Focus() override {
    if (combo_) gtk_widget_grab_focus(entry_ ? entry_ : combo_);
  }
  void RestartTypeAheadTimer(int milliseconds) override {
    // At most one timer is pending: a new call drops the old one, so the time counts from the
    // latest call.
    if (timer_) g_source_remove(timer_);
    timer_ = g_timeout_add(static_cast<guint>(milliseconds), &OnTimer, this);
  }

 private:
  GtkComboBox* Combo() const { return GTK_COMBO_BOX(combo_); }
  GtkTreeModel* Model() const { return GTK_TREE_MODEL(store_); }

  void Build(bool editable) {
    combo_ = editable ? gtk_combo_box_new_with_model_and_entry(Model()) : gtk_combo_box_new_with_model(Model());
    // Lets the drop-down list grow wider than the combo box, which may be narrower than its names.
    gtk_combo_box_set_popup_fixed_width(Combo(), FALSE);
    GtkCellRenderer* text = nullptr;
    if (editable) {
      gtk_combo_box_set_entry_text_column(Combo(), 0);
      entry_ = gtk_bin_get_child(GTK_BIN(combo_));
      // A combo box with an entry brings its own text cell. It is looked up and reused, as packing
      // another would show each name twice.
      GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo_));
      text = cells ? GTK_CELL_RENDERER(cells->data) : nullptr;
      g_list_free(cells);
    } else {
      entry_ = nullptr;
      text = gtk_cell_renderer_text_new();
      gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo_), text, TRUE);
      gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(combo_), text, "text", 0);
    }
    if (text) g_object_set(text, "ellipsize", PANGO_ELLIPSIZE_END, "max-width-chars", kMeasuredCharacters, nullptr);
    // The list only: the size of the page's rectangle, not of the widest name.
    gtk_widget_set_size_request(combo_, 1, -1);
    gtk_box_pack_start(GTK_BOX(box_), combo_, TRUE, TRUE, 0);
    // Connected to run after GTK's own handling, so the entry already holds the new pick when the
    // object asks for the text. The id is kept for Quietly and belongs to the current combo box,
    // so each rebuild has to renew it.
    changed_ = g_signal_connect_after(combo_, "changed", G_CALLBACK(&OnChanged), this);
    // Key presses go to the widget with the focus, which is the entry when there is one.
    GtkWidget* keys = entry_ ? entry_ : combo_;
    g_signal_connect(keys, "key-press-event", G_CALLBACK(&OnKeyPress), this);
    if (entry_) {
      g_signal_connect(entry_, "activate", G_CALLBACK(&OnActivate), this);
      g_signal_connect(entry_, "focus-out-event", G_CALLBACK(&OnFocusOut), this);
    }
    gtk_widget_show_all(combo_);
  }
  void Unhook() {
    g_signal_handlers_disconnect_by_data(combo_, this);
    if (entry_) g_signal_handlers_disconnect_by_data(entry_, this);
  }
  // Runs a change the object makes: GTK's "changed" tells nothing then.
  template <class Change>
  void Quietly(Change change) {
    // Once the host has destroyed the box the change is not run at all, so the list store is left
    // as it was too.
    if (!combo_ || !box_) return;
    g_signal_handler_block(combo_, changed_);
    change();
    g_signal_handler_unblock(combo_, changed_);
  }
  // Return or the focus leaving ends the edit, whether or not the text changed.
  void EndEdit() { events_.OnComboEditEnded(Utf16(gtk_entry_get_text(GTK_ENTRY(entry_)))); }

  static void OnChanged(GtkComboBox* combo, gpointer data) {
    auto* self = static_cast<GtkComboField*>(data);
    // Each key typed into the entry comes without an active entry.
    if (gtk_combo_box_get_active(combo) < 0) return;
    self->events_.OnComboPicked();
  }
  static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* key, gpointer data) {
    guint unshifted = 0;
    // Looks the key up again without modifiers but in the same keyboard group, so Shift+B reports
    // "b" and the user's layout still counts. Keys without a character, such as the arrows, report
    // 0.
    gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(gtk_widget_get_display(widget)),
                                        key->hardware_keycode, static_cast<GdkModifierType>(0), key->group, &unshifted,
                                        nullptr, nullptr, nullptr);
    const gunichar typed = gdk_keyval_to_unicode(unshifted);
    const char16_t character = typed <= 0xFFFF ? static_cast<char16_t>(typed) : 0;
    auto* self = static_cast<GtkComboField*>(data);
    // TRUE stops the key here; FALSE leaves it to GTK. The second argument tells the object
    // whether the key came from the entry.
    return self->events_.OnComboKey(character, widget == self->entry_) ? TRUE : FALSE;
  }
  static void OnActivate(GtkEntry*, gpointer data) { static_cast<GtkComboField*>(data)->EndEdit(); }
  static gboolean OnFocusOut(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<GtkComboField*>(data);
    gboolean dropped = FALSE;
    // Dropping down the list takes the focus from the entry as well, but the user is still
    // choosing then, so that is not the end of the edit.
    g_object_get(self->combo_, "popup-shown", &dropped, nullptr);
    if (!dropped) self->EndEdit();
    return FALSE;
  }
  static gboolean OnTimer(gpointer data) {
    auto* self = static_cast<GtkComboField*>(data);
    // Cleared before the event goes out, because the receiver may restart the timer.
    // RestartTypeAheadTimer would otherwise remove the source that is running now, and a new id
    // set by it would be lost if the clearing came later.
    self->timer_ = 0;
    self->events_.OnComboTypeAheadTimeout();
    return G_SOURCE_REMOVE;
  }

  // Held by reference and used by the signal handlers and the timer, so the receiver must outlive
  // this view.
  qvlpopups::ComboFieldEvents& events_;
  GtkListStore* store_;
  GtkWidget* box_ = nullptr;
  GtkWidget* combo_ = nullptr;
  GtkWidget* entry_ = nullptr;
  gulong changed_ = 0;
  guint timer_ = 0;
};

}  // namespace

// The caller owns the view but not the widget inside it, which goes with its host.
std::unique_ptr<qvlpopups::ComboField> CreateGtkComboField(bool editable, qvlpopups::ComboFieldEvents& events) {
  return std::make_unique<GtkComboField>(editable, events);
}

}  // namespace qvlviews
