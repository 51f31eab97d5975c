// The text editor and the block notes under the harness: the hooks driving
// the real dialogs from the main loop during the modal call, the results
// read back, the read-only form, and the context menu of the source view.
#include <gtest/gtest.h>
#include <gtksourceview/gtksource.h>

#include "controls/common/menu_builder.h"
#include "controls/popups/views/testing/PopupsGuiSupport.h"

namespace {

using namespace qvtest::gui;
using qvcom::Bstr;
using qvcom::Variant;

// The Show calls of this dialog return only when it is closed, so everything done to the open
// window happens in a WhenDialog callback registered beforehand. Results are then read from the
// out parameter, the getters or the event log.
class EditorGuiTest : public PopupsGuiTest {
 protected:
  void SetUp() override {
    PopupsGuiTest::SetUp();
    dialog_ = Create<IqvlDialog>(u"QvlPopups.qvlDialog");
    events_ = Listen(dialog_.Get(), IqvlDialogEvents::iid);
  }
  // Copies the whole buffer, hidden text included, and frees GTK's string. The dialog must contain
  // a source view, as the result of FindWidget is used unchecked.
  static std::string ViewText(GtkDialog* dialog) {
    GtkTextBuffer* buffer =
        gtk_text_view_get_buffer(GTK_TEXT_VIEW(FindWidget(GTK_WIDGET(dialog), GTK_SOURCE_TYPE_VIEW)));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
    std::string out = text;
    g_free(text);
    return out;
  }
  qvcom::ComPtr<IqvlDialog> dialog_;
  qvcom::ComPtr<EventLog> events_;
};

// The window title joins the first two arguments, "Comment" and "N10", with a dash. The hook's
// second argument names the button to press: OK returns the typed text, CANCEL leaves the Variant
// empty.
TEST_F(EditorGuiTest, SetTextTypesIntoTheOpenEditorAndPressesItsButton) {
  const struct {
    const char16_t* button;
    bool confirmed;
  } cases[] = {{u"OK", true}, {u"CANCEL", false}};
  for (const auto& c : cases) {
    std::string shownText;
    // Starts as a failure code, so the later S_OK check also proves that the callback ran.
    qvcom::HRESULT hook = qvcom::E_UNEXPECTED;
    WhenDialog("Comment - N10", [&](GtkDialog* shown) {
      shownText = ViewText(shown);
      GtkWidget* ok = ResponseButton(shown, qvgtk::kButtonOk);
      EXPECT_TRUE(ok && gtk_widget_get_visible(ok));
      // The check box exists in the plain editor too but is hidden; the block notes show it as
      // "Autosave".
      EXPECT_FALSE(gtk_widget_get_visible(FindWidget(GTK_WIDGET(shown), GTK_TYPE_CHECK_BUTTON)));
      hook = dialog_->SetText(Bstr(u"typed by the hook"), Bstr(c.button));
    });
    Variant result;
    ASSERT_EQ(dialog_->ShowTextEditDialog(Bstr(u"Comment"), Bstr(u"N10"), Bstr(u"kept"), 0, &result), qvcom::S_OK);
    EXPECT_EQ(hook, qvcom::S_OK);
    EXPECT_EQ(shownText, "kept");
    if (c.confirmed) EXPECT_EQ(result.StringValue(), u"typed by the hook");
    else
      EXPECT_TRUE(result.IsEmpty());
    EXPECT_EQ(qvgtk::FindDialogByTitle("Comment - N10"), nullptr);
  }
  Bstr kept;
  dialog_->getEditorText(&kept);
  EXPECT_EQ(kept, u"kept");  // the last call was cancelled
}

// The fourth argument, 1, makes the editor read-only. The empty second argument adds nothing to
// the title, which is just "Listing". OK is hidden rather than absent, so ResponseButton still
// finds it.
TEST_F(EditorGuiTest, ReadOnlyHasNoOkAndACloseButtonAndTheTextCannotChange) {
  WhenDialog("Listing", [&](GtkDialog* shown) {
    EXPECT_FALSE(gtk_widget_get_visible(ResponseButton(shown, qvgtk::kButtonOk)));
    GtkWidget* close = ResponseButton(shown, qvgtk::kButtonCancel);
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(close)), "_Close");
    EXPECT_TRUE(gtk_button_get_use_underline(GTK_BUTTON(close)));
    GtkWidget* view = FindWidget(GTK_WIDGET(shown), GTK_SOURCE_TYPE_VIEW);
    EXPECT_FALSE(gtk_text_view_get_editable(GTK_TEXT_VIEW(view)));
    ASSERT_TRUE(FocusWindow(GTK_WIDGET(shown)));
    // The view gets the focus before the key, so unchanged text means the view refused the key and
    // not that the key went elsewhere.
    gtk_widget_grab_focus(view);
    PressKey(GDK_KEY_x);
    EXPECT_EQ(ViewText(shown), "G0 X0");
    PressKey(GDK_KEY_Escape);  // Esc closes as Close does
  });
  Variant result;
  dialog_->ShowTextEditDialog(Bstr(u"Listing"), Bstr(u""), Bstr(u"G0 X0"), 1, &result);
  EXPECT_TRUE(result.IsEmpty());
}

