#pragma once
// The find dialog's model: the options and the history, kept as long as the
// control lives, the search state and its starting point, and the search
// itself through the editor. The view shows the dialog and calls back here.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/macropad/qveEditorView.h"
#include "engine/foundation/util/utlInfoOutput.h"

namespace qvemacropad {

// The dialog's texts as shown, translated at each opening.
struct FindDialogTexts {
  std::u16string caption, findWhat, wholeWord, matchCase, searchUp, findNext, close;
};

class qveFindDialog {
 public:
  // Results a dialog ends with: its button ids ("Close" 207); HidePopup ends it with 1.
  static constexpr int kCloseResult = 207;
  static constexpr int kHiddenResult = 1;
  enum class Option { kWholeWord, kMatchCase, kSearchUp };

  // Opens the dialog on `editor` with its selection as the search text and
  // waits until it ends; the editor has the focus again afterwards.
  void Open(qveEditorView& editor);
  bool IsOpen() const { return editor_ != nullptr; }
  // Ends an open dialog with result 1.
  void End();

  // What the view shows at opening.
  FindDialogTexts Texts();
  const std::u16string& SearchText() const { return searchText_; }
  // The texts searched for, oldest first.
  const std::vector<std::u16string>& History() const { return history_; }
  bool OptionSet(Option option) const;

  void SetOption(Option option, bool set);
  // "Find next" with the text of the field. True when the text is new to
  // the list: the view then puts it at the list's top.
  bool FindNext(std::u16string_view fieldText);
  // "Close", Escape or the close box.
  void Close() { searchText_.clear(); }

  // 0 new search, 1 searching from the starting point, -1 continued from the other end.
  int State() const { return state_; }
  std::int32_t StartingPoint() const { return startingPoint_; }

  utlInfoOutput& Output() { return output_; }
  // Runs after each selection a search made, so the owner can follow the caret.
  std::function<void()> selected;

 private:
  bool SearchAndSelect(std::int32_t from, std::int32_t to);
  void NoticeStartReached();
  std::u16string Translate(const char16_t* text);

  qveEditorView* editor_ = nullptr;
  std::u16string searchText_;
  bool wholeWord_ = false, matchCase_ = false, searchUp_ = false;
  int state_ = 0;
  std::int32_t startingPoint_ = 0;
  std::vector<std::u16string> history_;
  utlInfoOutput output_;
};

}  // namespace qvemacropad
