#pragma once
// What the popup objects show, as the objects see it: a small interface
// between the models (this library, free of any toolkit) and their views
// (the GTK module qvlPopupsViews.so, loaded at the first need; a scripted
// stand-in in the tests without a display).
//
// The objects keep every state and rule; a view shows what it is asked,
// hands user input back as events, and runs modal dialogs and menus in a
// nested main loop inside the call, so the calling page waits there. Texts
// go in as the user is to see them, "&" still marking access keys.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compat/object/variant.h"
#include "controls/common/menu_items.h"

namespace qvlpopups {

// A number of the window-handle table (a page's ParentHWND); 0 is none.
using WindowHandle = std::uint32_t;

enum class DialogCommand { kOk, kCancel };

// Message boxes. Answers: 1 OK, 2 Cancel, 6 Yes, 7 No.
enum class BoxButtons { kOk, kYesNo, kYesNoCancel };
enum class BoxIcon { kNone, kWarning, kInformation, kQuestion, kError };
struct MessageBoxRequest {
  std::u16string caption;
  std::u16string text;
  BoxButtons buttons = BoxButtons::kOk;
  BoxIcon icon = BoxIcon::kNone;
  WindowHandle owner = 0;
};
inline constexpr int kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7;

// The modeless progress dialog.
struct ProgressRequest {
  std::int32_t x = 0, y = 0;  // screen position
  std::u16string caption;
  WindowHandle owner = 0;
};
class ProgressEvents {
 public:
  // Cancel, Esc or the close box: the window stays.
  virtual void OnProgressCancel() = 0;
  // The window went by itself (Enter, or with its owner); its object may
  // be deleted inside this call.
  virtual void OnProgressGone() = 0;

 protected:
  ~ProgressEvents() = default;
};
class ProgressWindow {
 public:
  virtual ~ProgressWindow() = default;  // destroys the window
  virtual void SetText(std::u16string_view text) = 0;
  virtual std::u16string Text() const = 0;
  virtual void SetPosition(int percent) = 0;  // 0 to 100
};

// The text editor and the block notes (one dialog). While it runs, the
// view keeps its window in the caller's slot; the slot is null again once
// the window is closed.
struct EditorRequest {
  std::u16string title;
  std::u16string text;
  std::u16string okCaption;
  std::u16string cancelCaption;
  std::u16string autosaveCaption;
  bool readOnly = false;      // no OK button, the text cannot change
  bool showAutosave = false;  // the block notes' check box
  bool autosave = false;
};
class EditorEvents {
 public:
  // A button (the close box and Esc are Cancel); the object closes the window.
  virtual void OnEditorCommand(DialogCommand command) = 0;
  virtual void OnAutosaveClicked(bool checked) = 0;

 protected:
  ~EditorEvents() = default;
};
class EditorWindow {
 public:
  virtual void SetTitle(std::u16string_view title) = 0;
  // Replaces the text; this cannot be undone in the editor.
  virtual void SetText(std::u16string_view text) = 0;
  virtual std::u16string Text() const = 0;
  // As if the button were clicked: the command reaches EditorEvents.
  virtual void Command(DialogCommand command) = 0;
  // Ends the dialog; its run returns once the caller's handler is done.
  virtual void Close() = 0;

 protected:
  ~EditorWindow() = default;
};

// The name prompt and, with formats, the add-as prompt.
struct PromptRequest {
  std::u16string title;
  std::u16string nameLabel;
  std::u16string okCaption;
  std::u16string cancelCaption;
  std::u16string name;
  bool withFormats = false;
  std::u16string formatLabel;
  std::vector<std::u16string> formats;  // in the order shown
  int selectedFormat = -1;              // -1: none
  bool formatsEnabled = true;
};
class PromptEvents {
 public:
  virtual void OnPromptCommand(DialogCommand command) = 0;

