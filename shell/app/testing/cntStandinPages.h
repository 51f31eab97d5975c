#pragma once
// The stand-in pages as installed, in the shell's window on the staged
// installation, with a user's files in a folder of the test's own, and a
// user who answers the dialogs: the tests of the pages share it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "compat/classes/component_library.h"
#include "compat/gtk/dialog_buttons.h"
#include "compat/testing/component_library.h"
#include "compat/testing/gui/gui_harness.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "shell/app/testing/cntShellPage.h"
#include "shell/core/cntActionCode.h"

namespace qvtest {

// Answers every dialog that comes up: a file chooser or a prompt by its
// title's rule (run at every look while it is open), a message box by the first rule
// whose text begins its text, anything else with Cancel. Keeps each
// dialog's title, and a message box's text after ": ".
class DialogAnswerer {
 public:
  using Rule = std::function<void(GtkDialog*)>;
  DialogAnswerer() { timer_ = g_timeout_add(50, &Tick, this); }
  ~DialogAnswerer() { g_source_remove(timer_); }
  DialogAnswerer(const DialogAnswerer&) = delete;
  DialogAnswerer& operator=(const DialogAnswerer&) = delete;

  // A message box whose text begins with `start` is answered with `button`
  // (the newest rule first).
  void Answer(const std::string& start, qvgtk::DialogButton button) { boxes_.emplace(boxes_.begin(), start, button); }
  // A message box whose text begins with `start` is closed with Escape.
  void Escape(const std::string& start) { boxes_.emplace(boxes_.begin(), start, qvgtk::kButtonNone); }
  // How many of the dialogs seen began with `start`.
  int Count(const std::string& start) const {
    int n = 0;
    for (const std::string& s : seen) n += s.starts_with(start);
    return n;
  }
  // The file chooser titled `title` gets `path` and is answered with OK.
  void ChooseFile(const std::string& title, const std::string& path) {
    files_[title] = [path](GtkDialog* dialog) {
      // A question the chooser asks (the file exists) is answered first.
      if (MessageBoxShown()) return;
      GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
      if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
        // A chooser just opened ignores Save until its name field knows
        // the folder: pressed again at the next look.
        const std::filesystem::path p(path);
        gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
        gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
      } else {
        gtk_file_chooser_set_filename(chooser, path.c_str());
      }
      // Pressed once this look is over: a question the chooser asks then
      // waits in a loop of its own, in which the looks go on to answer it.
      g_idle_add_full(
          G_PRIORITY_DEFAULT_IDLE,
          [](gpointer d) -> gboolean {
            if (gtk_widget_get_mapped(GTK_WIDGET(d)) && !MessageBoxShown())
              qvgtk::PressDialogButton(GTK_DIALOG(d), qvgtk::kButtonOk);
            return G_SOURCE_REMOVE;
          },
          g_object_ref(dialog), g_object_unref);
    };
  }
  // The dialog titled `title` gets `text` in its entry and is answered with OK.
  void EnterText(const std::string& title, const std::string& text) {
    files_[title] = [text](GtkDialog* dialog) {
      GtkWidget* entry = gui::FindDescendant(GTK_WIDGET(dialog), GTK_TYPE_ENTRY);
      if (!entry) return;
      gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
      qvgtk::PressDialogButton(dialog, qvgtk::kButtonOk);
    };
  }
  bool Saw(const std::string& shown) const {
    for (const std::string& s : seen)
      if (s == shown) return true;
    return false;
  }
  bool SawStart(const std::string& start) const {
    for (const std::string& s : seen)
      if (s.starts_with(start)) return true;
    return false;
  }
  std::vector<std::string> seen;
  // With QV_SHOTS_DIR set, each message box is saved on screen as
  // <dir>/<shotName>-<n>.png before it is answered.
  std::string shotName;
  // Called with each message box's text before it is answered.
  std::function<void(const std::string&)> onBox;

 private:
  static bool MessageBoxShown() {
    bool shown = false;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
      shown = shown || (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)));
    g_list_free(windows);
    return shown;
  }
  static gboolean Tick(gpointer data) {
    auto* self = static_cast<DialogAnswerer*>(data);
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
      if (!GTK_IS_DIALOG(w->data) || !gtk_widget_get_mapped(GTK_WIDGET(w->data))) continue;
      GtkDialog* dialog = GTK_DIALOG(w->data);
      const char* title = gtk_window_get_title(GTK_WINDOW(dialog));
      std::string shown = title ? title : "";
      if (self->files_.count(shown)) {
        if (self->seen.empty() || self->seen.back() != shown) self->seen.push_back(shown);
        self->files_[shown](dialog);
        continue;
      }
      // A box answered already may still be up at the next look.
      if (g_object_get_data(G_OBJECT(dialog), "qv-answered")) continue;
      std::string text;
      if (GTK_IS_MESSAGE_DIALOG(dialog)) {
        gchar* t = nullptr;
        g_object_get(dialog, "text", &t, nullptr);
        text = t ? t : "";
        g_free(t);
        shown += ": " + text;
      }
      self->seen.push_back(shown);
      g_object_set_data(G_OBJECT(dialog), "qv-answered", GINT_TO_POINTER(1));
      if (self->onBox && GTK_IS_MESSAGE_DIALOG(dialog)) self->onBox(text);
      if (const char* dir = std::getenv("QV_SHOTS_DIR"); dir && !self->shotName.empty())
        gui::SaveScreen(std::string(dir) + "/" + self->shotName + "-" + std::to_string(self->seen.size()) + ".png");
      qvgtk::DialogButton answer = qvgtk::kButtonCancel;
      for (const auto& [start, button] : self->boxes_)
        if (GTK_IS_MESSAGE_DIALOG(dialog) && text.starts_with(start)) {
          answer = button;
          break;
        }
      // Escape: the dialog's own key binding, as the key would.
      if (answer == qvgtk::kButtonNone) gtk_bindings_activate(G_OBJECT(dialog), GDK_KEY_Escape, GdkModifierType(0));
      else if (!qvgtk::PressDialogButton(dialog, answer))
        gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
    }
    g_list_free(windows);
    return G_SOURCE_CONTINUE;
  }
  guint timer_ = 0;
  std::vector<std::pair<std::string, qvgtk::DialogButton>> boxes_;
  std::map<std::string, Rule> files_;  // by title
};

class StandinPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* library :
         {QV_LANGHUB, QV_POPUPS_LIBRARY, QV_PROJECTVIEW_LIBRARY, QV_SETTINGSOUTLINE_LIBRARY, QV_MACROPAD_LIBRARY,
          QV_VIEWPORT_LIBRARY, QV_KINEMATICS_LIBRARY, QV_ENGINE_LIBRARY, QV_PATHINPUT_LIBRARY})
      ASSERT_TRUE(qvtest::LoadComponent(library)) << library;
    const std::filesystem::path root(QV_STAGE_DIR);
    ASSERT_NO_FATAL_FAILURE(
        qvtest::StartShell(shell_, cntStartInfo{u"", false, (root / "sys/exec/quorvel").string(), root}));
    ASSERT_TRUE(PageUp());
    // The user's files in a folder of the test's own: runs write beside them.
    for (const char* name : {"mill3axis.qvopt", "part.cut"})
      std::filesystem::copy_file(std::filesystem::path(QV_SOURCE_DIR) / "examples" / name, folder_.Path() / name);
    std::ofstream(folder_.Path() / "notes.txt") << "Not a toolpath\n";
  }
  void TearDown() override { qvtest::StopShell(shell_); }

  std::string Call(const char16_t* name, std::vector<qvcom::Variant> args = {}) {
    return qvtest::CallPage(*shell_, name, std::move(args));
  }
  // With QV_SHOTS_DIR set, the screen saved as <dir>/<name>.png.
  // The splash, which goes a while after the start, is let go first.
  static void Shot(const std::string& name) {
    const char* dir = std::getenv("QV_SHOTS_DIR");
    if (!dir) return;
    gui::WaitUntil(
        [] {
          GList* windows = gtk_window_list_toplevels();
          bool splash = false;
          for (GList* w = windows; w; w = w->next)
            splash = splash || (gtk_widget_get_mapped(GTK_WIDGET(w->data)) &&
                                gtk_window_get_type_hint(GTK_WINDOW(w->data)) == GDK_WINDOW_TYPE_HINT_SPLASHSCREEN);
          g_list_free(windows);
          return !splash;
        },
        5000);
    gui::SaveScreen(std::string(dir) + "/" + name + ".png");
  }
  std::string File(const char* name) const { return (folder_.Path() / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static qvcom::Variant Text(const std::string& utf8) { return qvcom::Variant(qvtext::Utf8ToUtf16(utf8)); }
  // The page has its handlers and shows its files.
  bool PageUp() {
    return gui::WaitUntil([&] { return shell_->Bridge()->Connected() && Call(u"standin_ready") == "1"; }, 30000);
  }
  std::string PageName() {
    const char* uri = webkit_web_view_get_uri(shell_->Bridge()->View());
    return uri ? std::filesystem::path(std::string(uri).substr(0, std::string(uri).find('?'))).filename().string() : "";
  }
  // The page has moved to `page` and is ready.
  bool Reached(const std::string& page) {
    return gui::WaitUntil([&] { return PageName() == page && !webkit_web_view_is_loading(shell_->Bridge()->View()); },
                          30000) &&
           PageUp();
  }
  // No job runs: the page may change again.
  bool Idle() {
    return gui::WaitUntil([&] { return Call(u"run_going") == "0"; }, 20000);
  }
  // The window keeps its page while a job runs, so the page is opened once
  // the last one has ended.
  bool Open(const std::string& page) {
    if (!Idle()) return false;
    gchar* uri =
        g_filename_to_uri((std::filesystem::path(QV_STAGE_DIR) / "file/browser" / page).c_str(), nullptr, nullptr);
    webkit_web_view_load_uri(shell_->Bridge()->View(), uri);
    g_free(uri);
    return Reached(page);
  }
  qvcom::HRESULT Menu(const std::u16string& path) {
    return qvcom::CallMethod(static_cast<qvcom::IDispatch*>(shell_.Get()), u"DbgCallMenuCommand",
                             {qvcom::Variant(path)});
  }
  // The menu item of the command, or null.
  static const cntMenuItem* FindItem(const std::vector<cntMenuItem>& items, cntActionCode code) {
    for (const cntMenuItem& item : items) {
      if (!item.separator && !item.popup && item.id == code) return &item;
      if (item.popup)
        if (const cntMenuItem* found = FindItem(item.submenu, code)) return found;
    }
    return nullptr;
  }
  bool Greyed(cntActionCode code) {
    const cntMenuItem* item = FindItem(shell_->Menu().Items(), code);
    return item && item->grayed;
  }
  // -1 while no page answers (one is loading).
  int Handled(cntActionCode code) {
    const char16_t text[] = {static_cast<char16_t>(code & 0xFF), static_cast<char16_t>(code >> 8), 0};
    const std::string count = Call(u"handled_count", {qvcom::Variant(text)});
    return count == "failed" ? -1 : std::stoi(count);
  }

  qvtest::TempUserSettings settings_;
  qvtest::TempFolder folder_;
  qvcom::ComPtr<cntContIFace> shell_;
};

}  // namespace qvtest
