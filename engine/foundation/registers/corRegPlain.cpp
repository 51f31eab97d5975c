/*
 * Lets one object act as a plain register or as a label register. The isLabel_ flag, set once by
 * BecomeLabelRegister, sends the overridden calls to corRegEnum or to corRegBase.
 */
#include "engine/foundation/registers/corRegPlain.h"

void corRegister::BecomeLabelRegister() {
  // Format, prefix and postfix are copied before the restart, so that SetFormat can bind the
  // register to them again afterwards.
  const int formatIndex = GetFormatIndex();
  const utlBstring prefix = GetPrefix();
  const utlBstring postfix = GetPostfix();
  RestartAsLabelRegister();
  isLabel_ = true;
  SetFormat(formatIndex, prefix, postfix, 0, 0);
}

void corRegister::SetString(const utlBstring& text) {
  // The class-qualified calls bypass virtual dispatch; an unqualified SetString would call this
  // method again without end.
  isLabel_ ? corRegEnum::SetString(text) : corRegBase::SetString(text);
}

void corRegister::SetStringView(std::u16string_view text) {
  isLabel_ ? corRegEnum::SetStringView(text) : corRegBase::SetStringView(text);
}

void corRegister::SetReal(double value, int decimals, int which) {
  isLabel_ ? corRegEnum::SetReal(value, decimals, which) : corRegBase::SetReal(value, decimals, which);
}

void corRegister::SetLong(std::int32_t value) { isLabel_ ? corRegEnum::SetLong(value) : corRegBase::SetLong(value); }

std::int32_t corRegister::GetLong() { return isLabel_ ? corRegEnum::GetLong() : corRegBase::GetLong(); }

double corRegister::GetReal(int which) { return isLabel_ ? corRegEnum::GetReal(which) : corRegBase::GetReal(which); }

utlBstring corRegister::GetStringForOutput() {
  return isLabel_ ? corRegEnum::GetStringForOutput() : corRegBase::GetStringForOutput();
}

utlBstring corRegister::GetText() { return isLabel_ ? corRegEnum::GetText() : corRegBase::GetText(); }
