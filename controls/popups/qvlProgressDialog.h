#pragma once
// The modeless progress dialog of qvlDialog: a caption, a text, a bar from
// 0 to 100 and a Cancel button that fires OnCancel and leaves the dialog
// open. Enter, or the end of its owner, ends it silently.
#include <memory>
#include <string>

#include "controls/popups/qvlPopupViews.h"

class qvlDialog;

class qvlProgressDialog final : private qvlpopups::ProgressEvents {
 public:
  explicit qvlProgressDialog(qvlDialog& owner) : owner_(owner) {}
  qvlProgressDialog(const qvlProgressDialog&) = delete;
  qvlProgressDialog& operator=(const qvlProgressDialog&) = delete;

  // Shows the dialog at (x, y) without activating it; nothing while it is
  // shown. False when no window can be shown.
  bool Show(qvlpopups::PopupViews& views, const qvlpopups::ProgressRequest& request);
  void Hide() { window_.reset(); }
  bool IsShown() const { return window_ != nullptr; }

  // 0 when not shown.
  int Position() const { return window_ ? position_ : 0; }
  // Sets the bar (clamped to 0..100) and lets the views handle what is
  // waiting, so the user's Cancel can fire OnCancel inside the call.
  void SetPosition(qvlpopups::PopupViews& views, int position);
  std::u16string Text() const;
  void SetText(std::u16string_view text);

 private:
  void OnProgressCancel() override;
  void OnProgressGone() override { window_.reset(); }

  qvlDialog& owner_;
  std::unique_ptr<qvlpopups::ProgressWindow> window_;
  int position_ = 0;
};
