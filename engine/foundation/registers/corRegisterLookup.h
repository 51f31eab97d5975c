#pragma once
// What a register needs of the register map to reach other registers: the
// lookup by id (which creates a missing id) and the lookup by the display
// name of a user parameter. The register map implements it.
#include "engine/foundation/registers/corRegBase.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"

class corRegisterLookup {
 public:
  // Never null: an id that is not there gets a new untyped register.
  virtual utlSafePointer<corRegBase> GetRegister(const utlBstring& id) = 0;
  // A null pointer when no user parameter has the name.
  virtual const utlSafePointer<corRegBase>& FindByParameterName(const utlBstring& name) = 0;

 protected:
  ~corRegisterLookup() = default;
};
