// Registers by id, block texts and the script's own messages.
#include <stdexcept>

#include "compat/text/numbers.h"

#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/services/corEngineServices.h"

void corEngineServices::Fail(int isError, int number, const char16_t* format, const char16_t* a1, const char16_t* a2) {
  state_.Error(isError, number, format, a1, a2);
  throw utlReportedError();
}

corRegBase& corEngineServices::ExistingRegister(const utlBstring& id, const char16_t* method) {
  // Looked up without creating: a script's typo must not become a register.
  const auto& registers = state_.RegisterMap->Registers();
  const auto found = registers.find(id);
  if (found == registers.end() || !found->second)
    Fail(0, 90, u"Function '%1' refers to parameter '%pr(%2)%' which does not exist.", method, id.c_str());
  return *found->second;
}

void corEngineServices::SetParam(const utlBstring& id, const qvcom::Variant& value, int outputMode) {
  corRegBase& reg = ExistingRegister(id, u"SetParam()");
  RefuseUnsettableValue(reg, value);
  // What the script stores here lives outside its bounded heap, twice (the
  // value and the previous one), in every register it reaches.
  if (value.Type() == qvcom::VT_BSTR && value.StringValue().Length() > kMaxScriptText)
    Fail(0, 116, u"Parameter '%pr(%1)%' cannot hold a text of more than %2 characters", id.c_str(),
         qvtext::FormatIntU16(kMaxScriptText).c_str());
  // The format's decimals follow the output units (the input's count as
  // metric until the program start); a register without a format keeps its own.
  int decimals = reg.GetDecimals();
  const int formatIndex = reg.GetFormatIndex();
  if (formatIndex >= 0 && static_cast<std::size_t>(formatIndex) < state_.WordFormatMap->Size())
    decimals = state_.WordFormatMap->GetFormat(formatIndex).GetDecPlaces();
  qvcom::Variant number;
  if (reg.GetValueType() == qvcom::VT_R8 && !qvcom::Failed(qvcom::ChangeType(number, value, qvcom::VT_R8)) &&
      number.Type() == qvcom::VT_R8)
    RefuseUnwritableCoordinate(reg, number.DoubleValue(), decimals);
  reg.SetFromVariant(value, decimals);
  if (outputMode == 1) reg.SetUpdated(1, 1);
  if (outputMode == 2) reg.SetUpdated(0, 1);
}

qvcom::Variant corEngineServices::GetParam(const utlBstring& id, int rounding) {
  return ExistingRegister(id, u"GetParam()").GetAsVariant(rounding);
}

qvcom::Variant corEngineServices::GetParamPrevValue(const utlBstring& id, int rounding) {
  return ExistingRegister(id, u"GetParamPrevValue()").GetPrevAsVariant(rounding);
}

corRegBase& corEngineServices::RegisterMadeIfNeeded(const utlBstring& id, const char16_t* method) {
  // Each new id would be a register the engine keeps to the run's end.
  const auto& registers = state_.RegisterMap->Registers();
  if (registers.size() >= kMaxRegisters && registers.find(id) == registers.end()) {
    state_.Error(0, kTooManyRegisters, kTooManyRegistersText, method, id.c_str(),
                 qvtext::FormatIntU16(static_cast<std::int64_t>(kMaxRegisters)).c_str());
    throw utlReportedError();
  }
  return *state_.RegisterMap->GetRegister(id);
}

int corEngineServices::IsUpdated(const utlBstring& id) { return RegisterMadeIfNeeded(id, u"IsUpdated()").IsUpdated(1); }

void corEngineServices::SetUpdatedProperty(const utlBstring& id, int flag) {
  RegisterMadeIfNeeded(id, u"SetUpdatedProperty()").SetUpdated(flag, 1);
}

double corEngineServices::GetCoordinate(const utlBstring& id) {
  return RegisterMadeIfNeeded(id, u"GetCoordinate()").GetRealEx(2, 1, 0, 0, 0);
}

utlBstring corEngineServices::BlockResponse(const utlBstring& name, int engineState, bool advanced) {
  if (engineState != kStateProcessing)
    Fail(1, 49, u"Cannot use the Core for processing when it is open for modification");
  // The default block stands in for unknown codes elsewhere; here a name
  // must be the option file's own.
  if (!name.empty() && state_.BlockMap->find(name) == state_.BlockMap->end())
    Fail(0, 91, u"Function '%1' refers to command '%br(%2)%' which does not exist.",
         advanced ? u"AdvancedResponse()" : u"StandardResponse()", name.c_str());
  utlBstring text;
  state_.OutputController->BlockText(name, text, advanced ? 1 : 0);
  return text;
}

void corEngineServices::RefuseLongText(std::size_t length, const char16_t* method) {
  if (length <= kMaxScriptText) return;
  Fail(0, kTextTooLong, kTextTooLongText, method, qvtext::FormatIntU16(kMaxScriptText).c_str());
}

void corEngineServices::RefuseLabelCharacters(std::size_t total) {
  if (total <= kMaxLabelCharacters) return;
  Fail(0, kLabelsFull, kLabelsFullText, qvtext::FormatIntU16(static_cast<std::int64_t>(kMaxLabelCharacters)).c_str());
}

void corEngineServices::UserError(const utlBstring& text) {
  state_.Clear();
  state_.SetMessageCategory(utlInfoOutput::kUserError);
  // Read back, the register files its text as the user's error and raises.
  const utlSafePointer<corRegBase> reg = state_.RegisterMap->GetRegister(u"EU");
  reg->SetString(text);
  reg->GetString(1);
  throw utlReportedError();
}

void corEngineServices::UserWarning(const utlBstring& text) {
  state_.Clear();
  // Read back, the register sends its text as the user's warning.
  const utlSafePointer<corRegBase> reg = state_.RegisterMap->GetRegister(u"WU");
  reg->SetString(text);
  reg->GetString(1);
}
