#pragma once
// The blocks with a machine behind them, as the arc, cycle and probing
// tests need them: the feed rate has limits and the coordinates, arc
// starts and centres are written with three decimals.
#include "engine/foundation/registers/corRegRate.h"
#include "engine/processing/testing/BlockEngine.h"

namespace qvtest {

class MachineBlockEngine : public BlockEngine {
 public:
  MachineBlockEngine() {
    static_cast<corRegRate&>(*Register(u"F")).SetLimits(0.0, 10000.0, 5000.0);
    for (const char16_t* id : {u"X", u"Y", u"Z", u"I", u"J", u"K", u"XB", u"YB", u"ZB"}) Bind(id, Decimals(3), id);
    blocks.GetWPTransform()->Reset();
  }

  corAutoCoordCtrl& Control() { return *coordCtrl; }
  // Assigns the global value with the register's own places.
  void Set(const char16_t* id, double value) {
    corRegBase& reg = *Register(id);
    reg.SetReal(value, reg.GetDecimals(), 0);
  }
  double Get(const char16_t* id, int which = 0) { return *Register(id)->GetRawRealRef(which); }
  utlBstring Label(const char16_t* id) { return Register(id)->GetString(0); }
};

}  // namespace qvtest
