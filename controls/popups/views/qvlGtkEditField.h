#pragma once
// The edit box's field: a GtkEntry that asks the object before a typed
// character goes in and tells it of every change the user makes.
#include <memory>

#include "controls/popups/qvlPopupViews.h"

namespace qvlviews {

std::unique_ptr<qvlpopups::EditField> CreateGtkEditField(qvlpopups::EditFieldEvents& events);

}  // namespace qvlviews
