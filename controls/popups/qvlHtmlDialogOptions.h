#pragma once
// The options text of the modal HTML dialog: "name:value" pairs (or
// "name=value") separated by ";". The size in pixels ("px" optional), the
// position on the screen, centring and resizing act; the rest is ignored.
#include <string_view>

#include "controls/popups/qvlPopupViews.h"

namespace qvlpopups {

// The request's size, position, centre and resizable fields from the text,
// the others as they were.
void ApplyHtmlDialogOptions(std::u16string_view options, HtmlDialogRequest* request);

}  // namespace qvlpopups
