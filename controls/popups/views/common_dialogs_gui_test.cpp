// The common dialogs under the harness: message boxes found by title,
// checked and answered; the choosers driven as a user drives them (filters,
// default extension, the template box, the question and its No, folders,
// Cancel); the prompts with their hooks and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "compat/gtk/window_handles.h"
#include "compat/text/unicode.h"
#include "controls/popups/views/testing/PopupsGuiSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace qvtest::gui;
using qvcom::Bstr;

// A Show call hands back its answer only through its out parameter, so each test registers the
// callback that answers the dialog with WhenDialog first and makes the call afterwards. Locals
// captured by reference carry what the callback saw back to the checks that follow the call.
class CommonDialogsGuiTest : public PopupsGuiTest {
 protected:
  void SetUp() override {
    PopupsGuiTest::SetUp();
    dialogs_ = Create<IqvlCommonDialogs>(u"qvlPopups.qvlCommonDialogs");
  }
  // The name is joined to the test folder with the path operator, so it may hold a relative path
  // of several levels, such as "jobs/2024".
  std::string In(const char* name) const { return (folder_.Path() / name).string(); }
  qvcom::ComPtr<IqvlCommonDialogs> dialogs_;
};

// Reads the icon kind back through the GObject property. A message box without an icon reports
// GTK_MESSAGE_OTHER, which is also the starting value here.
GtkMessageType MessageType(GtkDialog* box) {
  GtkMessageType type = GTK_MESSAGE_OTHER;
  g_object_get(box, "message-type", &type, nullptr);
  return type;
}

// The text has up to three parts split by bars: message, button set, icon. "Save changes?|3|3"
// gives Yes, No and Cancel (6, 7, 2) with the question icon; "Go on?|2|4" gives Yes and No with
// the error icon. With both numbers left out, as in "Finished", there is a lone OK (1) and no
// icon.
TEST_F(CommonDialogsGuiTest, MessageBoxesShowTheirButtonsAndIconAndAnswer) {
  const struct {
    const char16_t* text;
    const char* shown;
    std::vector<int> buttons;
    GtkMessageType icon;
    qvgtk::DialogButton press;
    std::int32_t answer;
  } cases[] = {
      {u"Save changes?|3|3", "Save changes?", {6, 7, 2}, GTK_MESSAGE_QUESTION, qvgtk::kButtonNo, 7},
      {u"Finished", "Finished", {1}, GTK_MESSAGE_OTHER, qvgtk::kButtonOk, 1},
      {u"Careful|1|1", "Careful", {1}, GTK_MESSAGE_WARNING, qvgtk::kButtonOk, 1},
      {u"Go on?|2|4", "Go on?", {6, 7}, GTK_MESSAGE_ERROR, qvgtk::kButtonYes, 6},
  };
  for (const auto& c : cases) {
    WhenDialog("Quorvel", [&](GtkDialog* box) {
      gchar* text = nullptr;
      g_object_get(box, "text", &text, nullptr);
      EXPECT_STREQ(text, c.shown);
      g_free(text);
      EXPECT_EQ(MessageType(box), c.icon);
      // All four responses are probed, not just the expected ones, so a surplus button fails as
      // well as a lacking one. For "Go on?|2|4", 6 and 7 must be found and 1 and 2 must not.
      for (int response : {1, 2, 6, 7}) {
        const bool expected = std::find(c.buttons.begin(), c.buttons.end(), response) != c.buttons.end();
        EXPECT_EQ(ResponseButton(box, response) != nullptr, expected) << c.shown << " " << response;
      }
      EXPECT_TRUE(qvgtk::PressDialogButton(box, c.press));
    });
    // Zero is no button's answer in the table, so a call that leaves the variable untouched fails
    // the comparison.
    std::int32_t answer = 0;
    ASSERT_EQ(dialogs_->ShowMessageDialog(Bstr(c.text), &answer), qvcom::S_OK);
    EXPECT_EQ(answer, c.answer) << c.shown;
  }
}

