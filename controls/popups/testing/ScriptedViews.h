#pragma once
// The stand-in for the popup views in tests without a display. Each window
// a model asks for is recorded and handed to the test's script for it,
// which acts as a user or a page would while the modal call waits; a
// window the script leaves open ends as by its close box.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/popups/qvlPopupViews.h"

namespace qvtest {

class ScriptedViews;

class ScriptedProgress final : public qvlpopups::ProgressWindow {
 public:
  ScriptedProgress(ScriptedViews& views, const qvlpopups::ProgressRequest& request, qvlpopups::ProgressEvents& events);
  ~ScriptedProgress() override;
  void SetText(std::u16string_view text) override { text_ = text; }
  std::u16string Text() const override { return text_; }
  void SetPosition(int percent) override { position_ = percent; }

  int Position() const { return position_; }
  // The user's Cancel button; Enter (the window goes).
  void PressCancel() { events_.OnProgressCancel(); }
  void PressEnter() { events_.OnProgressGone(); }

 private:
  ScriptedViews& views_;
  qvlpopups::ProgressEvents& events_;
  std::u16string text_;
  int position_ = 0;
};

class ScriptedEditor final : public qvlpopups::EditorWindow {
 public:
  ScriptedEditor(const qvlpopups::EditorRequest& request, qvlpopups::EditorEvents& events,
                 qvlpopups::EditorWindow** slot)
      : title(request.title), text(request.text), events_(events), slot_(slot) {}
  void SetTitle(std::u16string_view t) override { title = t; }
  void SetText(std::u16string_view t) override { text = t; }
  std::u16string Text() const override { return text; }
  void Command(qvlpopups::DialogCommand command) override { events_.OnEditorCommand(command); }
  void Close() override {
    closed = true;
    *slot_ = nullptr;
  }
  void ClickAutosave(bool checked) { events_.OnAutosaveClicked(checked); }

  std::u16string title;
  std::u16string text;
  bool closed = false;

 private:
  qvlpopups::EditorEvents& events_;
  qvlpopups::EditorWindow** slot_;
};

class ScriptedPrompt final : public qvlpopups::PromptWindow {
 public:
  ScriptedPrompt(const qvlpopups::PromptRequest& request, qvlpopups::PromptEvents& events,
                 qvlpopups::PromptWindow** slot)
      : name(request.name), selected(request.selectedFormat), events_(events), slot_(slot) {}
  std::u16string Name() const override { return name; }
  void SetName(std::u16string_view n) override { name = n; }
  int SelectedFormat() const override { return selected; }
  void SelectFormat(int index) override { selected = index; }
  void Command(qvlpopups::DialogCommand command) override { events_.OnPromptCommand(command); }
  void Close() override {
    closed = true;
    *slot_ = nullptr;
  }

  std::u16string name;
  int selected = -1;
  bool closed = false;

 private:
  qvlpopups::PromptEvents& events_;
  qvlpopups::PromptWindow** slot_;
};

// A file chooser as the script drives it.
class ScriptedChooser {
 public:
  explicit ScriptedChooser(qvlpopups::FileDialogEvents& events) : events_(events) {}
  void SelectFilter(int index) { events_.OnFilterChanged(index); }
  // The user accepts a name: true when the dialog took it (and closed).
  bool Accept(std::u16string path);
  std::optional<std::u16string> chosen;

 private:
  qvlpopups::FileDialogEvents& events_;
};

// The edit box's field as a user types into it: Type asks before each
// character and tells of the change, Paste replaces the selection and
// tells, Leave takes the focus away.
class ScriptedEditField final : public qvlpopups::EditField {
 public:
  ScriptedEditField(ScriptedViews& views, qvlpopups::EditFieldEvents& events);
  ~ScriptedEditField() override;
  void* Widget() const override { return const_cast<ScriptedEditField*>(this); }
  std::u16string Text() const override { return text; }
  void Selection(std::size_t* s, std::size_t* e) const override {
    *s = start;
    *e = end;
  }
  void SetText(std::u16string_view t, std::size_t caret) override {
    text = t;
    start = end = std::min(caret, text.size());
  }
  void SetEnabled(bool e) override { enabled = e; }
  void Focus() override { events_.OnFieldFocusIn(); }

  void Select(std::size_t s, std::size_t e) {
    start = s;
    end = e;
  }
  // Each character the field takes goes in at the selection.
  void Type(std::u16string_view typed);
  void Paste(std::u16string_view pasted);
  void Leave() { events_.OnFieldFocusOut(); }

  std::u16string text;
  std::size_t start = 0, end = 0;
  bool enabled = true;