// The block index counts from zero while the title counts from one: 4 is shown as "Block 5".
TEST_F(EditorGuiTest, BlockNotesConfirmedByTheHookFireOkAndKeepTheText) {
  WhenDialog("Block Notes - Block 5", [&](GtkDialog* shown) {
    GtkWidget* autosave = FindWidget(GTK_WIDGET(shown), GTK_TYPE_CHECK_BUTTON);
    EXPECT_TRUE(gtk_widget_get_visible(autosave));
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(autosave)));
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(autosave)), "Autosave");
    // A click toggles the box from on to off, which get_autosave must report as 0 after the call.
    gtk_button_clicked(GTK_BUTTON(autosave));  // the user turns it off
    EXPECT_EQ(dialog_->SetBlockNotesText(Bstr(u"drill twice"), Bstr(u"OK")), qvcom::S_OK);
  });
  ASSERT_EQ(dialog_->ShowBlockNotesDialog(4, Bstr(u"note"), 1, 1), qvcom::S_OK);
  Bstr kept;
  std::int32_t autosave = -1;
  dialog_->get_block_notes_text(&kept);
  dialog_->get_autosave(&autosave);
  EXPECT_EQ(kept, u"drill twice");
  EXPECT_EQ(autosave, 0);
  // An ASSERT, because the next line indexes the vector and must not be reached when it is empty.
  ASSERT_EQ(events_->events.size(), 1u);
  EXPECT_EQ(events_->events[0].id, IqvlDialogEvents::kOnBlockNotesOK);
}

// Here nobody presses OK: with autosave on, closing must keep the typed text and raise the same
// event as OK does.
TEST_F(EditorGuiTest, ClosingTheBlockNotesWithAutosaveSavesWhatWasTyped) {
  WhenDialog("Block Notes - Block 1", [&](GtkDialog* shown) {
    ASSERT_TRUE(FocusWindow(GTK_WIDGET(shown)));
    gtk_widget_grab_focus(FindWidget(GTK_WIDGET(shown), GTK_SOURCE_TYPE_VIEW));
    // Ctrl+End puts the cursor behind the opening text "note ", so the z is appended and gives
    // "note z".
    PressKey(GDK_KEY_End, GDK_CONTROL_MASK);
    PressKey(GDK_KEY_z);
    EXPECT_EQ(dialog_->CloseBlockNotesDialog(), qvcom::S_OK);
  });
  dialog_->ShowBlockNotesDialog(0, Bstr(u"note "), 1, 1);
  Bstr kept;
  dialog_->get_block_notes_text(&kept);
  EXPECT_EQ(kept, u"note z");
  ASSERT_EQ(events_->events.size(), 1u);
  EXPECT_EQ(events_->events[0].id, IqvlDialogEvents::kOnBlockNotesOK);
  EXPECT_EQ(qvgtk::FindDialogByTitle("Block Notes - Block 1"), nullptr);
}

// The edit menu the right button opens on the source view, with the
// sensitivity of each item; `choose` picks one by keys, or none.
struct MenuSeen {
  std::vector<std::pair<std::u16string, bool>> items;  // visible text, sensitive
};

