#pragma once
// Test double of the register map: owns the registers a test adds and, as
// the map does, creates an untyped plain register for an id it does not hold.
#include <map>
#include <memory>
#include <utility>

#include "engine/foundation/registers/corRegPlain.h"
#include "engine/foundation/registers/corRegisterLookup.h"
#include "engine/foundation/registers/corSharedData.h"

namespace qvtest {

class TestRegisterTable : public corRegisterLookup {
 public:
  TestRegisterTable(utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output)
      : shared_(shared), output_(output) {}

  // A register of kind Reg under `id`, built with the id, the shared state,
  // the output and `more`; replaces a register of that id.
  template <class Reg, class... More>
  Reg& Add(const utlBstring& id, More&&... more) {
    auto reg = std::make_unique<Reg>(id, std::forward<More>(more)..., shared_, output_);
    Reg& result = *reg;
    registers_[id] = std::move(reg);
    return result;
  }
  // A plain register of a value type (corRegBase::kInt, kReal, kString).
  corRegister& AddPlain(const utlBstring& id, int type) {
    corRegister& reg = Add<corRegister>(id);
    reg.DefineType(type);
    return reg;
  }

  utlSafePointer<corRegBase> GetRegister(const utlBstring& id) override {
    auto& reg = registers_[id];
    if (!reg) reg = std::make_unique<corRegister>(id, shared_, output_);
    return reg.get();
  }
  const utlSafePointer<corRegBase>& FindByParameterName(const utlBstring&) override {
    static const utlSafePointer<corRegBase> none;
    return none;
  }
  bool Holds(const utlBstring& id) const { return registers_.contains(id); }

 private:
  utlSafePointer<corSharedData> shared_;
  utlSafePointer<utlInfoOutput> output_;
  std::map<utlBstring, std::unique_ptr<corRegBase>> registers_;
};

}  // namespace qvtest