 private:
  void Replace(std::u16string_view with);
  ScriptedViews& views_;
  qvlpopups::EditFieldEvents& events_;
};

// The combo box's list as a user works it: Pick chooses an entry, Type
// presses keys (an editable list's field takes them), TimerRuns lets the
// type-ahead time pass, EndEdit is Return or the focus leaving.
class ScriptedComboField final : public qvlpopups::ComboField {
 public:
  ScriptedComboField(ScriptedViews& views, bool editable, qvlpopups::ComboFieldEvents& events);
  ~ScriptedComboField() override;
  void* Widget() const override { return const_cast<ScriptedComboField*>(this); }
  void SetEntries(std::span<const std::u16string> names) override;
  void InsertEntry(int position, std::u16string_view name) override;
  void DeleteEntry(int position) override;
  int Count() const override { return static_cast<int>(entries.size()); }
  std::u16string EntryText(int position) const override;
  void Select(int position) override;
  int Selected() const override { return selected; }
  std::u16string Text() const override { return editable ? typed : EntryText(selected); }
  void SetEditable(bool e) override { editable = e; }
  void SetEnabled(bool e) override { enabled = e; }
  void Focus() override {}
  void RestartTypeAheadTimer(int milliseconds) override { timerMs = milliseconds; }

  void Pick(int position);
  void Type(std::u16string_view keys);
  void TimerRuns();
  void EndEdit() { events_.OnComboEditEnded(typed); }

  std::vector<std::u16string> entries;
  int selected = -1;
  std::u16string typed;  // the edit field's text
  bool editable = false;
  bool enabled = true;
  int timerMs = 0;  // the time last started; 0 when none runs

 private:
  ScriptedViews& views_;
  qvlpopups::ComboFieldEvents& events_;
};

class ScriptedViews final : public qvlpopups::PopupViews {
 public:
  std::unique_ptr<qvlpopups::ProgressWindow> ShowProgress(const qvlpopups::ProgressRequest& request,
                                                          qvlpopups::ProgressEvents& events) override;
  void PumpEvents() override;
  void RunEditor(const qvlpopups::EditorRequest& request, qvlpopups::EditorEvents& events,
                 qvlpopups::EditorWindow** open) override;
  void RunPrompt(const qvlpopups::PromptRequest& request, qvlpopups::PromptEvents& events,
                 qvlpopups::PromptWindow** open) override;
  int RunMessageBox(const qvlpopups::MessageBoxRequest& request) override;
  bool RunFileDialog(const qvlpopups::FileDialogRequest& request, qvlpopups::FileDialogEvents& events,
                     std::u16string* path) override;
  std::int32_t RunPopupMenu(std::span<const qvctl::MenuItemSpec> items, std::int32_t x, std::int32_t y,
                            qvlpopups::WindowHandle owner) override;
  qvctl::MenuHit ActivateMenuItem(std::span<const qvctl::MenuItemSpec> items, std::u16string_view visible,
                                  std::int32_t* id) override;
  void OpenWithDesktop(const std::string& path) override { opened.push_back(path); }
  std::unique_ptr<qvlpopups::EditField> CreateEditField(qvlpopups::EditFieldEvents& events) override;
  // No browser host here: no web dialogs; the HTML dialog's requests are kept.
  std::unique_ptr<qvlpopups::WebDialogWindow> CreateWebDialog() override { return nullptr; }
  bool RunHtmlDialog(const qvlpopups::HtmlDialogRequest& request, const qvcom::Variant&, qvcom::Variant*) override {
    htmlDialogs.push_back(request);
    return false;
  }
  std::unique_ptr<qvlpopups::ComboField> CreateComboField(bool editable, qvlpopups::ComboFieldEvents& events) override;

  // The scripts.
  std::function<void()> onPump;
  std::function<void(ScriptedEditor&)> onEditor;
  std::function<void(ScriptedPrompt&)> onPrompt;
  std::function<int(const qvlpopups::MessageBoxRequest&)> onMessageBox;  // the answer; OK by default
  std::function<void(ScriptedChooser&)> onFileDialog;                    // Cancel by default
  std::function<std::int32_t(std::span<const qvctl::MenuItemSpec>)> onMenu;

  // What was shown.
  ScriptedProgress* progress = nullptr;  // the open progress window
  std::vector<qvlpopups::ProgressRequest> progressShown;
  int progressDestroyed = 0;
  int pumps = 0;
  std::vector<qvlpopups::EditorRequest> editors;
  std::vector<qvlpopups::PromptRequest> prompts;
  std::vector<qvlpopups::MessageBoxRequest> boxes;
  std::vector<qvlpopups::FileDialogRequest> fileDialogs;
  struct Menu {
    std::vector<qvctl::MenuItemSpec> items;
    std::int32_t x = 0, y = 0;
    qvlpopups::WindowHandle owner = 0;
  };
  std::vector<Menu> menus;
  std::vector<std::u16string> activated;  // ActivateMenuItem's texts
  std::vector<std::string> opened;
  ScriptedEditField* field = nullptr;   // the edit field while it exists
  ScriptedComboField* combo = nullptr;  // the combo box's list while it exists
  std::vector<qvlpopups::HtmlDialogRequest> htmlDialogs;
};

}  // namespace qvtest
