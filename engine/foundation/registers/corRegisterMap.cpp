/*
 * Owns the registers by id and creates, finds and rebuilds them. Insert stores a register in
 * registers_, which owns it, and enters a plain pointer in index_ for fast lookup by Find. The
 * constructor and Reset both run CreateBuiltInRegisters, which also renews the cached pointers to
 * single registers. After a Reset, pointers taken before it must be looked up again.
 */
#include "engine/foundation/registers/corRegisterMap.h"

#include "engine/foundation/formats/corWordFormatMap.h"
#include "engine/foundation/registers/corBuiltInRegisters.h"
#include "engine/foundation/registers/corRegArcAngle.h"
#include "engine/foundation/registers/corRegCoord.h"
#include "engine/foundation/registers/corRegDateTime.h"
#include "engine/foundation/registers/corRegEnum.h"
#include "engine/foundation/registers/corRegFrameNum.h"
#include "engine/foundation/registers/corRegInfoThrow.h"
#include "engine/foundation/registers/corRegPlain.h"
#include "engine/foundation/registers/corRegRate.h"
#include "engine/foundation/registers/corRegUDPValue.h"
#include "engine/foundation/util/utlReportedError.h"

namespace {

// FindByParameterName returns a reference, so its null result needs an object that outlives the
// call.
const utlSafePointer<corRegBase> kNoRegister;

}  // namespace

corRegisterMap::corRegisterMap(utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> info,
                               utlSmartPtr<corCoordCtrlLink> autoCoordCtrl)
    : shared_(shared), info_(info), autoCoordCtrl_(std::move(autoCoordCtrl)) {
  CreateBuiltInRegisters();
}

void corRegisterMap::Reset() {
  // Changes the count first, so that holders can see that their registers are no longer valid.
  BeginGeneration();
  parameterNames_.clear();
  // The index goes before registers_, because its keys and pointers refer to what registers_ owns.
  index_.clear();
  registers_.clear();
  CreateBuiltInRegisters();
}

// --- Lookup

corRegBase* corRegisterMap::Find(std::u16string_view id) const {
  const auto found = index_.find(id);
  return found == index_.end() ? nullptr : found->second;
}

// The first register of an id wins: for a known id the new object is dropped and the existing one
// returned. Callers must go on with the result, not with what they passed in.
corRegBase* corRegisterMap::Insert(const utlBstring& id, utlSmartPtr<corRegBase> created) {
  const auto [entry, inserted] = registers_.try_emplace(id);
  if (!inserted) return entry->second.get();
  entry->second = std::move(created);
  // The key views the id stored in the entry, not the caller's string, which may be gone after the
  // call.
  index_.emplace(std::u16string_view(entry->first), entry->second.get());
  return entry->second.get();
}

// A new id becomes a label register for kLabel and a plain one for any other kind. An existing
// register is returned as it is, whatever kind was asked for, unless it is plain and a label
// register is wanted.
utlSafePointer<corRegBase> corRegisterMap::GetOrCreateRegister(const utlBstring& id, int kind) {
  corRegBase* reg = Find(id);
  if (!reg) return Insert(id, Build(id, kind == kLabel ? kLabel : kPlain, 0));
  if (reg->GetKind() != kPlain || kind != kLabel) return reg;
  // A register that has a value type may already be in use as such, so only an untyped one may
  // change.
  if (reg->GetValueType() != qvcom::VT_EMPTY) {
    if (info_) info_->Error(0, 29, u"Cannot change parameter %pr(%1)% as it has been initialised", id.c_str());
    throw utlReportedError();
  }
  // Changed in place rather than replaced: whoever holds the register (the
  // parameter names, the blocks) keeps a valid one. Kind 0 is corRegister only.
  static_cast<corRegister*>(reg)->BecomeLabelRegister();
  return reg;
}

// --- Creation

utlSmartPtr<corRegBase> corRegisterMap::Build(const utlBstring& id, int kind, int pointGroup) {
  using Made = utlSmartPtr<corRegBase>;
  // pointGroup matters to coordinates alone. The DV register also gets this map, through which it
  // reaches DN and its target. An unknown kind gives an empty pointer, on which CreateRegister
  // stops without storing anything.
  switch (kind) {
    case kPlain: return Made::Make<corRegister>(id, shared_, info_);
    case kCoord: return Made::Make<corRegCoord>(id, pointGroup, shared_, info_);
    case kFrameNum: return Made::Make<corRegFrameNum>(id, shared_, info_);
    case kArcAngle: return Made::Make<corRegArcAngle>(id, shared_, info_);
    case kLabel: return Made::Make<corRegEnum>(id, shared_, info_);
    case kRate: return Made::Make<corRegRate>(id, shared_, info_);
    case kDynamic: return Made::Make<corRegDynamic>(id, shared_, info_);
    case kInfoThrow: return Made::Make<corRegInfoThrow>(id, shared_, info_);
    case kContrModel: return Made::Make<corRegContrModel>(id, shared_, info_);
    case kDate: return Made::Make<corRegDate>(id, shared_, info_);
    case kTime: return Made::Make<corRegTime>(id, shared_, info_);
    case kUDPValue: return Made::Make<corRegUDPValue>(id, shared_, info_, this);
    default: return {};
  }
}

