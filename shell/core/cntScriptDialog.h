#pragma once
// How a page's alert and confirm become a message box: the text may carry
// "|", a button code and "|", an icon code. With both codes 0 (or absent)
// the box is the one the browser asked for: an alert OK with the warning
// icon, a confirm OK and Cancel with the question icon. Otherwise the
// buttons are 2 Yes/No, 3 Yes/No/Cancel, anything else OK; the icon 1
// warning, 2 information, 3 question, 4 error, anything else none.
#include <string>

struct cntScriptDialogBox {
  enum class Buttons { kOk, kOkCancel, kYesNo, kYesNoCancel };
  enum class Icon { kNone, kWarning, kInformation, kQuestion, kError };
  std::u16string text;
  Buttons buttons = Buttons::kOk;
  Icon icon = Icon::kNone;
};

cntScriptDialogBox ScriptDialogBoxOf(std::u16string_view message, bool confirm);
// What the page learns: OK and Yes 1, Cancel and No (and the close box) 2.
int ScriptDialogResultOf(int dialogButton);
