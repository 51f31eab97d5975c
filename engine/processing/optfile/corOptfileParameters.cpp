// The parameters section: word formats and the registers bound to them.
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "compat/text/numbers.h"
#include "engine/foundation/formats/corWordFormatMap.h"
#include "engine/foundation/registers/corRegEnum.h"
#include "engine/foundation/registers/corRegPlain.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/processing/optfile/corOptfileMessages.h"
#include "engine/processing/optfile/corOptfileReader.h"

namespace {

using corOptfileAttributes::Row;

// The format attributes that make up the flag word, with their shifts. Each
// row's range is its field's width: a wider value would spill into the next
// field and change another setting.
struct FlagField {
  const corOptfileAttribute* row;
  int shift;
};
constexpr FlagField kFlagFields[] = {
    {&Row("format", u"outputToTape"), 0}, {&Row("format", u"incremental"), 2}, {&Row("format", u"sign"), 3},
    {&Row("format", u"dependency"), 5},   {&Row("format", u"leadZeros"), 7},   {&Row("format", u"trailZeros"), 8},
    {&Row("format", u"decZero"), 9},      {&Row("format", u"intZero"), 11},    {&Row("format", u"exponent"), 13},
    {&Row("format", u"widthMode"), 15},   {&Row("format", u"decSep"), 17},
};

enum class ParameterKind { kParameter, kUserParameter, kGroup };

bool IsParameterElement(const qvxml::Node& element) {
  constexpr std::string_view ns = corOptfileReader::kNamespace;
  return element.IsElementNamed(ns, "param") || element.IsElementNamed(ns, "group") ||
         element.IsElementNamed(ns, "user-param") || element.IsElementNamed(ns, "user-group");
}

ParameterKind KindOf(const qvxml::Node& element) {
  std::string scratch;
  const std::string_view name = element.NameUtf8(scratch);
  if (name == "qvl:user-param") return ParameterKind::kUserParameter;
  if (name == "qvl:group" || name == "qvl:user-group") return ParameterKind::kGroup;
  return ParameterKind::kParameter;
}

// The value type code of a type letter; 0 for any other letter.
int LetterTypeCode(char16_t letter) {
  switch (letter) {
    case u'r': return corRegBase::kReal;
    case u'i': return corRegBase::kInt;
    case u's': return corRegBase::kString;
    default: return 0;
  }
}

// The value type code of a user parameter's `type`, which must be one
// letter exactly; 0 defines none.
int TypeCode(std::u16string_view type) { return type.size() == 1 ? LetterTypeCode(type.front()) : 0; }

// An initial value: a plain register without a type first takes the type
// that the letter names, so that it can hold the value; a typed register
// converts the text by its own type. False, with nothing assigned, for a
// text that a numeric register cannot hold (it would start from 0 or from
// a number cut to 32 bits); blanks alone read as 0, as before.
bool AssignInitialValue(corRegBase& reg, const utlBstring& text, char16_t typeLetter) {
  if (reg.GetKind() == corRegisterMap::kPlain && reg.GetValueType() == qvcom::VT_EMPTY) {
    if (const int code = LetterTypeCode(typeLetter)) reg.DefineType(code);
  }
  const qvcom::VARTYPE type = reg.GetValueType();
  const bool untyped = type == qvcom::VT_EMPTY;
  const bool blank = corOptfileReader::IsBlank(text);
  if (!blank && (type == qvcom::VT_I4 || (untyped && typeLetter == u'i'))) {
    const std::optional<std::int64_t> value = qvtext::ParseInt(text);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max())
      return false;
  } else if (!blank && (type == qvcom::VT_R8 || (untyped && typeLetter == u'r'))) {
    const std::optional<double> value = qvtext::ParseDouble(text);
    if (!value || !std::isfinite(*value)) return false;
  }
  reg.SetFromText(text, typeLetter);
  return true;
}

bool IsLabelRegister(corRegBase& reg) {
  const int kind = reg.GetKind();
  return kind == corRegisterMap::kLabel || kind == corRegisterMap::kContrModel;
}

}  // namespace

void corOptfileReader::ReadParameters(const qvxml::Document& document) {
  DefinedParameters.clear();
  constexpr std::string_view kPath[] = {"option-file", "parameters"};
  constexpr std::string_view kFormat[] = {"format"};
  std::vector<qvxml::Node> formats;
  AllAlong(document.AsNode(), kPath, kFormat, formats);
  int position = 0;
  for (const qvxml::Node& format : formats) {
    const int index = ReadFormat(format, position == 0 ? 1 : 0);
    ReadFormatParameters(format, index);
    ++position;
  }
}

int corOptfileReader::ReadFormat(const qvxml::Node& format, int isFirst) {
  int flagWord = 0;
  for (const FlagField& field : kFlagFields) flagWord |= IntegerOf(format, *field.row) << field.shift;
  return Target.Formats->AddFormat(
      flagWord, IntegerOf(format, Row("format", u"width")), TextOf(format, Row("format", u"mZeroString")),
      IntegerOf(format, Row("format", u"mDecPlaces")), TextOf(format, Row("format", u"iZeroString")),
      IntegerOf(format, Row("format", u"iDecPlaces")), isFirst, RealOf(format, Row("format", u"mScale")),
      RealOf(format, Row("format", u"iScale")));
}

