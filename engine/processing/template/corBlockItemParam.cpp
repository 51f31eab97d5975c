#include "engine/processing/template/corBlockItemParam.h"

#include "engine/processing/template/XmlEscape.h"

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

// Inline in its two callers: every written word passes through it.
[[gnu::always_inline]] inline void corBlockItemParam::AppendWord(utlBstring& out) {
  corRegBase& reg = *Register;
  if (reg.GetOutputEnabled() == 0) return;
  const int state = GetState();
  // Most words have no postfix, and a word left out no prefix either; most
  // prefixes are one letter.
  const utlBstring& prefix = reg.GetPrefix();
  if (state != kNotWritten && !prefix.empty()) {
    if (prefix.size() == 1) out.push_back(prefix[0]);
    else
      out += prefix;
  }
  if (state == kWritten) {
    const std::size_t body = out.size();
    Format->AppendRegister(reg, Flags.ValueSet(), out);
    // A format whose zero string is empty writes 0 as nothing; after a
    // prefix that leaves a bare address ("S M3", "N O1000") that a control
    // reads as a fault. A number's word always holds its number.
    if (out.size() == body && !prefix.empty()) [[unlikely]]
      AppendZeroOfNumber(reg, out);
    if (!reg.GetPostfix().empty()) out += reg.GetPostfix();
  }
}

void corBlockItemParam::AppendZeroOfNumber(const corRegBase& reg, utlBstring& out) {
  const qvcom::VARTYPE type = reg.GetValueType();
  if (reg.GetNoOutput() == 0 && (type == qvcom::VT_R8 || type == qvcom::VT_I4)) out.push_back(u'0');
}

int& corBlockItemParam::SetState(const int& state) { return Settle(state); }

int& corBlockItemParam::GetState() {
  State = Register->WrittenMark;
  return State;
}

int corBlockItemParam::EvaluateLinks(int& firstPass) {
  // Without links the verdict is 1 on every pass.
  if (HasLinks()) {
    if (firstPass != 0) return Settle(kWaiting);
    const int verdict = Links.LinksResult(LineCounter());
    if (verdict != 1) return Settle(verdict);
  }
  return SettleUnlinked();
}

utlBstring& corBlockItemParam::GetOutput() {
  Text.clear();
  AppendWord(Text);
  if (IsDebugMode()) XmlEscape(Text);
  ApplyOutputNext(Register.get(), Flags);
  return Text;
}

void corBlockItemParam::AppendOutput(utlBstring& line) {
  if (IsDebugMode()) {
    line += GetOutput();
    return;
  }
  AppendWord(line);
  ApplyOutputNext(Register.get(), Flags);
}