// Escape maps to Cancel where the box has one ("Three|3" gives 2) and to OK where that is the sole
// button ("Plain" gives 1). A Yes/No box has neither, so Escape and closing the window must both
// leave it open.
TEST_F(CommonDialogsGuiTest, EscapeAnswersCancelOrOkButAYesNoBoxMustBeAnswered) {
  const struct {
    const char16_t* text;
    std::int32_t answer;
  } cases[] = {{u"Plain", 1}, {u"Three|3", 2}};
  for (const auto& c : cases) {
    WhenDialog("Quorvel", [](GtkDialog* box) {
      // The key has to reach the box, so the focus is secured first. A failing ASSERT inside the
      // lambda leaves only the callback, not the test.
      ASSERT_TRUE(FocusWindow(GTK_WIDGET(box)));
      PressKey(GDK_KEY_Escape);
    });
    std::int32_t answer = 0;
    dialogs_->ShowMessageDialog(Bstr(c.text), &answer);
    EXPECT_EQ(answer, c.answer);
  }
  bool stillOpen = false;
  WhenDialog("Quorvel", [&](GtkDialog* box) {
    ASSERT_TRUE(FocusWindow(GTK_WIDGET(box)));
    PressKey(GDK_KEY_Escape);
    qvgtk::CloseDialog(box);
    Settle();
    // Read after Settle, so that the key and the close request have had their chance to act; read
    // at once, the box could look open merely because nothing had been handled yet.
    stillOpen = gtk_widget_get_visible(GTK_WIDGET(box));
    // With Escape and close refused, this press is what ends the call, and it accounts for the 7
    // checked below.
    qvgtk::PressDialogButton(box, qvgtk::kButtonNo);
  });
  std::int32_t answer = 0;
  dialogs_->ShowMessageDialog(Bstr(u"Sure?|2"), &answer);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(answer, 7);
}

TEST_F(CommonDialogsGuiTest, TheMessageBoxBelongsToTheOwnerPut) {
  GtkWidget* owner = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // A GTK toplevel has no native window until it is realized, which showing it brings about, so
  // this comes before its handle is taken.
  gtk_widget_show_all(owner);
  dialogs_->put_ParentHWND(static_cast<std::int32_t>(qvgtk::WindowHandleOf(owner)));
  GtkWindow* transientFor = nullptr;
  WhenDialog("Quorvel", [&](GtkDialog* box) {
    // The parent is noted while the box is up and compared after the call; the owner is destroyed
    // only after that comparison.
    transientFor = gtk_window_get_transient_for(GTK_WINDOW(box));
    qvgtk::PressDialogButton(box, qvgtk::kButtonOk);
  });
  std::int32_t answer = 0;
  dialogs_->ShowMessageDialog(Bstr(u"Owned"), &answer);
  EXPECT_EQ(transientFor, GTK_WINDOW(owner));
  gtk_widget_destroy(owner);
}

// The names of the chooser's filters and of the one selected.
std::vector<std::string> FilterNames(GtkFileChooser* chooser) {
  std::vector<std::string> names;
  // The list belongs to the caller but the filters in it stay with the chooser, hence g_slist_free
  // and no unref of the elements.
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  for (GSList* f = filters; f; f = f->next) names.emplace_back(gtk_file_filter_get_name(GTK_FILE_FILTER(f->data)));
  g_slist_free(filters);
  return names;
}

// Asks the filter itself instead of comparing patterns. `contains` tells GTK which fields are
// filled in; a rule that needs any other field does not match, so this answers for rules on the
// display name.
bool FilterShows(GtkFileFilter* filter, const char* name) {
  GtkFileFilterInfo info{};
  info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
  info.display_name = name;
  return gtk_file_filter_filter(filter, &info);
}

