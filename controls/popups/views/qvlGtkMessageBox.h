#pragma once
// The popup library's message boxes, made by the shared message-box
// builder and run in a loop of their own: Esc and the close box answer
// Cancel where there is one and OK in an OK box; a Yes/No box must be
// answered.
#include "controls/popups/qvlPopupViews.h"

namespace qvlviews {

int RunPopupMessageBox(const qvlpopups::MessageBoxRequest& request);

}  // namespace qvlviews
