#pragma once
// Where the popup objects get their views: the GTK module beside this
// library, loaded when first needed, so that registering the library and
// creating its objects load no toolkit (the batch program registers it at
// every start, without a display).
#include "controls/popups/qvlPopupViews.h"

namespace qvlpopups {

// The views; null when they cannot be had (no display, module missing),
// which stays so for the process.
PopupViews* Views();

// Tests without a display put a stand-in in place of the module (null
// goes back to the module).
void SetViewsForTesting(PopupViews* views);

}  // namespace qvlpopups
