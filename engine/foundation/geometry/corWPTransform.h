#pragma once
// The workplane transform: keeps the coordinate registers consistent across
// the model, base and local coordinate systems. It owns the ten point groups
// and two workplanes: the delta workplane, which moves the whole part for a
// run (from a delta-workplane file), and the local workplane of the
// program's workplane commands. It switches the local workplane on and off
// with register MW, builds the local workplane from its registers or from
// the machine's rotary axes, and writes the workplane's output registers.
//
// The block map owns one. Reset must follow every reset of the register
// map, which builds new registers.
#include <array>

#include "engine/foundation/geometry/corPoint.h"
#include "engine/foundation/geometry/corWorkplaneData.h"
#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/geometry/matWorkplane3D.h"
#include "engine/foundation/registers/corLabelReading.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "engine/foundation/util/utlSmartPtr.h"

class corRegBase;
class corRegisterMap;
class corSharedData;
class corWordFormatMap;

class corWPTransform {
 public:
  // Ways a delta workplane is given.
  enum DeltaMode : int { kNoDelta = 0, kDeltaRelative = 1, kDeltaAbsolute = 2 };

  corWPTransform(utlSafePointer<corRegisterMap> registers, utlSafePointer<corWordFormatMap> formats,
                 utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output);
  virtual ~corWPTransform() = default;
  corWPTransform(const corWPTransform&) = delete;
  corWPTransform& operator=(const corWPTransform&) = delete;

  // Local workplane off and all zero, delta workplane the identity with
  // mode 0; every register bound again.
  void Reset();

  // The point-group operations over the groups that hold a new value, in
  // the order 1, 2, 3, 4, 5, 7, 6, 8, 9, 10.
  void TransformPoints();
  void TransformPointsBack();
  void RefreshPointRegisters();
  // Derives the attach point anew and converts the groups through the local
  // workplane while MW is on, else copies values across. Switching MW (or
  // `force`) recomputes the local values of groups 1 to 5, 9 and 10.
  void TransformAll(int force);
  // MW reads exactly "ON".
  bool IsWorkplaneOn();

  void SetDeltaWorkplane(const matWorkplane3D& workplane, int mode);
  // At program start: an absolute delta workplane is re-expressed against
  // the model workplane and becomes relative.
  void InitModelWorkplane(const matWorkplane3D& model);
  // Before each command's output: new global values go through the delta
  // workplane; with a delta workplane, the workplane registers are read and
  // the current position re-solved.
  void UpdateWorkplane();
  // The current workplane record := XO, YO, ZO and O1 to O9, in base coordinates.
  void ReadWorkplaneRegisters();
  // The local workplane := the current record's; with `convert` and a
  // linked transformer, the current point is re-positioned through it: the
  // point of the registers (kConvertRegisters) or, for a workplane command,
  // which moves nothing, where the tool stands (kConvertInPlace).
  static constexpr int kConvertRegisters = 1;
  static constexpr int kConvertInPlace = 2;
  void TransformMove(int convert);
  // X Y Z and IT JT KT := where the tool stands on the part (global values).
  void TakeToolPose();
  // The record := the workplane whose axes follow the machine's rotary axes
  // with the tool at `origin` along `toolAxis`; WX, WY, WZ := the output point.
  void WorkplaneFromMachine(matVector3D origin, matVector3D toolAxis, corWorkplaneData& record);
  // Builds the current workplane (unless a cycle holds its own) and writes
  // its output registers.
  void SetWorkplane();
  // O1 to O9, XO, YO, ZO, AW, BW, CW and, with machine angles, the
  // workplane-axis registers.
  void StoreWorkplaneOutput(const corWorkplaneData& record);
  // Whether XO, YO, ZO and O1 to O9 hold other values than the workplane
  // last stored in them: a workplane was given since.
  bool WorkplaneRegistersChanged() const;
  // IT, JT, KT := the reference tool axis when they are more than 0.001
  // radians off it; true when they were changed.
  bool CheckToolAxis();

  const matWorkplane3D& GetDeltaWorkplane() const { return deltaWorkplane_; }
  int GetDeltaMode() const { return deltaMode_; }
  const matWorkplane3D& GetLocalWorkplane() const { return localWorkplane_; }
  int IsLocalActive() const { return localActive_; }
  // The point group of that number (1 to 10).
  corPoint& Group(int number) { return *byNumber_[static_cast<std::size_t>(number)]; }

 private:
  void BindRegisters();
  // The re-positioning of TransformMove.
  void RepositionThroughTransformer(bool inPlace);
  static bool IsTrivial(const matWorkplane3D& workplane);
  void Unmark(const corPoint& group);
  // Whether no group is marked: the usual case between two moves.
  bool NoneMarked() const;
  // Calls visit(group, number) for each group in conversion order that the
  // shared state has marked (see corRegCoord::SetMarker) when its turn comes;
  // without shared state, for every group.
  template <class Visit>
  void ForEachMarked(Visit&& visit);
  // The groups' mark bits in conversion order, and for each place the bits
  // of that group and all after it; set whenever the groups are bound.
  void CollectMarkBits();

  utlSafePointer<corRegisterMap> registers_;
  utlSafePointer<corWordFormatMap> formats_;
  utlSafePointer<corSharedData> shared_;
  utlSafePointer<utlInfoOutput> output_;
  matWorkplane3D deltaWorkplane_;
  matWorkplane3D localWorkplane_;
  std::array<utlSmartPtr<corPoint>, 10> groups_;  // in the order 1, 9, 10, 2, 3, 4, 5, 7, 6, 8
  int localActive_ = 0;
  int deltaMode_ = kNoDelta;
  bool deltaTrivial_ = false;  // IsTrivial(deltaWorkplane_), kept with it

  // Found at each reset, so that no conversion looks a register up by id.
  std::array<corPoint*, 11> byNumber_{};  // by group number; 0 unused
  std::array<std::uint32_t, 10> orderBits_{};
  std::array<std::uint32_t, 10> laterBits_{};
  // Whether no bit is in two places' bits; then the place of each bit.
  bool bitsApart_ = true;
  std::array<std::uint8_t, 32> placeOfBit_{};
  corRegBase* mw_ = nullptr;
  corLabelReading mwOn_{u"ON"};
  std::array<corRegBase*, 3> origin_{};         // XO YO ZO
  std::array<corRegBase*, 9> axes_{};           // O1 ... O9
  std::array<double, 12> storedWorkplane_{};    // XO YO ZO O1 ... O9 as last stored; NaN before
  std::array<corRegBase*, 3> angles_{};         // AW BW CW
  std::array<corRegBase*, 3> machineOrigin_{};  // WX WY WZ
  corRegBase* feed_ = nullptr;                  // F
};
