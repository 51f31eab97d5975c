#pragma once
// A parameter word: the register's prefix, its value through its word
// format, and its postfix. Whether the word is written follows the item's
// flags (or the word format's), whether the value changed since its last
// output, and the item's links. The item's output state lives in its
// register, where the links of other items read it.
#include "engine/foundation/formats/corWordFormat.h"
#include "engine/foundation/registers/corRegBase.h"
#include "engine/processing/template/corBlockItemNewVal.h"
#include "engine/processing/template/corBlockItemSimpleBase.h"

class corBlockItemParam : public corBlockItemSimpleBase {
 public:
  corBlockItemParam(utlSafePointer<corInfoOutput> output, utlSafePointer<corSharedData> shared,
                    const corBlockItemLinksCollection& links, const corBlockItemFlags& flags,
                    utlSafePointer<corRegBase> reg, utlSafePointer<corWordFormat> format,
                    const corBlockItemNewVal& newValue);

  // No register, no format, no new value.
  void Reset() override;
  int GetKind() override { return kParam; }
  // The block's evaluation asks its parameters through the inline steps below,
  // which these answers are made of: a parameter answers nothing else.
  int IsTrigger() final { return AskTrigger(); }
  int EvaluateLinks(int& firstPass) final;
  utlBstring& GetOutput() override;
  // The word formatted straight into the line (the debug listing escapes the
  // item's own text first, as GetOutput does).
  void AppendOutput(utlBstring& line) final;
  int& SetState(const int& state) final;
  int& GetState() final;
  void SkipOutput() final { ApplyOutputNext(Register.get(), Flags); }

  // IsTrigger: the state reset, the new value applied, and whether the word
  // makes its line be written.
  int AskTrigger() {
    corRegBase& reg = *Register;
    Settle(kNotEvaluated);
    NewValue.ApplyTo(reg);
    reg.OnOutput();
    const int output = OutputToTape();
    const int dependency = Dependency();
    int trigger = 0;
    if (!HasLinks() && output != 0 && dependency != 2) {
      // Only a word that will be written, and may stand for its line, triggers it.
      const bool unchanged = reg.IsUpdated(1) != 0;
      trigger = static_cast<int>(!((output == 2 || output == 3) && unchanged) && !(dependency == 1 && unchanged));
    }
    reg.CheckSerial = LineCounter();
    return trigger;
  }
  // EvaluateLinks of an item without links, on any pass: never 0.
  int SettleUnlinked() {
    switch (OutputToTape()) {
      case 0: return Settle(kNotWritten);
      case 1: return Settle(kWritten);
      case 2: return Settle(Register->IsUpdated(1) != 0 ? kNotWritten : kWritten);
      case 3: return Settle(Register->IsUpdated(1) != 0 ? kPrefixOnly : kWritten);
      default: return kNotEvaluated;  // settled, the state left as it is
    }
  }
  // Whether AppendOutput leaves the line as it is without formatting the
  // value: the register's output is switched off or the word is not written.
  bool LeavesLineAlone() const { return (Register->GetOutputEnabled() == 0) || Register->WrittenMark == kNotWritten; }
  // AppendOutput of such a word: the state taken from the register, then
  // what the word leaves for the next block.
  void PassOverUnwritten() {
    if (IsDebugMode()) Text.clear();  // as GetOutput leaves it
    if (Register->GetOutputEnabled() != 0) State = Register->WrittenMark;
    ApplyOutputNext(Register.get(), Flags);
  }
  bool AssignsWhenAsked() const { return NewValue.AssignsAValue(); }
  bool IsLinked() const { return HasLinks(); }

  // What the word leaves for the next block (flag outputNext).
  static void ApplyOutputNext(corRegBase* reg, const corBlockItemFlags& flags) {
    if (!reg) return;
    if (flags.outputNext == 2) reg->SetUpdated(1, flags.ValueSet());
    else if (flags.outputNext == 1)
      reg->SetUpdated(0, flags.ValueSet());
  }

  const utlSafePointer<corRegBase>& GetRegister() const { return Register; }
  const corBlockItemNewVal& GetNewValue() const { return NewValue; }

 protected:
  // The item's flag, or the word format's when the item leaves it at -1.
  int OutputToTape() const { return Flags.outputToTape != -1 ? Flags.outputToTape : Format->GetOutputToTape(); }
  int Dependency() const { return Flags.dependency != -1 ? Flags.dependency : Format->GetDependency(); }

  utlSafePointer<corRegBase> Register;
  utlSafePointer<corWordFormat> Format;
  corBlockItemNewVal NewValue;

 private:
  // Prefix, value and postfix as the state says, appended to `out`.
  void AppendWord(utlBstring& out);
  [[gnu::cold]] static void AppendZeroOfNumber(const corRegBase& reg, utlBstring& out);
  int& Settle(int state) {
    State = state;
    Register->WrittenMark = state;
    return State;
  }
};
