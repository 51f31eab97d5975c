#pragma once
// The progress dialog's window: a caption, a centred text, a bar and a
// Cancel button, shown at its point without taking the focus.
#include <memory>

#include "controls/popups/qvlPopupViews.h"

namespace qvlviews {

std::unique_ptr<qvlpopups::ProgressWindow> ShowProgressWindow(const qvlpopups::ProgressRequest& request,
                                                              qvlpopups::ProgressEvents& events);

}  // namespace qvlviews