 protected:
  ~PromptEvents() = default;
};
class PromptWindow {
 public:
  virtual std::u16string Name() const = 0;
  virtual void SetName(std::u16string_view name) = 0;
  virtual int SelectedFormat() const = 0;  // -1: none
  virtual void SelectFormat(int index) = 0;
  virtual void Command(DialogCommand command) = 0;
  virtual void Close() = 0;

 protected:
  ~PromptWindow() = default;
};

// File and folder choosers.
enum class FileDialogKind { kOpen, kSave, kFolder };
struct FileFilter {
  std::u16string name;
  std::vector<std::u16string> patterns;  // shell patterns as matched ("*.[cC][uU][tT]")
};
struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::kOpen;
  std::u16string title;
  std::u16string folder;  // the start folder; the folder preselected for kFolder
  std::vector<FileFilter> filters;
  int filterIndex = 0;            // selected at first
  bool confirmOverwrite = false;  // the toolkit's own question
  WindowHandle owner = 0;
};
class FileDialogEvents {
 public:
  virtual void OnFilterChanged(int index) = 0;
  // The user accepted `path`; the object may complete it (a default
  // extension). False keeps the dialog open.
  virtual bool OnFileAccepted(std::u16string& path) = 0;

 protected:
  ~FileDialogEvents() = default;
};

// The edit box's field: a single-line entry embedded in a page. The view
// asks before a typed character goes in and tells of every change the user
// makes (typed, pasted, dropped); what the object writes tells nothing.
// Positions count UTF-16 code units.
class EditFieldEvents {
 public:
  virtual bool OnFieldKey(char16_t typed) = 0;
  virtual void OnFieldChanged() = 0;
  virtual void OnFieldFocusIn() = 0;
  virtual void OnFieldFocusOut() = 0;

 protected:
  ~EditFieldEvents() = default;
};
class EditField {
 public:
  // Lets go of the widget, which the host destroys.
  virtual ~EditField() = default;
  virtual void* Widget() const = 0;  // the GtkWidget
  virtual std::u16string Text() const = 0;
  virtual void Selection(std::size_t* start, std::size_t* end) const = 0;
  // Writes the text, the caret at `caret` (at the end when past it), no
  // selection, without telling EditFieldEvents.
  virtual void SetText(std::u16string_view text, std::size_t caret) = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void Focus() = 0;
};

// The combo box's list: entries in the order the object gives, one of them
// selected or none, with an edit field when editable. Only a pick by the
// user tells ComboFieldEvents; what the object does tells nothing.
class ComboFieldEvents {
 public:
  // The user picked an entry of the list.
  virtual void OnComboPicked() = 0;
  // A key pressed on the list or, `inField`, typed into its edit field, as
  // its unshifted character (0 for none); true consumes it (Tab).
  virtual bool OnComboKey(char16_t unshifted, bool inField) = 0;
  // The type-ahead time after the last key has passed.
  virtual void OnComboTypeAheadTimeout() = 0;
  // Editing ended by Return or by the focus leaving, changed or not.
  virtual void OnComboEditEnded(std::u16string_view text) = 0;

 protected:
  ~ComboFieldEvents() = default;
};
class ComboField {
 public:
  virtual ~ComboField() = default;                                     // lets go of the widget, which the host destroys
  virtual void* Widget() const = 0;                                    // the GtkWidget offered to the host; it stays
  virtual void SetEntries(std::span<const std::u16string> names) = 0;  // no selection after
  virtual void InsertEntry(int position, std::u16string_view name) = 0;
  virtual void DeleteEntry(int position) = 0;
  virtual int Count() const = 0;
  virtual std::u16string EntryText(int position) const = 0;
  // -1 or a position past the end: none.
  virtual void Select(int position) = 0;
  virtual int Selected() const = 0;  // -1: none
  // What the field shows: the edit field's text, else the selected entry's.
  virtual std::u16string Text() const = 0;
  // With or without an edit field; entries and selection stay.
  virtual void SetEditable(bool editable) = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void Focus() = 0;
  // (Re)starts the type-ahead time.
  virtual void RestartTypeAheadTimer(int milliseconds) = 0;
};

