/*
 * Splits a page's message at its bars and turns the two codes after the text into the buttons and
 * icon of a message box, then maps the pressed button to the page's answer. Missing pieces read as
 * code 0, and whatever follows a third bar is ignored.
 */
#include "shell/core/cntScriptDialog.h"

namespace {

// A decimal integer as the C library reads one: blanks, a sign, digits; 0
// when there are none.
int LeadingInteger(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // Capping after each digit keeps long input from overflowing the long long, and lets the
    // result fit an int with either sign.
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  }
  return static_cast<int>(negative ? -value : value);
}

std::u16string_view NextPiece(std::u16string_view& rest) {
  const std::size_t bar = rest.find(u'|');
  const std::u16string_view piece = rest.substr(0, bar);
  // After the last piece the rest is empty, so further calls give empty pieces: "m|2" yields "m",
  // "2" and then nothing, which counts as icon 0.
  rest = bar == std::u16string_view::npos ? std::u16string_view() : rest.substr(bar + 1);
  return piece;
}

}  // namespace

cntScriptDialogBox ScriptDialogBoxOf(std::u16string_view message, bool confirm) {
  using Box = cntScriptDialogBox;
  std::u16string_view rest = message;
  Box box;
  box.text = NextPiece(rest);
  const int buttons = LeadingInteger(NextPiece(rest));
  const int icon = LeadingInteger(NextPiece(rest));
  if (buttons == 0 && icon == 0) {
    box.buttons = confirm ? Box::Buttons::kOkCancel : Box::Buttons::kOk;
    box.icon = confirm ? Box::Icon::kQuestion : Box::Icon::kWarning;
    return box;
  }
  // Reached when at least one code is set, so confirm no longer matters: "m|0|4" gives OK alone
  // even for a confirm.
  box.buttons = buttons == 2 ? Box::Buttons::kYesNo : buttons == 3 ? Box::Buttons::kYesNoCancel : Box::Buttons::kOk;
  switch (icon) {
    case 1: box.icon = Box::Icon::kWarning; break;
    case 2: box.icon = Box::Icon::kInformation; break;
    case 3: box.icon = Box::Icon::kQuestion; break;
    case 4: box.icon = Box::Icon::kError; break;
    default: box.icon = Box::Icon::kNone; break;
  }
  return box;
}

// 1 and 6 are the Win32 button ids IDOK and IDYES.
int ScriptDialogResultOf(int dialogButton) { return dialogButton == 1 || dialogButton == 6 ? 1 : 2; }
