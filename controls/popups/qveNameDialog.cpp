/*
 * Runs a modal name prompt: Run lends open_ to the views, OnPromptCommand handles the buttons
 * while RunPrompt is still running, and result_ carries the name back to Run.
 */
#include "controls/popups/qveNameDialog.h"

std::u16string qveNameDialog::Run(qvlpopups::PopupViews& views, Texts texts) {
  texts_ = std::move(texts);
  result_.clear();
  views_ = &views;
  qvlpopups::PromptRequest request;
  request.title = texts_.title;
  request.nameLabel = texts_.label;
  request.okCaption = texts_.okCaption;
  request.cancelCaption = texts_.cancelCaption;
  request.name = texts_.name;
  views.RunPrompt(request, *this, &open_);
  // The prompt is over once RunPrompt returns; without this, IsOpen would stay true and EnterName
  // would use a stale pointer.
  open_ = nullptr;
  return result_;
}

void qveNameDialog::EnterName(std::u16string_view name) {
  if (!open_) return;
  open_->SetName(name);
  open_->Command(qvlpopups::DialogCommand::kOk);
}

void qveNameDialog::OnPromptCommand(qvlpopups::DialogCommand command) {
  if (!open_) return;
  if (command == qvlpopups::DialogCommand::kCancel) {
    // An empty result can only mean that no name was confirmed, since OK refuses an empty one.
    result_.clear();
    open_->Close();
    return;
  }
  // The name is read whole, however long.
  std::u16string name = open_->Name();
  if (name.empty()) {
    views_->RunMessageBox({u"Quorvel", texts_.emptyMessage, qvlpopups::BoxButtons::kOk, qvlpopups::BoxIcon::kError, 0});
    return;
  }
  result_ = std::move(name);
  open_->Close();
}
