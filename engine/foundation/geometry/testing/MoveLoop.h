#pragma once
// The engine's per-move work on the foundation, as the move blocks will do
// it: a target from registers to the transformer, each linearised position
// back into the axis registers, then the workplane update of the next
// command. Shared by the allocation test and the benchmark.
#include <memory>

#include "engine/foundation/formats/corWordFormatMap.h"
#include "engine/foundation/geometry/corWPTransform.h"
#include "engine/foundation/geometry/testing/IdentityTrsLink.h"
#include "engine/foundation/geometry/testing/QuietCoordCtrl.h"
#include "engine/foundation/registers/corRegPlain.h"
#include "engine/foundation/registers/corRegRate.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"

namespace qvtest {

class MoveLoop {
 public:
  MoveLoop() {
    shared.Reset();
    formats.AddFormat(0x20a01, 9, u"0", 3, u"0", 3, 1, 1.0, 1.0);
    transformer->EnableCallLog(false);
    transformer->SetPositionsPerTarget(3);
    transformer->SetExtraAxes(u"AC", {0.0, 0.0});
    map.Transformer = transformer;
    shared.Transformer = transformer;
    static_cast<corRegRate&>(*map.GetRegister(u"F")).SetLimits(0.0, 10000.0, 3000.0);
    for (const char16_t* axis : {u"X", u"Y", u"Z", u"A", u"C"}) {
      const utlBstring id = utlBstring(u"AX") + axis;
      map.CreateRegister(id, corRegisterMap::kDynamic, corRegBase::kReal, 0, 0);
      static_cast<corRegDynamic&>(*map.GetRegister(id)).AxisName = axis;
      map.AxisRegisters.push_back(map.GetRegister(id));
    }
    transform.Reset();
    point = map.FindPointRegisters(u"X", u"Y", u"Z");
    vector = map.FindPointRegisters(u"IT", u"JT", u"KT");
    vector[2]->SetReal(1.0, 6, 0);
  }

  // One move to (x, x/2, 0); returns the positions written.
  int Move(double x) {
    point[0]->SetReal(x, 3, 0);
    point[1]->SetReal(x / 2, 3, 0);
    transform.UpdateWorkplane();
    map.SetMultiaxisPosition(point, vector, 0, 0);
    double p[3], v[3], feed = 0;
    int positions = 0;
    while (map.NextLinearizedPosition(p, v, &feed)) {
      map.BindMachineAxes();
      ++positions;
    }
    return positions;
  }

  corSharedData shared;
  utlInfoOutput output;
  corRegisterMap map{&shared, &output, utlSmartPtr<corCoordCtrlLink>(new QuietCoordCtrl)};
  corWordFormatMap formats{&map, &shared, &output};
  corWPTransform transform{&map, &formats, &shared, &output};
  qvcom::ComPtr<IdentityTrsLink> transformer = qvcom::MakeObject<IdentityTrsLink>();
  corRegisterMap::PointRegisters point, vector;
};

}  // namespace qvtest
