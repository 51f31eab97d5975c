#pragma once
// The value a parameter item gives its register before the register is
// written: a literal text (types 1 and 3) or the value of another parameter
// (types 2 and 4). Any other type gives nothing.
#include <cstdint>

#include "engine/foundation/registers/corRegBase.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "engine/processing/messages/corInfoOutput.h"

class corBlockItemNewVal {
 public:
  corBlockItemNewVal() = default;
  corBlockItemNewVal(utlSafePointer<corInfoOutput> output, std::int32_t type, const utlBstring& value,
                     utlSafePointer<corRegBase> source)
      : InfoOutput(output), Type(type), SourceRegister(source), Value(value) {}
  virtual ~corBlockItemNewVal() = default;

  // No new value.
  void Reset();
  // Assigns the new value to `target`. Another parameter's value of another
  // type is error 71, one that has no value error 22 (both raised).
  void ApplyTo(corRegBase& target) const {
    if (AssignsAValue()) Assign(target);
  }
  bool AssignsAValue() const { return Type >= 1 && Type <= 4; }

  utlSafePointer<corInfoOutput> InfoOutput;
  std::int32_t Type = 0;
  utlSafePointer<corRegBase> SourceRegister;
  utlBstring Value;

 private:
  void Assign(corRegBase& target) const;
  void TakeValueOf(corRegBase& source, corRegBase& target) const;
  [[noreturn]] void Fail(int number, const char16_t* format, const char16_t* a1 = nullptr, const char16_t* a2 = nullptr,
                         const char16_t* a3 = nullptr, const char16_t* a4 = nullptr) const;
};
