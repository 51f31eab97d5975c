#pragma once
// The combo box's list: a GtkComboBox over a list store, with an entry
// when editable, inside a box of the view's own that the host keeps while
// a change of style rebuilds the combo box in it.
#include <memory>

#include "controls/popups/qvlPopupViews.h"

namespace qvlviews {

std::unique_ptr<qvlpopups::ComboField> CreateGtkComboField(bool editable, qvlpopups::ComboFieldEvents& events);

}  // namespace qvlviews
