/*
 * Drives one progress window at a time: Show opens it with this object as its event receiver,
 * SetPosition moves the bar and pumps events, and Cancel is passed to the owner as an event.
 */
#include "controls/popups/qvlProgressDialog.h"

#include <algorithm>

#include "controls/popups/IqvlPopups.h"
#include "controls/popups/qvlDialog.h"

bool qvlProgressDialog::Show(qvlpopups::PopupViews& views, const qvlpopups::ProgressRequest& request) {
  if (window_) return true;
  position_ = 0;
  window_ = views.ShowProgress(request, *this);
  return window_ != nullptr;
}

// The position is stored before the pump, since events handled there may reset `window_`. 130
// becomes 100.
void qvlProgressDialog::SetPosition(qvlpopups::PopupViews& views, int position) {
  if (!window_) return;
  position_ = std::clamp(position, 0, 100);
  window_->SetPosition(position_);
  // May end the dialog (Enter) or run the page's OnCancel, which may hide it.
  views.PumpEvents();
}

std::u16string qvlProgressDialog::Text() const { return window_ ? window_->Text() : std::u16string(); }

void qvlProgressDialog::SetText(std::u16string_view text) {
  if (window_) window_->SetText(text);
}

void qvlProgressDialog::OnProgressCancel() { owner_.FireEvent(IqvlDialogEvents::kOnCancel); }
