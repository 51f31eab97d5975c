#pragma once
// The open, save and folder choosers: GtkFileChooserDialog, local files
// only, one filter per mask pair; the object's checks run on the name the
// user accepts, and a refused name keeps the chooser open.
#include <string>

#include "controls/popups/qvlPopupViews.h"

namespace qvlviews {

bool RunFileChooser(const qvlpopups::FileDialogRequest& request, qvlpopups::FileDialogEvents& events,
                    std::u16string* path);

}  // namespace qvlviews
