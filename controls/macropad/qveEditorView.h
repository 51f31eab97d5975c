#pragma once
// What the script editor control asks of the editor that shows its text:
// the control keeps every rule and state, the editor (a GtkSourceView in
// the program, a stand-in over a string in the tests) shows the text, the
// name list, the menu, the find dialog and the message boxes.
//
// Positions are editor positions: UTF-16 code units, one per line break.
// Text read from the editor has CR LF per line break; text given to it may
// break lines with CR LF, CR or LF.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "controls/common/menu_items.h"

namespace qvemacropad {

class qveFindDialog;

struct SearchOptions {
  bool wholeWord = false;
  bool matchCase = false;
};

enum class NoticeIcon { kInformation, kError };
enum class NoticeOwner { kEditor, kFindDialog };

class qveEditorView {
 public:
  virtual ~qveEditorView() = default;

  virtual std::u16string Text() const = 0;
  virtual std::int32_t Length() const = 0;
  // Replaces the whole text without an undo record.
  virtual void SetText(std::u16string_view text) = 0;

  virtual void GetSelection(std::int32_t* start, std::int32_t* end) const = 0;
  virtual std::u16string SelectedText() const = 0;
  // Selects start to end (each clamped to the text); the caret stands at end.
  virtual void Select(std::int32_t start, std::int32_t end) = 0;
  virtual std::int32_t Caret() const = 0;
  virtual std::int32_t LineOf(std::int32_t position) const = 0;
  virtual std::int32_t LineStart(std::int32_t line) const = 0;
  // Replaces the selection without an undo record; the caret ends after it.
  virtual void ReplaceSelection(std::u16string_view text) = 0;

  virtual void Cut() = 0;
  virtual void Copy() = 0;
  // Pastes the clipboard's text at the selection before it returns.
  virtual void Paste() = 0;
  virtual void DeleteSelection() = 0;
  // The user's last edit taken back, or made again; nothing when there is none.
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  // Whether there is an edit to take back, or one taken back to make again.
  virtual bool CanUndo() const = 0;
  virtual bool CanRedo() const = 0;
  virtual void Focus() = 0;

  // The first match of `what` inside from..to (forwards), or the last one
  // inside to..from (backwards, from >= to); false without one.
  virtual bool Search(std::u16string_view what, std::int32_t from, std::int32_t to, bool backwards,
                      const SearchOptions& options, std::int32_t* start, std::int32_t* end) = 0;

  // The name list beside the caret.
  virtual void ShowNames(const std::vector<std::u16string>& names, std::size_t selection) = 0;
  virtual void SelectName(std::size_t index) = 0;
  virtual void HideNames() = 0;

  // The context menu at a point of the editor; the chosen item's id, 0 when none.
  virtual std::int32_t RunMenu(std::span<const qvctl::MenuItemSpec> items, int x, int y) = 0;
  // Runs the find dialog modally; it calls the dialog's model back.
  virtual void RunFindDialog(qveFindDialog& dialog) = 0;
  // Ends a running find dialog with `result`.
  virtual void EndFindDialog(int result) = 0;
  // A message box with an OK button.
  virtual void Notice(NoticeOwner owner, NoticeIcon icon, std::u16string_view caption, std::u16string_view text) = 0;
};

}  // namespace qvemacropad
