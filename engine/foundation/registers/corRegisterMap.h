#pragma once
// The engine's registers (the option file's "parameters"): it owns every
// register, finds registers by id, creates the 206 built-in registers, and
// keeps a second index by the display names of user parameters. It sets the
// date and time registers for a run and pushes the word formats' decimal
// places into the registers once the output units are known. It also owns
// the automatic coordinate control and holds what the multi-axis update
// needs: the transformer, the axis-bound registers and the machine axes'
// values.
//
// Registers are ordered by id, code unit by code unit; a hash index beside
// the ordered map serves the lookups of every command parameter.
#include <array>
#include <cstdint>
#include <ctime>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compat/object/unknown.h"
#include "engine/foundation/geometry/ImxsTrsLink.h"
#include "engine/foundation/geometry/matTolerances.h"
#include "engine/foundation/geometry/mtkMachineCoordSet.h"
#include "engine/foundation/registers/corCoordCtrlLink.h"
#include "engine/foundation/registers/corLabelReading.h"
#include "engine/foundation/registers/corRegBase.h"
#include "engine/foundation/registers/corRegisterLookup.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "engine/foundation/util/utlSmartPtr.h"

struct corBuiltInRegister;
class corRegRate;
class corSharedData;
class corWordFormatMap;

class corRegisterMap : public corRegisterLookup {
 public:
  // Kinds of CreateRegister.
  enum Kind : int {
    kPlain = 0,
    kCoord = 1,
    kFrameNum = 2,
    kArcAngle = 3,
    kLabel = 4,
    kRate = 5,
    kDynamic = 6,
    kInfoThrow = 7,
    kContrModel = 8,
    kDate = 9,
    kTime = 10,
    kUDPValue = 11,
  };
  // The value type code of a label register (1 to 3 are corRegBase's).
  static constexpr int kLabelType = 4;

  // `autoCoordCtrl` becomes the map's own; it may be empty where no blocks run.
  corRegisterMap(utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> info,
                 utlSmartPtr<corCoordCtrlLink> autoCoordCtrl = {});
  virtual ~corRegisterMap() = default;
  corRegisterMap(const corRegisterMap&) = delete;
  corRegisterMap& operator=(const corRegisterMap&) = delete;

  // Deletes every register and creates the built-ins again.
  void Reset();
  void CreateBuiltInRegisters();

  // A kind outside 0 to 11 creates nothing. An id that is there keeps its
  // register, which then gets the type and length flag (a typed one reports
  // error 97).
  void CreateRegister(const utlBstring& id, int kind, int valueType, int pointGroup, int isLength);
  // Kind 0 or 4. An untyped plain register asked for as a label register
  // becomes one in place; a typed one is error 29 (raised).
  utlSafePointer<corRegBase> GetOrCreateRegister(const utlBstring& id, int kind);
  utlSafePointer<corRegBase> GetRegister(const utlBstring& id) override { return GetOrCreateRegister(id, kPlain); }
  // The register of the id, or null: unlike GetRegister it creates nothing,
  // so a block may bind what it reads without adding a register.
  corRegBase* FindRegister(std::u16string_view id) const { return Find(id); }

  // GY GM GD GH GT GS from the local time; 0 (nothing set) without a clock.
  int SetDateTimeRegisters();
  int SetDateTimeRegisters(std::time_t now);

  // Each register gets the decimal places of its word format for the current
  // units; one never bound is bound to format 0.
  void ApplyUnitDecimals(utlSafePointer<corWordFormatMap> formats);

  // A name given twice keeps its first register.
  void AddParameterName(const utlBstring& name, utlSafePointer<corRegBase> reg);
  const utlSafePointer<corRegBase>& FindByParameterName(const utlBstring& name) override;

  const std::map<utlBstring, utlSmartPtr<corRegBase>>& Registers() const { return registers_; }
  corCoordCtrlLink* AutoCoordCtrl() const { return autoCoordCtrl_.get(); }

  // --- Multi-axis update: a target goes from registers to the transformer,
  // its answers come back into registers. Called only while a transformer
  // is linked. A failed transformer call files the transformer's message and
  // raises utlReportedError(kByCallee); a target it cannot reach is error 50,
  // raised as utlReportedError.
  // (Defined with the geometry, in corRegisterMapMultiaxis.cpp.)

  // The three registers of a point or vector (x, y, z or i, j, k). A block
  // finds them once and passes them with every move, with no lookup by id.
  using PointRegisters = std::array<utlSafePointer<corRegBase>, 3>;
  PointRegisters FindPointRegisters(const utlBstring& x, const utlBstring& y, const utlBstring& z);