// Opens the menu with a real right click, records its items, then sends the keys. The reader is
// registered with When before the button is pressed, and the function then waits for the menu to
// be detached, so that `seen` is filled and the next call does not meet the old menu.
MenuSeen RightClickAndChoose(GtkWidget* view, std::vector<unsigned> keys) {
  MenuSeen seen;
  MovePointerTo(view);
  When(
      [view] {
        // GTK owns this list, so it is not freed, unlike the list of children below. The menu must
        // also be mapped, since it can be attached before it is on screen.
        GList* menus = gtk_menu_get_for_attach_widget(view);
        return menus && gtk_widget_get_mapped(GTK_WIDGET(menus->data));
      },
      [view, keys, &seen] {
        GtkWidget* menu = GTK_WIDGET(gtk_menu_get_for_attach_widget(view)->data);
        GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
        for (GList* c = children; c; c = c->next) {
          GtkWidget* item = GTK_WIDGET(c->data);
          // Separators are recorded as "-" to keep the positions in line with the menu. Any other
          // item must have a text, as the result is dereferenced.
          seen.items.emplace_back(GTK_IS_SEPARATOR_MENU_ITEM(item) ? u"-" : *qvctl::MenuItemText(item),
                                  gtk_widget_get_sensitive(item));
        }
        g_list_free(children);
        // Sent last, because a choice closes the menu and may change what its items allow.
        for (unsigned key : keys) PressKey(key);
      });
  PressPointer(3);
  ReleasePointer(3);
  WaitUntil([view] { return gtk_menu_get_for_attach_widget(view) == nullptr; });
  return seen;
}

TEST_F(EditorGuiTest, TheContextMenuOffersWhatTheTextAllows) {
  using Items = std::vector<std::pair<std::u16string, bool>>;
  std::vector<MenuSeen> seen;
  std::string afterUndo;
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  // Emptied so that Paste starts out insensitive; the Copy further down is what makes it
  // available.
  gtk_clipboard_clear(clipboard);
  std::string copied;
  WhenDialog("Notes", [&](GtkDialog* shown) {
    GtkWidget* view = FindWidget(GTK_WIDGET(shown), GTK_SOURCE_TYPE_VIEW);
    ASSERT_TRUE(FocusWindow(GTK_WIDGET(shown)));
    gtk_widget_grab_focus(view);
    seen.push_back(RightClickAndChoose(view, {GDK_KEY_Up, GDK_KEY_Return}));  // Select All, the last item
    seen.push_back(RightClickAndChoose(view, {GDK_KEY_Escape}));
    seen.push_back(RightClickAndChoose(
        view, {GDK_KEY_Down, GDK_KEY_Down, GDK_KEY_Return}));  // Copy (insensitive items are skipped)
    // Runs the main loop until the clipboard answers, and gives null when it holds no text.
    gchar* text = gtk_clipboard_wait_for_text(clipboard);
    copied = text ? text : "";
    g_free(text);
    PressKey(GDK_KEY_q);  // replaces the selection: a step to undo
    seen.push_back(RightClickAndChoose(view, {GDK_KEY_Down, GDK_KEY_Return}));  // Undo
    afterUndo = ViewText(shown);
    // The fifth opening only reads the menu: with the single step taken back, Undo must be
    // insensitive again.
    seen.push_back(RightClickAndChoose(view, {GDK_KEY_Escape}));
    // Ends the modal call; without it ShowTextEditDialog would go on waiting.
    dialog_->SetText(Bstr(u"done"), Bstr(u"CANCEL"));
  });
  Variant result;
  dialog_->ShowTextEditDialog(Bstr(u"Notes"), Bstr(u""), Bstr(u"kept text"), 0, &result);
  // The checks below index up to seen[4], so a lower count has to stop the test here.
  ASSERT_EQ(seen.size(), 5u);
  const Items fresh = {{u"Undo\tCtrl+Z", false},
                       {u"-", false},
                       {u"Cut\tCtrl+X", false},
                       {u"Copy\tCtrl+C", false},
                       {u"Paste\tCtrl+V", false},
                       {u"Delete\tDelete", false},
                       {u"-", false},
                       {u"Select All\tCtrl+A", true}};
  EXPECT_EQ(seen[0].items, fresh);  // the kept text is no step to undo
  const Items selected = {{u"Undo\tCtrl+Z", false},
                          {u"-", false},
                          {u"Cut\tCtrl+X", true},
                          {u"Copy\tCtrl+C", true},
                          {u"Paste\tCtrl+V", false},
                          {u"Delete\tDelete", true},
                          {u"-", false},
                          {u"Select All\tCtrl+A", true}};
  EXPECT_EQ(seen[1].items, selected);
  EXPECT_EQ(copied, "kept text");
  EXPECT_TRUE(seen[3].items[0].second);  // typing made a step to undo
  EXPECT_TRUE(seen[3].items[4].second);  // the clipboard holds text
  EXPECT_EQ(afterUndo, "kept text");     // never emptier than the kept text
  EXPECT_FALSE(seen[4].items[0].second);
}

}  // namespace
