#pragma once
// The block notes of qvlDialog: the text editor keeping one note for a
// frame number, confirmed with OnBlockNotesOK (also when saved
// automatically) or cancelled with OnBlockNotesCancel.
#include "controls/popups/qvlTextEditDialog.h"

class qvlBlockNotesDialog final : public qvlTextEditDialog {
 public:
  explicit qvlBlockNotesDialog(qvlDialog& owner);

  // ShowBlockNotesDialog up to the showing: the open note saved when
  // autosave is on; another frame (or no window) takes the new frame and
  // text, and an open window shows them at once; the autosave flag taken
  // when no window is open.
  void Take(std::int32_t frame, std::u16string text, std::int32_t autosave);
  // CloseBlockNotesDialog: saved when autosave is on, then closed.
  void Close();

  std::int32_t Frame() const { return frame_; }
  std::int32_t Autosave() const { return autosave_; }

 private:
  void SaveIfAutosave();
  qvlpopups::EditorRequest Initialise() override;
  std::u16string WindowTitle() const override;
  void OnEditorCommand(qvlpopups::DialogCommand command) override;
  void OnAutosaveClicked(bool checked) override { autosave_ = checked ? 1 : 0; }

  std::int32_t frame_ = 0;
  std::int32_t autosave_ = 1;
  std::u16string autosaveCaption_ = u"Autosave";
};