void corOptfileReader::ReadFormatParameters(const qvxml::Node& format, int formatIndex) {
  corRegisterMap& registers = *Target.Registers;
  // The children that "qvl:param | qvl:group | qvl:user-param | qvl:user-group"
  // selects, in document order, by a walk.
  qvxml::Node element = format;
  for (element.MoveToFirstChild(); element; element.MoveToNextSibling()) {
    if (!IsParameterElement(element)) continue;
    const ParameterKind kind = KindOf(element);
    constexpr std::string_view kElement = "param";  // the rows these elements share
    const utlBstring id = TextOf(element, Row(kElement, u"id"));
    RequireFirstDefinition(DefinedParameters, id, element);
    const utlBstring prefix = TextOf(element, Row(kElement, u"prefix"));
    const utlBstring postfix = TextOf(element, Row(kElement, u"postfix"));
    const utlBstring type = TextOf(element, Row(kElement, u"type"));
    const std::optional<int> outputted = WordOf(element, Row(kElement, u"outputted"));
    // The axis is one the machine can have: any other name would bind to no
    // axis, and its words would silently go.
    WordOf(element, Row(kElement, u"axis"));
    const utlBstring axis = TextOf(element, Row(kElement, u"axis"));
    const utlBstring workplaneAxis = TextOf(element, Row(kElement, u"wp-axis"));
    const char16_t typeLetter = type.empty() ? u'\0' : type.front();

    utlSafePointer<corRegBase> reg;
    if (kind == ParameterKind::kGroup) {
      reg = registers.GetOrCreateRegister(id, corRegisterMap::kLabel);
      // A coordinate, rate or other special register has no states to take.
      if (!IsLabelRegister(*reg)) {
        Fail(corOptfileMessage::kGroupOnWrongRegister, corOptfileMessage::kGroupOnWrongRegisterText, id.c_str());
      }
      ReadGroupValues(element, id);
    } else if (axis.empty() && workplaneAxis.empty()) {
      reg = registers.GetOrCreateRegister(id, corRegisterMap::kPlain);
      if (kind == ParameterKind::kUserParameter) {
        registers.AddParameterName(TextOf(element, Row("user-param", u"name")), reg);
        if (const int code = TypeCode(type)) reg->DefineType(code);
      }
      const qvxml::Node initValue = Child(element, "init-value");
      if (initValue && !AssignInitialValue(*reg, Text(initValue), typeLetter))
        FailElement(corOptfileMessage::kBadStartValue, corOptfileMessage::kBadStartValueText, initValue, id.c_str(),
                    Text(initValue).c_str());
    } else {
      registers.CreateRegister(id, corRegisterMap::kDynamic, corRegBase::kReal, 0, 0);
      reg = registers.GetOrCreateRegister(id, corRegisterMap::kPlain);
      const utlBstring& axisName = axis.empty() ? workplaneAxis : axis;
      // Only an axis register carries an axis name and may join the axis lists.
      auto* dynamic = dynamic_cast<corRegDynamic*>(reg.get());
      if (!dynamic) {
        Fail(corOptfileMessage::kAxisOnWrongRegister, corOptfileMessage::kAxisOnWrongRegisterText, id.c_str(),
             axisName.c_str());
      }
      const qvxml::Node initValue = Child(element, "init-value");
      reg->SetFromText(initValue ? Text(initValue) : utlBstring(u"0.0"), u'r');
      dynamic->AxisName = axisName;
      if (!axis.empty()) {
        registers.AxisRegisters.push_back(reg);
      } else {
        registers.WorkplaneAxisRegisters.push_back(reg);
      }
    }

    corWordFormat& wordFormat = Target.Formats->GetFormat(formatIndex);
    // The decimal places of the configured units (the metric ones unless inches).
    reg->SetFormat(formatIndex, prefix, postfix, wordFormat.GetIncremental(), wordFormat.GetDecPlaces());

    if (outputted == 1) {
      reg->SetUpdated(1, 1);
      reg->SetUpdated(1, 0);
    } else if (outputted == 2) {
      reg->SetUpdated(0, 1);
      reg->SetUpdated(0, 0);
    }
  }
}

void corOptfileReader::ReadGroupValues(const qvxml::Node& group, const utlBstring& id) {
  auto& reg = static_cast<corRegEnum&>(*Target.Registers->GetRegister(id));
  utlBstring initialState;
  bool hasInitialState = false;
  std::map<utlBstring, long> states;
  qvxml::Node value = group;
  for (value.MoveToFirstChild(); value; value.MoveToNextSibling()) {
    if (!value.IsElementNamed(kNamespace, "group-value")) continue;
    // A value without its state would be written for a state no one sets.
    const utlBstring state = TextOf(value, Row("group-value", u"state"));
    if (state.empty())
      FailElement(corOptfileMessage::kAttributeMissing, corOptfileMessage::kAttributeMissingText, value, u"state");
    RequireFirstDefinition(states, state, value);
    if (WordOf(value, Row("group-value", u"init")) == 1) {
      initialState = state;
      hasInitialState = true;
    }
    reg.SetLabelValue(state, Text(value));
  }
  if (hasInitialState) reg.SetString(initialState);
}
