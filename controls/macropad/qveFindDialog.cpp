/*
 * Runs the find dialog's search over an editor, going on from the selection and once round the end
 * of the text. Open sets editor_, which marks the dialog as open, and waits in RunFindDialog; the
 * view calls SetOption and FindNext during that wait. state_ and startingPoint_ carry one search
 * over several FindNext calls, and a new text or a set option puts state_ back to 0 to begin
 * again.
 */
#include "controls/macropad/qveFindDialog.h"

#include "controls/macropad/qveUiText.h"

namespace qvemacropad {
namespace {

// Folds A to Z only, so other letters must match exactly; it serves the history, not the search
// itself.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

void qveFindDialog::Open(qveEditorView& editor) {
  if (editor_) return;  // already open: the dialog is modal
  searchText_ = editor.SelectedText();
  state_ = 0;
  editor_ = &editor;
  editor.RunFindDialog(*this);
  editor_ = nullptr;
  searchText_.clear();
  editor.Focus();
}

void qveFindDialog::End() {
  if (editor_) editor_->EndFindDialog(kHiddenResult);
}

std::u16string qveFindDialog::Translate(const char16_t* text) { return TranslateUiText(output_, text); }

FindDialogTexts qveFindDialog::Texts() {
  return FindDialogTexts{Translate(u"Find"),       Translate(u"Find what:"), Translate(u"Match whole word only"),
                         Translate(u"Match case"), Translate(u"Search up"),  Translate(u"Find next"),
                         Translate(u"Close")};
}

bool qveFindDialog::OptionSet(Option option) const {
  switch (option) {
    case Option::kWholeWord: return wholeWord_;
    case Option::kMatchCase: return matchCase_;
    case Option::kSearchUp: return searchUp_;
  }
  return false;
}

void qveFindDialog::SetOption(Option option, bool set) {
  switch (option) {
    case Option::kWholeWord: wholeWord_ = set; break;
    case Option::kMatchCase: matchCase_ = set; break;
    case Option::kSearchUp: searchUp_ = set; break;
  }
  state_ = 0;
}

bool qveFindDialog::FindNext(std::u16string_view fieldText) {
  if (fieldText != searchText_) state_ = 0;
  searchText_ = fieldText;
  if (searchText_.empty() || !editor_) return false;

  std::int32_t selStart = 0, selEnd = 0;
  editor_->GetSelection(&selStart, &selEnd);
  // Starting past the selection keeps the match just selected from being found again.
  const std::int32_t from = searchUp_ ? selStart : selEnd;
  // In a text of length 100 with the selection ending at 40, a forward search covers 40 to 100,
  // then 0 to 40; after that wrap each call goes from the last match up to 40.
  const std::int32_t to = state_ == -1 ? startingPoint_ : (searchUp_ ? 0 : editor_->Length());

  bool newToList = false;
  if (state_ == 0) {
    state_ = 1;
    startingPoint_ = from;
    newToList = true;
    for (const auto& old : history_)
      if (EqualsNoCase(old, searchText_)) newToList = false;
    if (newToList) history_.push_back(searchText_);
  }
  if (SearchAndSelect(from, to)) return newToList;
  // A failure after the wrap means the whole round is done; a failure before it wraps within this
  // same call.
  if (state_ == -1) {
    NoticeStartReached();
  } else {
    // The end of the text is reached: on from its other end up to the starting point.
    state_ = -1;
    if (!SearchAndSelect(searchUp_ ? editor_->Length() : 0, startingPoint_)) NoticeStartReached();
  }
  return newToList;
}

bool qveFindDialog::SearchAndSelect(std::int32_t from, std::int32_t to) {
  std::int32_t start = 0, end = 0;
  if (!editor_->Search(searchText_, from, to, searchUp_, SearchOptions{wholeWord_, matchCase_}, &start, &end))
    return false;
  editor_->Select(start, end);
  if (selected) selected();
  return true;
}

void qveFindDialog::NoticeStartReached() {
  // The next call then begins a new search from wherever the selection stands.
  state_ = 0;
  editor_->Notice(NoticeOwner::kFindDialog, NoticeIcon::kInformation, u"Quorvel",
                  u"Find reached the starting point of the search");
}

}  // namespace qvemacropad
