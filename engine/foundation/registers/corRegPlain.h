#pragma once
// The two kinds that keep the base behaviour: the plain register and the
// register bound to a machine or workplane axis.
#include "engine/foundation/registers/corRegBase.h"

// Kind 0: typed by the register map at creation, or left untyped when a
// lookup creates it until the option file types it.
class corRegister : public corRegBase {
 public:
  using corRegBase::corRegBase;
  int GetKind() override { return 0; }
};

// Kind 6: a real register that carries the name of the axis it is bound to.
class corRegDynamic : public corRegBase {
 public:
  corRegDynamic(const utlBstring& id, utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output)
      : corRegBase(id, shared, output) {
    DefineType(kReal);
  }
  int GetKind() override { return 6; }

  utlBstring AxisName;  // the option file's "axis" or "wp-axis"
};