// The web dialog: a non-modal window next to its owner showing a page of
// the browser host, which gets an argument through its "set_parent".
struct WebDialogRequest {
  WindowHandle owner = 0;  // 0: centred on the screen
  std::u16string url;      // a URL, or a path of a file
  std::u16string title;
  std::int32_t width = 0, height = 0;
};
class WebDialogWindow {
 public:
  virtual ~WebDialogWindow() = default;  // destroys the window when it is open
  // Shows the window (made anew when it went), places and sizes it, loads
  // the page and, once that load has finished, calls the page's
  // "set_parent" with `argument`; a load cut short or failed calls nothing.
  virtual void Show(const WebDialogRequest& request, const qvcom::Variant& argument) = 0;
  virtual void Destroy() = 0;
};

// The modal HTML dialog: a page of the browser host given arguments; what
// it leaves in its returnValue is the result.
struct HtmlDialogRequest {
  WindowHandle owner = 0;
  std::u16string url;  // a URL, or a path of a file
  std::int32_t width = 400, height = 300;
  bool hasLeft = false, hasTop = false;
  std::int32_t left = 0, top = 0;  // on the screen
  bool center = true;              // on the owner, or the screen without one
  bool resizable = false;
};

class PopupViews {
 public:
  virtual std::unique_ptr<ProgressWindow> ShowProgress(const ProgressRequest& request, ProgressEvents& events) = 0;
  // Lets the views handle what is waiting, a bounded number of events,
  // without waiting for more.
  virtual void PumpEvents() = 0;

  virtual void RunEditor(const EditorRequest& request, EditorEvents& events, EditorWindow** open) = 0;
  virtual void RunPrompt(const PromptRequest& request, PromptEvents& events, PromptWindow** open) = 0;
  virtual int RunMessageBox(const MessageBoxRequest& request) = 0;
  // The chosen path, empty after Cancel or for a choice without a local
  // path. False when the dialog cannot be shown.
  virtual bool RunFileDialog(const FileDialogRequest& request, FileDialogEvents& events, std::u16string* path) = 0;

  // Shows the menu at (x, y) and returns the chosen item's id, or 0.
  virtual std::int32_t RunPopupMenu(std::span<const qvctl::MenuItemSpec> items, std::int32_t x, std::int32_t y,
                                    WindowHandle owner) = 0;
  // Builds the menu unshown and activates the item a user sees as `visible`.
  virtual qvctl::MenuHit ActivateMenuItem(std::span<const qvctl::MenuItemSpec> items, std::u16string_view visible,
                                          std::int32_t* id) = 0;

  // The edit box's field, made when the host activates the control; null
  // when none can be made.
  virtual std::unique_ptr<EditField> CreateEditField(EditFieldEvents& events) = 0;
  // The web dialog's window; null without the browser host.
  virtual std::unique_ptr<WebDialogWindow> CreateWebDialog() = 0;
  // Runs the HTML dialog; false without the browser host, `result` untouched.
  virtual bool RunHtmlDialog(const HtmlDialogRequest& request, const qvcom::Variant& arguments,
                             qvcom::Variant* result) = 0;
  // The combo box's list, the same way.
  virtual std::unique_ptr<ComboField> CreateComboField(bool editable, ComboFieldEvents& events) = 0;

  // Opens a local file or folder with the desktop's default handler,
  // without waiting.
  virtual void OpenWithDesktop(const std::string& path) = 0;

 protected:
  ~PopupViews() = default;
};

// The entry of the views module: the views, made once per process (GTK
// initialised when the program has not); null without a display.
using PopupViewsEntry = PopupViews* (*)();
inline constexpr const char* kPopupViewsEntry = "QvPopupViews";
inline constexpr const char* kPopupViewsModule = "qvlPopupsViews.so";

}  // namespace qvlpopups