void corRegisterMap::CreateRegister(const utlBstring& id, int kind, int valueType, int pointGroup, int isLength) {
  utlSmartPtr<corRegBase> made = Build(id, kind, pointGroup);
  if (!made) return;
  // The address is taken before the move and only compared later: if Insert kept an older
  // register, this object no longer exists.
  corRegBase* const created = made.get();
  corRegBase* const reg = Insert(id, std::move(made));
  switch (kind) {
    case kPlain:
      // The type is defined before the first value, which is then assigned by the setter that fits
      // it. Other value types get no starting value.
      reg->DefineType(valueType);
      if (valueType == corRegBase::kReal) {
        reg->IsLength = isLength;
        reg->SetReal(0.0, reg->GetDecimals(), 0);
      } else if (valueType == corRegBase::kInt) {
        reg->SetLong(0);
      } else if (valueType == corRegBase::kString) {
        reg->SetString(u"");
      }
      break;
    // Falls through: coordinates and feeds both take only the length flag here.
    case kCoord:
    case kRate: reg->IsLength = isLength; break;
    case kInfoThrow:
    case kDate:
    case kTime:
    case kUDPValue:
      // These classes type themselves; a register that was there is typed
      // here, and one typed already reports the redefinition.
      if (reg != created) reg->DefineType(valueType);
      break;
    default: break;
  }
}

void corRegisterMap::GiveBuiltInLabels(corRegBase& reg, const corBuiltInRegister& builtIn) {
  // Guards the cast below: only these two kinds are handled as corRegEnum.
  if (!builtIn.labelRow || (reg.GetKind() != kLabel && reg.GetKind() != kContrModel)) return;
  auto& labels = static_cast<corRegEnum&>(reg);
  const utlBstring noOutputText;
  for (const utlBstring& label : builtIn.labels) labels.SetLabelValue(label, noOutputText);
  // The labels must exist before one of them is chosen. The state is set last, so that it ends as
  // kDefined whatever the assignment made of it.
  labels.SetString(builtIn.initialLabel);
  labels.SetInitState(corRegBase::kDefined);
}

// Empties the axis tables first, so that a rebuild starts without pointers to registers that Reset
// has destroyed.
void corRegisterMap::CreateBuiltInRegisters() {
  AxisRegisters.clear();
  AxisCoordIndex.clear();
  WorkplaneAxisRegisters.clear();
  MachineCoords.Clear();
  for (double& offset : PointToAxisOffset) offset = kNoOffset;
  for (const corBuiltInRegister& builtIn : corBuiltInRegisterList()) {
    const corBuiltInGroup& group = *builtIn.group;
    CreateRegister(builtIn.id, group.kind, group.valueType, group.pointGroup, group.isLength);
    // Find can't return null here, because Build makes an object for both kinds and CreateRegister
    // has just stored it.
    if (group.kind == kLabel || group.kind == kContrModel) GiveBuiltInLabels(*Find(builtIn.id), builtIn);
  }
  // The cast relies on the built-in list giving F the rate kind.
  feed_ = static_cast<corRegRate*>(Find(u"F"));
  toolLengthSwitch_ = Find(u"ZT");
  toolLength_ = Find(u"TL");
  // Linked after the loop, when the built-in registers exist; an earlier GetRegister could create
  // an untyped one in their place.
  if (autoCoordCtrl_) {
    autoCoordCtrl_->Reset();
    autoCoordCtrl_->LinkRegisters(GetRegister(u"TA"), GetRegister(u"MW"), GetRegister(u"XP"), GetRegister(u"TC"),
                                  GetRegister(u"MZ"), GetRegister(u"OI"));
  }
}

// --- Names

void corRegisterMap::AddParameterName(const utlBstring& name, utlSafePointer<corRegBase> reg) {
  // The first register keeps a name; adding the name again changes nothing.
  parameterNames_.try_emplace(name, reg);
}

const utlSafePointer<corRegBase>& corRegisterMap::FindByParameterName(const utlBstring& name) {
  const auto found = parameterNames_.find(name);
  return found == parameterNames_.end() ? kNoRegister : found->second;
}

// --- Values pushed into registers

int corRegisterMap::SetDateTimeRegisters() { return SetDateTimeRegisters(std::time(nullptr)); }

int corRegisterMap::SetDateTimeRegisters(std::time_t now) {
  std::tm local{};
  // Without a usable time it returns 0 before any register is touched, so the old values stay.
  if (now == 0 || now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local)) return 0;
  // tm_year counts from 1900, so 124 gives 2024 and the register gets 24. The month below counts
  // from 0 and needs the 1.
  GetRegister(u"GY")->SetLong((local.tm_year + 1900) % 100);
  GetRegister(u"GM")->SetLong(local.tm_mon + 1);
  GetRegister(u"GD")->SetLong(local.tm_mday);
  GetRegister(u"GH")->SetLong(local.tm_hour);
  GetRegister(u"GT")->SetLong(local.tm_min);
  GetRegister(u"GS")->SetLong(local.tm_sec);
  return 1;
}

void corRegisterMap::ApplyUnitDecimals(utlSafePointer<corWordFormatMap> formats) {
  for (const auto& [id, reg] : registers_) {
    // The places come from the format each register is bound to, so registers can get different
    // ones in the same pass.
    const int decimals = formats->GetFormat(reg->GetFormatIndex()).GetDecPlaces();
    // A register still in its created state is given format 0 with these places. For the others
    // SetDecimals is virtual: the block number restarts from its given start, and a feed is
    // rounded again from the requested value.
    if (reg->GetInitState() == corRegBase::kCreated) reg->SetFormat(0, {}, {}, 0, decimals);
    else
      reg->SetDecimals(decimals);
  }
}
