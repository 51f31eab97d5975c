#pragma once
// The stand-in pages with the example option file and CLDATA file loaded,
// for the tests of what a user edits: the script page's editor found and
// typed into as a person types, the outline given the keys, a run that
// makes its NC file, and another program's window to go to and come back
// from.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>

#include "shell/app/testing/cntStandinPages.h"

namespace qvtest {

inline constexpr cntActionCode kSave = ActionCode('O', 'S');
inline constexpr const char* kQuestion = "This option file has changed.";
// A comment's text replaced, which shows in the NC file.
inline constexpr const char* kEdit = "\nfunction CommentText(t) { return 'EDITED'; }\n";
inline constexpr const char* kEdited = "return 'EDITED';";

class StandinEditsTest : public StandinPagesTest {
 protected:
  void SetUp() override {
    StandinPagesTest::SetUp();
    if (HasFatalFailure()) return;
    original_ = Read(File("mill3axis.qvopt"));
    ASSERT_EQ(Call(u"load_file", {Text(File("mill3axis.qvopt"))}), "option");
    ASSERT_EQ(Call(u"load_file", {Text(File("part.cut"))}), "cldata");
  }
  // The outline page's tree view, given the keyboard focus; null without one.
  GtkWidget* FocusOutlineTree() {
    GtkWidget* outline = shell_->Bridge()->EmbeddedWidget("outline");
    GtkWidget* tree = outline ? gui::FindDescendant(outline, GTK_TYPE_TREE_VIEW) : nullptr;
    if (!tree || !gui::FocusWindow(shell_->MainWindow())) return nullptr;
    gtk_widget_grab_focus(tree);
    gui::Settle();
    return tree;
  }
  // The script page's editor, once it shows the option file's script.
  GtkTextView* ScriptEditor(const std::string& showing = "function WayOntoCycle()") {
    GtkWidget* widget = nullptr;
    const bool up = gui::WaitUntil(
        [&] {
          return (widget = shell_->Bridge()->EmbeddedWidget("editor")) && gtk_widget_get_mapped(widget) &&
                 EditorText(widget).find(showing) != std::string::npos;
        },
        30000);
    return up ? GTK_TEXT_VIEW(gui::FindDescendant(widget, GTK_TYPE_TEXT_VIEW)) : nullptr;
  }
  static std::string EditorText(GtkWidget* widget) {
    GtkWidget* view = gui::FindDescendant(widget, GTK_TYPE_TEXT_VIEW);
    if (!view) return "";
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
    std::string out = text;
    g_free(text);
    return out;
  }
  // Types the text with the keys of a US keyboard.
  static void TypeKeys(const std::string& text) {
    const std::map<char, std::pair<unsigned, unsigned>> keys = {{' ', {GDK_KEY_space, 0}},
                                                                {'\n', {GDK_KEY_Return, 0}},
                                                                {'(', {GDK_KEY_9, GDK_SHIFT_MASK}},
                                                                {')', {GDK_KEY_0, GDK_SHIFT_MASK}},
                                                                {'{', {GDK_KEY_bracketleft, GDK_SHIFT_MASK}},
                                                                {'}', {GDK_KEY_bracketright, GDK_SHIFT_MASK}},
                                                                {'\'', {GDK_KEY_apostrophe, 0}},
                                                                {';', {GDK_KEY_semicolon, 0}},
                                                                {'/', {GDK_KEY_slash, 0}}};
    for (char c : text) {
      if (std::islower(static_cast<unsigned char>(c))) gui::PressKey(GDK_KEY_a + (c - 'a'));
      else if (std::isupper(static_cast<unsigned char>(c)))
        gui::PressKey(GDK_KEY_a + (c - 'A'), GDK_SHIFT_MASK);
      else
        gui::PressKey(keys.at(c).first, keys.at(c).second);
    }
  }
  // The text typed at the end of the script; true once the page holds it.
  bool TypeAtEnd(const std::string& text, const std::string& held) {
    GtkTextView* editor = ScriptEditor();
    if (!editor || !gui::FocusWindow(shell_->MainWindow())) return false;
    gtk_widget_grab_focus(GTK_WIDGET(editor));
    gui::Settle();
    gui::PressKey(GDK_KEY_End, GDK_CONTROL_MASK);
    TypeKeys(text);
    return gui::WaitUntil([&] { return Call(u"option_file_script").find(held) != std::string::npos; });
  }
  bool RunMakes(const std::u16string& menu, const char* output) {
    std::filesystem::remove(File(output));
    // The run goes on beside the window: it has ended once the page says so.
    return Menu(menu) == qvcom::S_OK &&
           gui::WaitUntil([&] { return std::filesystem::exists(File(output)) && Call(u"run_going") == "0"; }, 20000);
  }

  std::string original_;
};

// Another program's window, which the user goes to and comes back from.
class OtherWindow {
 public:
  OtherWindow() : window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
    gtk_window_set_title(GTK_WINDOW(window_), "Another program");
    gtk_window_set_default_size(GTK_WINDOW(window_), 300, 200);
    gtk_window_move(GTK_WINDOW(window_), 40, 40);
    gtk_widget_show_all(window_);
  }
  ~OtherWindow() { gtk_widget_destroy(window_); }
  OtherWindow(const OtherWindow&) = delete;
  OtherWindow& operator=(const OtherWindow&) = delete;
  // The user goes to the other program and back to `window`.
  bool AwayAndBack(GtkWidget* window) const { return gui::FocusWindow(window_) && gui::FocusWindow(window); }

 private:
  GtkWidget* window_;
};

}  // namespace qvtest
