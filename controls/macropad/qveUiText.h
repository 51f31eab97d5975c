#pragma once
// Menu, dialog and caption texts in the user's language: the English text
// is the key; without a linked locale manager, or when it gives nothing,
// the text stays as it is.
#include <string>

#include "engine/foundation/util/utlInfoOutput.h"

namespace qvemacropad {

std::u16string TranslateUiText(const utlInfoOutput& output, const char16_t* text);

// A menu text: translated, and the stored "\t" (backslash and t) made the
// tab before the shortcut text also where no translation did it.
std::u16string TranslateMenuText(const utlInfoOutput& output, const char16_t* text);

}  // namespace qvemacropad