// The mask string alternates names and patterns, one per line, and the index counts from one: 2
// selects "CLDATA". Its patterns are split at the semicolon and matched without regard to case, so
// "B.CUT" and "c.Cl" pass while "d.cutx" and "e" do not.
TEST_F(CommonDialogsGuiTest, TheOpenChooserShowsTheMaskAndAnswersTheChosenFile) {
  // The temporary stream is closed at the end of the statement, so the file is on disk before the
  // chooser looks for it.
  std::ofstream(In("part.CUT")) << "x";
  std::vector<std::string> names;
  std::vector<bool> shows;
  WhenDialog("Open toolpath", [&](GtkDialog* dialog) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_OPEN);
    EXPECT_TRUE(gtk_file_chooser_get_local_only(chooser));
    names = FilterNames(chooser);
    GtkFileFilter* selected = gtk_file_chooser_get_filter(chooser);
    EXPECT_STREQ(gtk_file_filter_get_name(selected), "CLDATA");
    for (const char* name : {"a.cut", "B.CUT", "c.Cl", "d.cutx", "e"}) shows.push_back(FilterShows(selected, name));
    gtk_file_chooser_set_filename(chooser, In("part.CUT").c_str());
    // GTK loads the folder in the background and selects the file once that is done, so OK is
    // pressed only after the pending work has had time to run.
    Settle();
    EXPECT_TRUE(qvgtk::PressDialogButton(dialog, qvgtk::kButtonOk));
  });
  Bstr file;
  const std::u16string folder = qvtext::Utf8ToUtf16(folder_.Path().string());
  ASSERT_EQ(dialogs_->ShowOpenFile(Bstr(u"All\n*.*\nCLDATA\n*.cut;*.cl\n"), 2, Bstr(folder), Bstr(u"Open toolpath"), 0,
                                   &file),
            qvcom::S_OK);
  EXPECT_EQ(names, (std::vector<std::string>{"All", "CLDATA"}));
  EXPECT_EQ(shows, (std::vector<bool>{true, true, true, false, false}));
  EXPECT_EQ(file.ToUtf8(), In("part.CUT"));

  // `file` still holds the path from the first call, so the empty string proves that Cancel
  // overwrites it. Cancelling is no error: the call still returns S_OK.
  WhenDialog("Open toolpath", [](GtkDialog* dialog) { qvgtk::PressDialogButton(dialog, qvgtk::kButtonCancel); });
  ASSERT_EQ(dialogs_->ShowOpenFile(Bstr(u"All\n*.*"), 1, Bstr(folder), Bstr(u"Open toolpath"), 0, &file), qvcom::S_OK);
  EXPECT_EQ(file, u"");
}

TEST_F(CommonDialogsGuiTest, SavingRefusesATemplateAsksBeforeOverwritingAndAddsTheExtension) {
  std::ofstream(In("MILL.QVT")) << "template";
  std::ofstream(In("part.tap")) << "nc";
  // The texts of the message boxes in the order they appeared. The size doubles as the signal that
  // a save attempt was answered.
  std::vector<std::string> boxes;
  // The user tries the template, then an NC file (and says No), then a new name.
  auto answerBox = [&](qvgtk::DialogButton press) {
    // `press` is captured by value because the callback runs after answerBox has returned, when a
    // reference to its parameter would dangle. `boxes` outlives the whole call and can be a
    // reference.
    WhenDialog("Quorvel", [&boxes, press](GtkDialog* box) {
      gchar* text = nullptr;
      g_object_get(box, "text", &text, nullptr);
      boxes.emplace_back(text);
      g_free(text);
      qvgtk::PressDialogButton(box, press);
    });
  };
  WhenDialog("Save NC file", [&](GtkDialog* dialog) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    EXPECT_FALSE(gtk_file_chooser_get_do_overwrite_confirmation(chooser));  // our question instead
    // The user types a name and saves, and saves again while nothing
    // answers: a chooser just opened ignores Save until its name field knows
    // the folder, which GTK does not tell.
    auto save = [&](const char* name, std::function<bool()> answered) {
      gtk_file_chooser_set_current_name(chooser, name);
      // Twenty presses at most, so a chooser that never reacts makes this return false rather than
      // loop for good.
      for (int tries = 0; tries < 20; ++tries) {
        qvgtk::PressDialogButton(dialog, qvgtk::kButtonOk);
        if (WaitUntil(answered, 500)) return true;
      }
      return false;
    };
    // Registered before the save, because it is the Save press itself that brings up the box.
    answerBox(qvgtk::kButtonOk);
    ASSERT_TRUE(save("MILL.QVT", [&] { return boxes.size() == 1; }));
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    // Needs at least two filters: the mask lists Templates first and NC second, so `next` is NC.
    gtk_file_chooser_set_filter(chooser, GTK_FILE_FILTER(filters->next->data));  // NC: the extension follows
    g_slist_free(filters);
    answerBox(qvgtk::kButtonNo);
    // Under the NC filter "part" becomes part.tap, which was written at the top of the test, so
    // the overwrite question appears. The No has to leave the chooser open for another name.
    ASSERT_TRUE(save("part", [&] { return boxes.size() == 2; }));
    Settle();
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(dialog)));
    // No file new.tap exists, so no box is awaited here and `boxes` must stay at two. The result
    // is not asserted; the check of the returned path covers it.
    save("new", [&] { return !gtk_widget_get_visible(GTK_WIDGET(dialog)); });
  });
  Bstr file;
  const std::u16string folder = qvtext::Utf8ToUtf16(folder_.Path().string());
  ASSERT_EQ(dialogs_->ShowSaveFile(Bstr(u"Templates\n*.qvt\nNC\n*.tap\n"), 1, Bstr(folder), Bstr(u"Save NC file"),
                                   0x88182E, &file),
            qvcom::S_OK);
  EXPECT_EQ(boxes, (std::vector<std::string>{"You cannot overwrite template",
                                             "File already exists!\nWould you like to overwrite it?"}));
  EXPECT_EQ(file.ToUtf8(), In("new.tap"));
}

