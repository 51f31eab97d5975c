#pragma once
// A coordinate control that answers "pivot" and does nothing else: for
// benchmarks and allocation tests, where recording would itself allocate.
#include "engine/foundation/registers/corCoordCtrlLink.h"

namespace qvtest {

class QuietCoordCtrl : public corCoordCtrlLink {
 public:
  void Reset() override {}
  void LinkRegisters(utlSafePointer<corRegBase>, utlSafePointer<corRegBase>, utlSafePointer<corRegBase>,
                     utlSafePointer<corRegBase>, utlSafePointer<corRegBase>, utlSafePointer<corRegBase>) override {}
  void SetMachiningMode(int) override {}
  void SetAttachPoint(int) override {}
  void ApplyToolLengthOffset(double*, const double*, double) const override {}
  int DefaultAttachPoint() const override { return 3; }
};

}  // namespace qvtest
