#pragma once
// What a register needs of the register map to reach other registers: the
// lookup by id (which creates a missing id) and the lookup by the display
// name of a user parameter. The register map implements it.
#include <cstdint>

#include "engine/foundation/registers/corRegBase.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"

class corRegisterLookup {
 public:
  // Never null: an id that is not there gets a new untyped register.
  virtual utlSafePointer<corRegBase> GetRegister(const utlBstring& id) = 0;
  // A null pointer when no user parameter has the name.
  virtual const utlSafePointer<corRegBase>& FindByParameterName(const utlBstring& name) = 0;

  // Counts the times every register was built anew: a register found before
  // may be held and used while the count stays the same.
  std::uint64_t Generation() const { return generation_; }

 protected:
  ~corRegisterLookup() = default;
  void BeginGeneration() { ++generation_; }

 private:
  std::uint64_t generation_ = 0;
};
