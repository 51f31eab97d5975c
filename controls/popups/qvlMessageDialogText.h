#pragma once
// The message box a page asks for with one text: "message|buttons|icon".
// Empty fields are skipped; a missing or non-numeric code counts as 0.
// Buttons 1 OK, 2 and 4 Yes/No, 3 Yes/No/Cancel, others OK; icons 1
// warning, 2 information, 3 question, 4 error, others none; codes adding up
// to 0 give an OK box without icon. Button code 4 is the exit question.
#include <string_view>

#include "controls/popups/qvlPopupViews.h"

struct qvlMessageDialogText {
  qvlpopups::MessageBoxRequest box;  // caption "Quorvel"
  bool exitQuestion = false;         // button code 4: the caption is "Quorvel Exit", translated
};

qvlMessageDialogText ParseMessageDialogText(std::u16string_view text);
