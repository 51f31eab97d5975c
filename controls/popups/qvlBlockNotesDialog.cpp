/*
 * Edits one note at a time and reports to the owner through its events. The note lives in the open
 * window while it is being edited and reaches text_ only on OK or an automatic save, so text_ is
 * set before OnBlockNotesOK fires and a handler can read the new note. Cancel leaves text_ as it
 * was.
 */
#include "controls/popups/qvlBlockNotesDialog.h"

#include "compat/text/numbers.h"
#include "controls/popups/IqvlPopups.h"
#include "controls/popups/qvlDialog.h"

qvlBlockNotesDialog::qvlBlockNotesDialog(qvlDialog& owner) : qvlTextEditDialog(owner) {
  title_ = u"Block Notes";
  target_ = u"Block";
}

void qvlBlockNotesDialog::SaveIfAutosave() {
  if (!open_ || !autosave_) return;
  text_ = open_->Text();
  owner_.FireEvent(IqvlDialogEvents::kOnBlockNotesOK);
}

void qvlBlockNotesDialog::Take(std::int32_t frame, std::u16string text, std::int32_t autosave) {
  // Must run before frame_ changes, so that the old note is reported while Frame() still gives the
  // old number.
  SaveIfAutosave();
  if (frame != frame_ || !open_) {
    frame_ = frame;
    text_ = std::move(text);
    // The open window shows the new frame: OK would otherwise store the old
    // frame's text as the new frame's note.
    if (open_) {
      open_->SetTitle(WindowTitle());
      open_->SetText(text_);
    }
  }
  if (!open_) autosave_ = autosave;
}

void qvlBlockNotesDialog::Close() {
  SaveIfAutosave();
  CloseWindow();
}

qvlpopups::EditorRequest qvlBlockNotesDialog::Initialise() {
  title_ = Translate(title_);
  target_ = Translate(target_);
  autosaveCaption_ = Translate(autosaveCaption_);
  qvlpopups::EditorRequest request = qvlTextEditDialog::Initialise();
  request.showAutosave = true;
  request.autosave = autosave_ != 0;
  request.autosaveCaption = autosaveCaption_;
  return request;
}

std::u16string qvlBlockNotesDialog::WindowTitle() const {
  // Frames count from 0 but are shown from 1: frame 0 gives "1". Widening first keeps the largest
  // 32-bit frame from overflowing when 1 is added.
  return qvlTextEditDialog::WindowTitle() + u" " + qvtext::FormatIntU16(static_cast<std::int64_t>(frame_) + 1);
}

void qvlBlockNotesDialog::OnEditorCommand(qvlpopups::DialogCommand command) {
  if (!open_) return;
  if (command == qvlpopups::DialogCommand::kOk) {
    text_ = open_->Text();
    owner_.FireEvent(IqvlDialogEvents::kOnBlockNotesOK);
  } else {
    owner_.FireEvent(IqvlDialogEvents::kOnBlockNotesCancel);
  }
  CloseWindow();
}
