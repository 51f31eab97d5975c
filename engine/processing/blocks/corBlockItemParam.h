#pragma once
// A parameter word: the register's prefix, its value through its word
// format, and its postfix. Whether the word is written follows the item's
// flags (or the word format's), whether the value changed since its last
// output, and the item's links. The item's output state lives in its
// register, where the links of other items read it.
#include "engine/foundation/formats/corWordFormat.h"
#include "engine/foundation/registers/corRegBase.h"
#include "engine/processing/blocks/corBlockItemNewVal.h"
#include "engine/processing/blocks/corBlockItemSimpleBase.h"

class corBlockItemParam : public corBlockItemSimpleBase {
 public:
  corBlockItemParam(utlSafePointer<corInfoOutput> output, utlSafePointer<corSharedData> shared,
                    const corBlockItemLinksCollection& links, const corBlockItemFlags& flags,
                    utlSafePointer<corRegBase> reg, utlSafePointer<corWordFormat> format,
                    const corBlockItemNewVal& newValue);

  // No register, no format, no new value.
  void Reset() override;
  int GetKind() override { return kParam; }
  int IsTrigger() override;
  int EvaluateLinks(int& firstPass) override;
  utlBstring& GetOutput() override;
  // The word formatted straight into the line (the debug listing escapes the
  // item's own text first, as GetOutput does).
  void AppendOutput(utlBstring& line) override;
  int& SetState(const int& state) final;
  int& GetState() final;
  void SkipOutput() override { ApplyOutputNext(Register.get(), Flags); }

  // What the word leaves for the next block (flag outputNext).
  static void ApplyOutputNext(corRegBase* reg, const corBlockItemFlags& flags);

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
  int& Settle(int state) {
    State = state;
    Register->WrittenMark = state;
    return State;
  }
};
