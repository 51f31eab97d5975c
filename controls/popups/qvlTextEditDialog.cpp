/*
 * Runs a modal editor over text set beforehand: Prepare stores it, Run builds the request and
 * blocks, and the editor's commands arrive in OnEditorCommand meanwhile. `open_` is non-null only
 * while the window exists, and `confirmed_` carries the outcome back to Run.
 */
#include "controls/popups/qvlTextEditDialog.h"

#include "controls/popups/qvlDialog.h"

void qvlTextEditDialog::Prepare(std::u16string text, std::int32_t readOnly, std::u16string title,
                                std::u16string target) {
  text_ = std::move(text);
  readOnly_ = readOnly;
  title_ = std::move(title);
  target_ = std::move(target);
}

bool qvlTextEditDialog::Run(qvlpopups::PopupViews& views) {
  confirmed_ = false;
  // The views get the address of `open_`, through which commands arriving during the call reach
  // the window.
  views.RunEditor(Initialise(), *this, &open_);
  open_ = nullptr;
  return confirmed_;
}

std::u16string qvlTextEditDialog::Translate(const std::u16string& text) { return owner_.FormatLocalized(text.c_str()); }

qvlpopups::EditorRequest qvlTextEditDialog::Initialise() {
  qvlpopups::EditorRequest request;
  request.okCaption = Translate(u"OK");
  closeCaption_ = Translate(closeCaption_);
  cancelCaption_ = Translate(cancelCaption_);
  request.title = WindowTitle();
  request.text = text_;
  request.readOnly = readOnly_ != 0;
  request.cancelCaption = request.readOnly ? closeCaption_ : cancelCaption_;
  return request;
}

// Title "Edit" with target "Sheet1" gives "Edit - Sheet1".
std::u16string qvlTextEditDialog::WindowTitle() const { return target_.empty() ? title_ : title_ + u" - " + target_; }

void qvlTextEditDialog::OnEditorCommand(qvlpopups::DialogCommand command) {
  if (!open_) return;
  if (command == qvlpopups::DialogCommand::kOk) {
    // Read before CloseWindow, while the editor still holds the text. Cancel leaves `text_`
    // unchanged.
    text_ = open_->Text();
    confirmed_ = true;
  }
  CloseWindow();
}

bool qvlTextEditDialog::TypeAndPress(std::u16string_view text, std::u16string_view button) {
  const bool known = button == u"OK" || button == u"CANCEL";
  if (!open_) return known;
  open_->SetText(text);
  open_->Command(button == u"OK" ? qvlpopups::DialogCommand::kOk : qvlpopups::DialogCommand::kCancel);
  return known;
}
