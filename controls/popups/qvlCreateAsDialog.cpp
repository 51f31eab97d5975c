/*
 * Runs the prompt for a name and a format and answers both as one text with a marker between them.
 * Run prepares the texts and the sorted list, then stays inside RunPrompt until the prompt ends.
 * Meanwhile open_ points to the prompt, and both the user's commands and the scripted entry act
 * through it; outside that time it is null and they do nothing. The command handler leaves the
 * answer in result_, which Run returns.
 */
#include "controls/popups/qvlCreateAsDialog.h"

#include <algorithm>

#include "compat/text/unicode.h"

namespace {

// Indexes into the array from SplitAddAsTexts, so the order must stay that of the fields in the
// incoming text.
enum Field { kTitle, kListLabel, kNameLabel, kOk, kCancel, kPreset, kEmptyMessage };

// Folds ASCII letters only; other characters compare by their code units.
bool LessIgnoringCase(const std::u16string& a, const std::u16string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char16_t x, char16_t y) {
    return qvtext::AsciiToLower(x) < qvtext::AsciiToLower(y);
  });
}

bool BeginsIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && qvtext::EqualsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

std::array<std::u16string, 7> SplitAddAsTexts(std::u16string_view texts) {
  std::array<std::u16string, 7> fields;
  std::u16string_view rest = texts;
  // Each field but the last ends at its marker; where one is missing, that
  // field and the rest stay empty (a preset format without its marker does
  // not lock the list).
  for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
    const std::size_t marker = rest.find(kTextMarker);
    if (marker == std::u16string_view::npos) return fields;
    fields[i] = rest.substr(0, marker);
    rest = rest.substr(marker + kTextMarker.size());
  }
  fields.back() = rest;
  return fields;
}

std::vector<std::u16string> SortedFormats(std::u16string_view formats) {
  std::vector<std::u16string> out;
  std::size_t start = 0;
  // The test allows start to equal the length, as it does after a final line break; that round
  // finds an empty piece, adds nothing and ends the loop. In "a\n\nb" the pieces are "a", an empty
  // one that is skipped, and "b".
  while (start <= formats.size()) {
    std::size_t end = formats.find(u'\n', start);
    if (end == std::u16string_view::npos) end = formats.size();
    if (end > start) out.emplace_back(formats.substr(start, end - start));
    start = end + 1;
  }
  std::stable_sort(out.begin(), out.end(), LessIgnoringCase);
  return out;
}

int FindFormat(const std::vector<std::u16string>& formats, std::u16string_view prefix) {
  const std::size_t count = formats.size();
  for (std::size_t step = 1; step <= count; ++step) {
    // With three entries the order is 1, 2, 0. An empty list never enters the loop, so there is no
    // division by zero.
    const std::size_t i = step % count;
    if (BeginsIgnoringCase(formats[i], prefix)) return static_cast<int>(i);
  }
  return -1;
}

std::u16string qvlCreateAsDialog::Run(qvlpopups::PopupViews& views, std::u16string_view texts,
                                      std::u16string_view formats) {
  texts_ = SplitAddAsTexts(texts);
  formats_ = SortedFormats(formats);
  // Cleared so that a prompt ending without a command does not return the name from an earlier
  // run.
  result_.clear();
  views_ = &views;
  qvlpopups::PromptRequest request;
  request.title = texts_[kTitle];
  request.formatLabel = texts_[kListLabel];
  request.nameLabel = texts_[kNameLabel];
  request.okCaption = texts_[kOk];
  request.cancelCaption = texts_[kCancel];
  request.withFormats = true;
  // The prompt gets the list in the same order as formats_, so the index it reports can be used on
  // formats_ directly.
  request.formats = formats_;
  // A preset format is chosen for the user, who cannot change it.
  if (!texts_[kPreset].empty()) {
    request.selectedFormat = FindFormat(formats_, texts_[kPreset]);
    request.formatsEnabled = false;
  } else {
    request.selectedFormat = formats_.empty() ? -1 : 0;
  }
  views.RunPrompt(request, *this, &open_);
  // From here on a late hook call finds no prompt and returns at once.
  open_ = nullptr;
  return result_;
}

void qvlCreateAsDialog::EnterNameAndFormat(std::u16string_view name, std::u16string_view format) {
  if (!open_) return;
  open_->SetName(name);
  open_->SelectFormat(FindFormat(formats_, format));
  // Takes the path of the OK button, so an empty name is caught by the same check.
  open_->Command(qvlpopups::DialogCommand::kOk);
}

void qvlCreateAsDialog::OnPromptCommand(qvlpopups::DialogCommand command) {
  if (!open_) return;
  if (command == qvlpopups::DialogCommand::kCancel) {
    result_.clear();
    open_->Close();
    return;
  }
  const std::u16string name = open_->Name();
  if (name.empty()) {
    views_->RunMessageBox(
        {u"Quorvel", texts_[kEmptyMessage], qvlpopups::BoxButtons::kOk, qvlpopups::BoxIcon::kError, 0});
    // Returns without closing, so the user can correct the name in the same prompt.
    return;
  }
  const int selected = open_->SelectedFormat();
  // The sign is tested before the cast, which would turn -1 into a huge number. Without a valid
  // choice the marker is still written, giving "Job 1<!!!>" where a choice of c gives "Job
  // 1<!!!>c".
  const bool valid = selected >= 0 && static_cast<std::size_t>(selected) < formats_.size();
  result_ = name + std::u16string(kTextMarker) + (valid ? formats_[selected] : std::u16string());
  open_->Close();
}
