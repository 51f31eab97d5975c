#pragma once
// Test double of the automatic coordinate control that the register map
// owns: records what the map and the multi-axis code ask of it and answers
// the attach point it is given.
#include <vector>

#include "engine/foundation/registers/corCoordCtrlLink.h"

namespace qvtest {

class RecordingCoordCtrl : public corCoordCtrlLink {
 public:
  // `destroyed`, when given, counts the destructions.
  explicit RecordingCoordCtrl(int* destroyed = nullptr) : destroyed_(destroyed) {}
  ~RecordingCoordCtrl() override {
    if (destroyed_) ++*destroyed_;
  }

  void Reset() override {
    ++resets;
    links.clear();
  }
  void LinkRegisters(utlSafePointer<corRegBase> ta, utlSafePointer<corRegBase> mw, utlSafePointer<corRegBase> xp,
                     utlSafePointer<corRegBase> tc, utlSafePointer<corRegBase> mz,
                     utlSafePointer<corRegBase> oi) override {
    links = {ta.get(), mw.get(), xp.get(), tc.get(), mz.get(), oi.get()};
  }
  void SetMachiningMode(int code) override { machiningModes.push_back(code); }
  void SetAttachPoint(int code) override { attachPointCalls.push_back(code); }
  // Records the length; moves the point by `offsetPerLength` times it along z.
  void ApplyToolLengthOffset(double* point, const double*, double length) const override {
    offsetLengths.push_back(length);
    point[2] -= offsetPerLength * length;
  }
  int DefaultAttachPoint() const override { return attachPoint; }

  int resets = 0;
  std::vector<corRegBase*> links;
  std::vector<int> machiningModes;
  std::vector<int> attachPointCalls;
  mutable std::vector<double> offsetLengths;
  double offsetPerLength = 0.0;
  int attachPoint = 3;

 private:
  int* destroyed_;
};

}  // namespace qvtest