  // The next linearised position of the last positioning: MachineCoords, the
  // output point (moved by the tool length where the engine compensates it),
  // the tool vector and, when `feed` is given, its feed rate. 0, changing
  // nothing, when none is left.
  int NextLinearizedPosition(double point[3], double toolVector[3], double* feed);
  // MachineCoords := the machine axes of the transformer's current position.
  void RefreshMachineCoordinates();
  // Copies MachineCoords into the axis registers by the first letter of each
  // register's axis name. The letters are looked up once, at the first call
  // that has machine axes after the built-in registers were created; the
  // values are copied on every call. A register whose letter the machine
  // does not have keeps its value.
  void BindMachineAxes();
  // Tells the transformer the attach point and the tool length.
  void SetGeometryCompensation();
  // Sends the global values of the point and the tool vector as the next
  // target (reset: as the new start), with F's requested feed rate.
  void SetMultiaxisPosition(const PointRegisters& point, const PointRegisters& vector, int reset, int rapid);
  void SetMultiaxisPosition(const utlBstring& x, const utlBstring& y, const utlBstring& z, const utlBstring& i,
                            const utlBstring& j, const utlBstring& k, int reset, int rapid);
  void SetMultiaxisPosition(const double point[3], const double toolVector[3], int reset, int rapid);
  // Sends the target as a position of the run that no move leads to (a
  // tool's first move from the changer): the transformer starts there
  // afresh, as after a reset, and the machine counts as placed.
  void PlaceMultiaxisPosition(const double point[3], const double toolVector[3]);
  // The output point of the machine positioned at `point` with `toolVector`
  // in one rapid step, as MoveMultiaxis gives it, into no register.
  void MachinePointOf(const double point[3], const double toolVector[3], double machinePoint[3]);
  // Positions the machine in one rapid step and writes its first position
  // back into the point's registers (and, with updateToolVector, the
  // transformer's tool vector into the vector's). When the transformer
  // hands back no position, the registers keep their values.
  void MoveMultiaxis(int skipLinearization, const PointRegisters& point, const PointRegisters& vector, int reset,
                     int updateToolVector);
  void MoveMultiaxis(int skipLinearization, const utlBstring& x, const utlBstring& y, const utlBstring& z,
                     const utlBstring& i, const utlBstring& j, const utlBstring& k, int reset, int updateToolVector);
  // 0.0 when ZT reads exactly "ON", else TL's unrounded value.
  double ToolLength();
  // The feed-rate register F, found when the built-ins are made.
  corRegRate* Feed() const { return feed_; }

  // --- What the multi-axis update reads and fills.
  qvcom::ComPtr<ImxsTrsLink> Transformer;  // one reference; empty until one is linked
  // The linked transformer's own tolerances, shared in-process so its
  // linearisation sees what the blocks set; empty until asked or linked.
  utlSafePointer<matTolerances> Tolerances;
  std::vector<utlSafePointer<corRegBase>> AxisRegisters;           // bound to a machine axis ("axis")
  std::vector<utlSafePointer<corRegBase>> WorkplaneAxisRegisters;  // bound to a workplane axis ("wp-axis")
  std::vector<std::int32_t> AxisCoordIndex;                        // each axis register's place among the machine axes
  mtkMachineCoordSet MachineCoords;                                // the transformer writes it through its address
  // Where the point registers X Y Z were last written from a machine
  // position: each machine linear axis X, Y, Z minus the point's value along
  // it (the tool length and the like), so that a value a script gives the
  // point can be read as the slide's position, while the tool stays. NaN
  // for an axis the machine lacks or before the first position.
  static constexpr double kNoOffset = std::numeric_limits<double>::quiet_NaN();
  double PointToAxisOffset[3] = {kNoOffset, kNoOffset, kNoOffset};
  // The tool length they were taken with: another tool moves the slides
  // by another length.
  double PointToAxisToolLength = 0.0;
  // Fills PointToAxisOffset from MachineCoords and the point just written.
  void NotePointWritten(const double point[3]);

 private:
  // The linked transformer; error 68 when none is linked yet.
  ImxsTrsLink& LinkedTransformer();
  // How a target reaches the transformer: moved to from the last position
  // (`rapid` as the transformer takes it), placed there as a position of
  // the run, or placed there only (a from point, a turn where the machine
  // stands: no position of the run).
  enum class TargetEntry { kMove, kPlaced, kPlacedOnly };
  void SendMultiaxisPosition(const double point[3], const double toolVector[3], TargetEntry entry, int rapid);

  // The entry's register, or null.
  corRegBase* Find(std::u16string_view id) const;
  // Enters a register the map built; an id that is there keeps its register
  // and the new one is deleted. Returns the register of the entry.
  corRegBase* Insert(const utlBstring& id, utlSmartPtr<corRegBase> created);
  utlSmartPtr<corRegBase> Build(const utlBstring& id, int kind, int pointGroup);
  void GiveBuiltInLabels(corRegBase& reg, const corBuiltInRegister& builtIn);
  // The position of the register's axis letter among MachineCoords' letters, or -1.
  std::int32_t MachineAxisIndex(const utlSafePointer<corRegBase>& reg) const;

  std::map<utlBstring, utlSmartPtr<corRegBase>> registers_;
  std::unordered_map<std::u16string_view, corRegBase*> index_;  // keys view the ids in registers_
  std::map<utlBstring, utlSafePointer<corRegBase>> parameterNames_;
  utlSafePointer<corSharedData> shared_;
  utlSafePointer<utlInfoOutput> info_;
  utlSmartPtr<corCoordCtrlLink> autoCoordCtrl_;
  // Built-ins that every positioning reads, found when they are created.
  corRegRate* feed_ = nullptr;                 // F
  corRegBase* toolLengthSwitch_ = nullptr;     // ZT
  corLabelReading toolLengthSwitchOn_{u"ON"};  // ZT read twice a move: "ON" compared once per change
  corRegBase* toolLength_ = nullptr;           // TL
};
