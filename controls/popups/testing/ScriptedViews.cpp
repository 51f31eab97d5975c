/*
 * Plays the user for the popup objects' tests. A modal call records its request, runs the test's
 * script on a window or chooser living on the stack, and returns what the script left behind.
 * Fields and progress windows live as long as their owner keeps them, and the views point to the
 * latest one so that a test can reach it. User actions such as Type and Pick send the events a
 * real widget would, while the model's own calls mostly change state silently.
 */
#include "controls/popups/testing/ScriptedViews.h"

#include <gtest/gtest.h>

namespace qvtest {

ScriptedProgress::ScriptedProgress(ScriptedViews& views, const qvlpopups::ProgressRequest& request,
                                   qvlpopups::ProgressEvents& events)
    : views_(views), events_(events) {
  views_.progress = this;
  views_.progressShown.push_back(request);
}

ScriptedProgress::~ScriptedProgress() {
  // A newer window may already have registered, as when an owner assigns a new one over the old,
  // so the pointer is cleared only if it still names this one.
  if (views_.progress == this) views_.progress = nullptr;
  ++views_.progressDestroyed;
}

bool ScriptedChooser::Accept(std::u16string path) {
  // A refusal leaves the chooser open with nothing chosen, and the script may offer another name.
  if (!events_.OnFileAccepted(path)) return false;
  chosen = std::move(path);
  return true;
}

std::unique_ptr<qvlpopups::ProgressWindow> ScriptedViews::ShowProgress(const qvlpopups::ProgressRequest& request,
                                                                       qvlpopups::ProgressEvents& events) {
  return std::make_unique<ScriptedProgress>(*this, request, events);
}

void ScriptedViews::PumpEvents() {
  // Counted before the script runs, so the script sees a number that includes this round.
  ++pumps;
  if (onPump) onPump();
}

// The caller's slot is filled before the script runs, so the model can reach the window through
// it, and is emptied on return because the window dies with this call. A script that leaves the
// window open gets a Cancel, which the model must answer with Close.
void ScriptedViews::RunEditor(const qvlpopups::EditorRequest& request, qvlpopups::EditorEvents& events,
                              qvlpopups::EditorWindow** open) {
  editors.push_back(request);
  ScriptedEditor window(request, events, open);
  *open = &window;
  if (onEditor) onEditor(window);
  if (!window.closed) window.Command(qvlpopups::DialogCommand::kCancel);
  EXPECT_TRUE(window.closed) << "the editor did not close on Cancel";
  *open = nullptr;
}

// Follows the same course as RunEditor, with the same duty on the model to close on Cancel.
void ScriptedViews::RunPrompt(const qvlpopups::PromptRequest& request, qvlpopups::PromptEvents& events,
                              qvlpopups::PromptWindow** open) {
  prompts.push_back(request);
  ScriptedPrompt window(request, events, open);
  *open = &window;
  if (onPrompt) onPrompt(window);
  if (!window.closed) window.Command(qvlpopups::DialogCommand::kCancel);
  EXPECT_TRUE(window.closed) << "the prompt did not close on Cancel";
  *open = nullptr;
}

int ScriptedViews::RunMessageBox(const qvlpopups::MessageBoxRequest& request) {
  boxes.push_back(request);
  return onMessageBox ? onMessageBox(request) : qvlpopups::kAnswerOk;
}

// Cancel shows as an empty path; the return value is true either way.
bool ScriptedViews::RunFileDialog(const qvlpopups::FileDialogRequest& request, qvlpopups::FileDialogEvents& events,
                                  std::u16string* path) {
  fileDialogs.push_back(request);
  ScriptedChooser chooser(events);
  if (onFileDialog) onFileDialog(chooser);
  *path = chooser.chosen.value_or(std::u16string());
  return true;
}

std::int32_t ScriptedViews::RunPopupMenu(std::span<const qvctl::MenuItemSpec> items, std::int32_t x, std::int32_t y,
                                         qvlpopups::WindowHandle owner) {
  // The items are copied because the span only looks into the caller's array, which may be gone
  // when the test reads the record.
  menus.push_back({std::vector<qvctl::MenuItemSpec>(items.begin(), items.end()), x, y, owner});
  return onMenu ? onMenu(items) : 0;
}

qvctl::MenuHit ScriptedViews::ActivateMenuItem(std::span<const qvctl::MenuItemSpec> items, std::u16string_view visible,
                                               std::int32_t* id) {
  activated.emplace_back(visible);
  return qvctl::FindMenuCommand(items, visible, id);
}

ScriptedEditField::ScriptedEditField(ScriptedViews& views, qvlpopups::EditFieldEvents& events)
    : views_(views), events_(events) {
  views_.field = this;
}

ScriptedEditField::~ScriptedEditField() {
  if (views_.field == this) views_.field = nullptr;
}

// Needs start <= end <= the text's length. With "abcd" and the selection 1 to 3, "X" gives "aXd"
// and the caret at 2.
void ScriptedEditField::Replace(std::u16string_view with) {
  text.replace(start, end - start, with);
  start = end = start + with.size();
}

void ScriptedEditField::Type(std::u16string_view typed) {
  for (const char16_t c : typed) {
    // A refused character changes nothing and sends no change event.
    if (!events_.OnFieldKey(c)) continue;
    if (c == u'\b') {
      // With no selection, Backspace first selects the character to the left: "ab" with the caret
      // at 2 selects 1 to 2 and becomes "a". At the start of the text nothing is removed, yet the
      // change is still told.
      if (start == end && start > 0) --start;
      Replace(u"");
    } else {
      Replace(std::u16string_view(&c, 1));
    }
    events_.OnFieldChanged();
  }
}

// Pasted text skips the question asked for typed keys and tells of one change for the whole piece,
// so a model can filter it only afterwards.
void ScriptedEditField::Paste(std::u16string_view pasted) {
  Replace(pasted);
  events_.OnFieldChanged();
}

std::unique_ptr<qvlpopups::EditField> ScriptedViews::CreateEditField(qvlpopups::EditFieldEvents& events) {
  return std::make_unique<ScriptedEditField>(*this, events);
}

ScriptedComboField::ScriptedComboField(ScriptedViews& views, bool isEditable, qvlpopups::ComboFieldEvents& events)
    : editable(isEditable), views_(views), events_(events) {
  views_.combo = this;
}

ScriptedComboField::~ScriptedComboField() {
  if (views_.combo == this) views_.combo = nullptr;
}

void ScriptedComboField::SetEntries(std::span<const std::u16string> names) {
  entries.assign(names.begin(), names.end());
  selected = -1;
}

void ScriptedComboField::InsertEntry(int position, std::u16string_view name) {
  // A position past the end appends; a negative one is not allowed.
  entries.insert(entries.begin() + std::min(position, Count()), std::u16string(name));
  // The selection stays with its entry: with entry 2 selected, inserting at 2 makes it 3.
  if (selected >= position) ++selected;
}

void ScriptedComboField::DeleteEntry(int position) {
  if (position < 0 || position >= Count()) return;
  entries.erase(entries.begin() + position);
  // Deleting the selected entry leaves none selected, while the text in the edit field stays.
  if (selected == position) selected = -1;
  else if (selected > position)
    --selected;
}

std::u16string ScriptedComboField::EntryText(int position) const {
  return position >= 0 && position < Count() ? entries[static_cast<std::size_t>(position)] : u"";
}

void ScriptedComboField::Select(int position) {
  // A position outside the list clears the selection and keeps the typed text. No event is sent,
  // so the model's own selecting does not come back to it as a pick.
  selected = position >= 0 && position < Count() ? position : -1;
  if (selected >= 0) typed = entries[static_cast<std::size_t>(selected)];
}

void ScriptedComboField::Pick(int position) {
  Select(position);
  events_.OnComboPicked();
}

void ScriptedComboField::Type(std::u16string_view keys) {
  // The model sees each key first, also in a list that is not editable, and returns true to use it
  // up. The limit of 31 keeps control characters such as Backspace and Return out of the text.
  for (const char16_t c : keys)
    if (!events_.OnComboKey(c, editable) && editable && c > 31) {
      typed += c;
      selected = -1;
    }
}

void ScriptedComboField::TimerRuns() {
  // Cleared before the event, so a timer that the handler starts again stays recorded.
  timerMs = 0;
  events_.OnComboTypeAheadTimeout();
}

std::unique_ptr<qvlpopups::ComboField> ScriptedViews::CreateComboField(bool editable,
                                                                       qvlpopups::ComboFieldEvents& events) {
  return std::make_unique<ScriptedComboField>(*this, editable, events);
}

}  // namespace qvtest
