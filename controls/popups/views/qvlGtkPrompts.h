#pragma once
// The name prompt and the add-as prompt: a label and an entry, for add-as
// a format list above them; Enter is OK, Esc and the close box Cancel.
#include "controls/popups/qvlPopupViews.h"

namespace qvlviews {

void RunPromptDialog(const qvlpopups::PromptRequest& request, qvlpopups::PromptEvents& events,
                     qvlpopups::PromptWindow** open);

}  // namespace qvlviews
