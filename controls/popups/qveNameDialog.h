#pragma once
// The name prompt of qvlCommonDialogs: every text from the page; OK with an
// empty name shows the page's message and keeps the prompt open. Its texts
// are kept between calls.
#include <string>

#include "controls/popups/qvlPopupViews.h"

class qveNameDialog final : private qvlpopups::PromptEvents {
 public:
  struct Texts {
    std::u16string title, label, okCaption, cancelCaption, name, emptyMessage;
  };

  // Shows the prompt modally; the entered name after OK, empty after Cancel.
  std::u16string Run(qvlpopups::PopupViews& views, Texts texts);
  bool IsOpen() const { return open_ != nullptr; }
  // The test hook: the name into the open prompt, then OK; nothing when
  // none is open.
  void EnterName(std::u16string_view name);

 private:
  void OnPromptCommand(qvlpopups::DialogCommand command) override;

  Texts texts_;
  std::u16string result_;
  qvlpopups::PopupViews* views_ = nullptr;
  qvlpopups::PromptWindow* open_ = nullptr;
};
