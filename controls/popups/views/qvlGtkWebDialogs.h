#pragma once
// The dialogs that show pages of the browser host: the non-modal web
// dialog and the modal HTML dialog. Both have none without the host.
#include <memory>

#include "controls/popups/qvlPopupViews.h"

namespace qvlviews {

std::unique_ptr<qvlpopups::WebDialogWindow> CreateGtkWebDialog();
bool RunGtkHtmlDialog(const qvlpopups::HtmlDialogRequest& request, const qvcom::Variant& arguments,
                      qvcom::Variant* result);

}  // namespace qvlviews
