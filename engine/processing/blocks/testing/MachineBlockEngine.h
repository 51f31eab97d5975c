#pragma once
// The blocks with a machine behind them: the register map owns an automatic
// coordinate control, the transformer double (identity kinematics, one
// position per target) is linked, the feed rate has limits, the tool axis
// points up, and the coordinates are written with three decimals.
#include "engine/foundation/geometry/testing/IdentityTrsLink.h"
#include "engine/foundation/registers/corRegRate.h"
#include "engine/processing/blocks/testing/BlockEngine.h"

namespace qvtest {

class MachineBlockEngine : public BlockEngine {
 public:
  // withCoordCtrl false: no coordinate control, whose attach-point texts
  // allocate at every move.
  explicit MachineBlockEngine(bool withCoordCtrl = true) : BlockEngine(withCoordCtrl) {
    registers.Transformer = transformer;
    shared.Transformer = transformer;
    static_cast<corRegRate&>(*Register(u"F")).SetLimits(0.0, 10000.0, 5000.0);
    for (const char16_t* id : {u"X", u"Y", u"Z", u"I", u"J", u"K", u"XB", u"YB", u"ZB"}) Bind(id, Decimals(3), id);
    Set(u"KT", 1.0);
    blocks.GetWPTransform()->Reset();
  }

  corAutoCoordCtrl& Control() { return *dynamic_cast<corAutoCoordCtrl*>(registers.AutoCoordCtrl()); }
  // Assigns the global value with the register's own places.
  void Set(const char16_t* id, double value) {
    corRegBase& reg = *Register(id);
    reg.SetReal(value, reg.GetDecimals(), 0);
  }
  double Get(const char16_t* id, int which = 0) { return *Register(id)->GetRawRealRef(which); }
  utlBstring Label(const char16_t* id) { return Register(id)->GetString(0); }

  // The command as the processors run it: its block's hook, then its text.
  utlBstring Command(const char16_t* code) {
    blocks.Find(code)->OnCommand();
    return Run(code);
  }

  qvcom::ComPtr<IdentityTrsLink> transformer = qvcom::MakeObject<IdentityTrsLink>();
};

}  // namespace qvtest
