/*
 * Decides whether a register's word goes into the line and builds its text. IsTrigger puts the
 * item's new value into the register and tells whether the word may start its line, EvaluateLinks
 * settles the state from the links and the output flag, and GetOutput turns that state into
 * prefix, value and postfix. The state is shared through the register's WrittenMark, and IsTrigger
 * resets it, so it has to run before EvaluateLinks.
 */
#include "engine/processing/blocks/corBlockItemParam.h"

#include "engine/processing/blocks/XmlEscape.h"

corBlockItemParam::corBlockItemParam(utlSafePointer<corInfoOutput> output, utlSafePointer<corSharedData> shared,
                                     const corBlockItemLinksCollection& links, const corBlockItemFlags& flags,
                                     utlSafePointer<corRegBase> reg, utlSafePointer<corWordFormat> format,
                                     const corBlockItemNewVal& newValue)
    : corBlockItemSimpleBase(output, shared, links, flags), Register(reg), Format(format), NewValue(newValue) {}

void corBlockItemParam::Reset() {
  corBlockItemSimpleBase::Reset();
  Register = nullptr;
  Format = nullptr;
  NewValue.Reset();
}

int& corBlockItemParam::SetState(const int& state) {
  State = state;
  Register->WrittenMark = state;
  return State;
}

// The register's mark wins over the item's own copy, so a state set through another item on the
// same register is seen here.
int& corBlockItemParam::GetState() {
  State = Register->WrittenMark;
  return State;
}

// A word with links or with dependency 2 never triggers. With output 1 and dependency 0 an
// unchanged value still does, while dependency 1 asks for a change.
int corBlockItemParam::IsTrigger() {
  corRegBase& reg = *Register;
  SetState(kNotEvaluated);
  NewValue.ApplyTo(reg);
  reg.OnOutput();
  const int output = OutputToTape();
  const int dependency = Dependency();
  int trigger = 0;
  if (!HasLinks() && output != 0 && dependency != 2) {
    // Only a word that will be written, and may stand for its line, triggers it.
    const bool unchanged = reg.IsUpdated(1) != 0;
    trigger = !((output == 2 || output == 3) && unchanged) && !(dependency == 1 && unchanged);
  }
  reg.CheckSerial = LineCounter();
  return trigger;
}

int corBlockItemParam::EvaluateLinks(int& firstPass) {
  // Linked items wait out the first pass, so that the words they ask about can settle first.
  if (firstPass && HasLinks()) return SetState(kWaiting);
  const int verdict = Links.LinksResult(LineCounter());
  if (verdict != 1) return SetState(verdict);
  switch (OutputToTape()) {
    case 0:
      return SetState(kNotWritten);
    case 1:
      return SetState(kWritten);
    case 2:
      return SetState(Register->IsUpdated(1) ? kNotWritten : kWritten);
    case 3:
      return SetState(Register->IsUpdated(1) ? kPrefixOnly : kWritten);
    default:
      return kNotEvaluated;  // settled, the state left as it is
  }
}

utlBstring& corBlockItemParam::GetOutput() {
  corRegBase& reg = *Register;
  Text.clear();
  if (reg.GetOutputEnabled()) {
    const int state = GetState();
    if (state != kNotWritten) Text += reg.GetPrefix();
    if (state == kWritten) {
      Format->FormatRegister(Register, Flags.ValueSet(), word_);
      Text += word_;
      Text += reg.GetPostfix();
    }
  }
  if (IsDebugMode()) XmlEscape(Text);
  ApplyOutputNext(&reg, Flags);
  return Text;
}

// Value 2 marks the register as unchanged, 1 as changed, and others leave it alone.
void corBlockItemParam::ApplyOutputNext(corRegBase* reg, const corBlockItemFlags& flags) {
  if (!reg) return;
  if (flags.outputNext == 2)
    reg->SetUpdated(1, flags.ValueSet());
  else if (flags.outputNext == 1)
    reg->SetUpdated(0, flags.ValueSet());
}