// This call passes 0x2 where the test above passes 0x88182E, and the expectation is the opposite:
// GTK's own overwrite confirmation is on.
TEST_F(CommonDialogsGuiTest, WithoutTheHookTheToolkitAsksBeforeOverwriting) {
  WhenDialog("Save plain", [](GtkDialog* dialog) {
    EXPECT_TRUE(gtk_file_chooser_get_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog)));
    qvgtk::PressDialogButton(dialog, qvgtk::kButtonCancel);
  });
  Bstr file;
  dialogs_->ShowSaveFile(Bstr(u"NC\n*.tap"), 1, Bstr(u""), Bstr(u"Save plain"), 0x2, &file);
  EXPECT_EQ(file, u"");
}

TEST_F(CommonDialogsGuiTest, TheFolderChooserPreselectsTheDefaultFolder) {
  // Creates both levels. The default is "jobs" and the pick is "jobs/2024", so a chooser that
  // merely returned its default would fail.
  fs::create_directories(folder_.Path() / "jobs" / "2024");
  std::string preselected;
  WhenDialog("Select output folder", [&](GtkDialog* dialog) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
    // The name can be null until the chooser has loaded the folder, so it is polled. The outcome
    // of the wait is not checked here: after a timeout `preselected` is empty and the comparison
    // at the end reports it.
    WaitUntil([&] {
      gchar* name = gtk_file_chooser_get_filename(chooser);
      preselected = name ? name : "";
      g_free(name);
      return !preselected.empty();
    });
    gtk_file_chooser_set_filename(chooser, In("jobs/2024").c_str());
    Settle();
    qvgtk::PressDialogButton(dialog, qvgtk::kButtonOk);
  });
  Bstr chosen;
  ASSERT_EQ(dialogs_->ShowOpenFolder(Bstr(u"Select output folder"), Bstr(qvtext::Utf8ToUtf16(In("jobs"))), &chosen),
            qvcom::S_OK);
  EXPECT_EQ(preselected, In("jobs"));
  EXPECT_EQ(chosen.ToUtf8(), In("jobs/2024"));
}

// Three levels are nested here: GetName opens the prompt, the prompt's callback calls SetName, and
// the empty name opens a message box with a callback of its own. That inner callback is registered
// before SetName(u"") because the box appears during that call.
TEST_F(CommonDialogsGuiTest, SetNameWithAnEmptyNameShowsThePagesMessageThenConfirms) {
  std::string message;
  bool promptOpenMeanwhile = false;
  WhenDialog("Rename", [&](GtkDialog* prompt) {
    GtkWidget* entry = FindWidget(GTK_WIDGET(prompt), GTK_TYPE_ENTRY);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "old name");
    // The ampersand of "&Rename" marks the access key and arrives as GTK's underscore.
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(ResponseButton(prompt, qvgtk::kButtonOk))), "_Rename");
    WhenDialog("Quorvel", [&](GtkDialog* box) {
      gchar* text = nullptr;
      g_object_get(box, "text", &text, nullptr);
      message = text;
      g_free(text);
      EXPECT_EQ(MessageType(box), GTK_MESSAGE_ERROR);
      promptOpenMeanwhile = gtk_widget_get_visible(GTK_WIDGET(prompt));
      qvgtk::PressDialogButton(box, qvgtk::kButtonOk);
    });
    EXPECT_EQ(dialogs_->SetName(Bstr(u"")), qvcom::S_OK);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(prompt)));
    // A non-empty name is entered and confirmed in one step, which closes the prompt and ends
    // GetName with "new name".
    EXPECT_EQ(dialogs_->SetName(Bstr(u"new name")), qvcom::S_OK);
  });
  Bstr result;
  ASSERT_EQ(dialogs_->GetName(Bstr(u"Rename"), Bstr(u"Name"), Bstr(u"&Rename"), Bstr(u"Cancel"), Bstr(u"old name"),
                              Bstr(u"Please enter a name"), &result),
            qvcom::S_OK);
  EXPECT_EQ(message, "Please enter a name");
  EXPECT_TRUE(promptOpenMeanwhile);
  EXPECT_EQ(result, u"new name");
}

