#pragma once
// The modal text editor of qvlDialog, in which a page shows a text (read-
// only, with a Close button) or has it edited. Its texts, title, target and
// read-only flag are kept between openings; the editor window exists only
// while ShowTextEditDialog runs.
#include <string>

#include "controls/popups/qvlPopupViews.h"

class qvlDialog;

class qvlTextEditDialog : protected qvlpopups::EditorEvents {
 public:
  explicit qvlTextEditDialog(qvlDialog& owner) : owner_(owner) {}
  qvlTextEditDialog(const qvlTextEditDialog&) = delete;
  qvlTextEditDialog& operator=(const qvlTextEditDialog&) = delete;

  void Prepare(std::u16string text, std::int32_t readOnly, std::u16string title, std::u16string target);
  // Shows the editor modally; true when it was confirmed with OK, its text
  // then kept.
  bool Run(qvlpopups::PopupViews& views);
  bool IsOpen() const { return open_ != nullptr; }
  const std::u16string& Text() const { return text_; }

  // The test hooks' part: the text into the open editor, then its button
  // pressed ("OK", "CANCEL"; any other presses Cancel and answers false).
  bool TypeAndPress(std::u16string_view text, std::u16string_view button);

 protected:
  // The translation through the owner's locale link (the text itself without one).
  std::u16string Translate(const std::u16string& text);
  // Dialog initialisation: the request, with the kept captions translated.
  virtual qvlpopups::EditorRequest Initialise();
  virtual std::u16string WindowTitle() const;

  void OnEditorCommand(qvlpopups::DialogCommand command) override;
  void OnAutosaveClicked(bool) override {}
  void CloseWindow() {
    if (open_) open_->Close();
  }

  qvlDialog& owner_;
  std::u16string text_;
  std::u16string title_;
  std::u16string target_;
  std::u16string closeCaption_ = u"&Close";
  std::u16string cancelCaption_ = u"Cancel";
  std::int32_t readOnly_ = 0;
  qvlpopups::EditorWindow* open_ = nullptr;
  bool confirmed_ = false;
};