// The name is left as offered, so Return gives back "old name" while Escape gives an empty string.
TEST_F(CommonDialogsGuiTest, ThePromptTakesEnterAsOkAndEscapeAsCancel) {
  const struct {
    unsigned key;
    const char16_t* result;
  } cases[] = {{GDK_KEY_Return, u"old name"}, {GDK_KEY_Escape, u""}};
  for (const auto& c : cases) {
    WhenDialog("Keys", [&](GtkDialog* prompt) {
      ASSERT_TRUE(FocusWindow(GTK_WIDGET(prompt)));
      PressKey(c.key);
    });
    Bstr result;
    dialogs_->GetName(Bstr(u"Keys"), Bstr(u"Name"), Bstr(u"OK"), Bstr(u"Cancel"), Bstr(u"old name"), Bstr(u"M"),
                      &result);
    EXPECT_EQ(result, c.result);
  }
}

TEST_F(CommonDialogsGuiTest, APresetFormatDisablesTheListAndTheHookConfirms) {
  std::vector<std::string> shown;
  // Starts true, the opposite of what is expected, so the check also fails if the callback never
  // runs.
  bool listSensitive = true;
  std::string selected;
  WhenDialog("Add as", [&](GtkDialog* prompt) {
    GtkWidget* list = FindWidget(GTK_WIDGET(prompt), GTK_TYPE_COMBO_BOX_TEXT);
    listSensitive = gtk_widget_get_sensitive(list);
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(list));
    GtkTreeIter row;
    // Reads the rows from the model, in the order the user sees them. The entries come out sorted
    // without regard to case, and the newline at the end of the input adds no empty row.
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &row); ok; ok = gtk_tree_model_iter_next(model, &row)) {
      gchar* text = nullptr;
      gtk_tree_model_get(model, &row, 0, &text, -1);
      shown.emplace_back(text);
      g_free(text);
    }
    // Null when no row is active, hence the fallback to an empty string.
    gchar* active = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(list));
    selected = active ? active : "";
    g_free(active);
    EXPECT_EQ(dialogs_->DbgSetFormatAsName(Bstr(u"Bracket"), Bstr(u"mill")), qvcom::S_OK);
  });
  Bstr result;
  ASSERT_EQ(dialogs_->ShowAddAsDialog(Bstr(u"Add as<!!!>Format<!!!>Name<!!!>OK<!!!>Cancel<!!!>Mill<!!!>Empty!"),
                                      Bstr(u"Mill 5 axis\nlathe\nmill 3 axis\n"), &result),
            qvcom::S_OK);
  EXPECT_EQ(shown, (std::vector<std::string>{"lathe", "mill 3 axis", "Mill 5 axis"}));
  EXPECT_FALSE(listSensitive);
  EXPECT_EQ(selected, "mill 3 axis");  // found from the second entry on
  // The name comes first, then the format with the full text of its list entry, not the short
  // "mill" that the hook passed.
  EXPECT_EQ(result, u"Bracket<!!!>mill 3 axis");
}

// With a display but no browser host, the HTML dialog and the web dialog
// have nothing to show: E_FAIL with the result untouched, and a DlgCreate
// that succeeds without a window.
TEST_F(CommonDialogsGuiTest, WithoutTheBrowserHostThePageDialogsShowNothing) {
  // The 17 is a marker: finding it again after the failed call shows that the result was not
  // written.
  qvcom::Variant result(std::int32_t{17}), arguments(u"a");
  EXPECT_EQ(dialogs_->ShowQVLDialog(0, qvcom::Bstr(u"page.htm"), &arguments, qvcom::Bstr(u""), &result), qvcom::E_FAIL);
  EXPECT_EQ(result.IntegerValue(), 17);
  auto web = Create<IqvlWebDialog>(u"qvlPopups.qvlWebDialog");
  EXPECT_EQ(web->DlgCreate(0, qvcom::Bstr(u"page.htm"), qvcom::Bstr(u"t"), 100, 100, &arguments), qvcom::S_OK);
  EXPECT_EQ(web->DlgDestroy(), qvcom::S_OK);
  // Visibility is tested rather than the list being empty, since GTK also lists toplevels that
  // exist but are hidden.
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(w->data))) << gtk_window_get_title(GTK_WINDOW(w->data));
  g_list_free(windows);
}

}  // namespace
