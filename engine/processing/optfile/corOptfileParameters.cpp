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

// The format attributes that make up the flag word, with their shifts and
// widths. A value wider than its field would spill into the next field and
// change another setting: it is refused.
struct FlagField {
  std::u16string_view attribute;
  int shift;
  int bits;
};
constexpr FlagField kFlagFields[] = {
    {u"outputToTape", 0, 2}, {u"incremental", 2, 1}, {u"sign", 3, 2},    {u"dependency", 5, 2},
    {u"leadZeros", 7, 1},    {u"trailZeros", 8, 1},  {u"decZero", 9, 2}, {u"intZero", 11, 2},
    {u"exponent", 13, 2},    {u"widthMode", 15, 2},  {u"decSep", 17, 2},
};

// Decimal places beyond those a double holds would write digits that are noise.
constexpr std::int32_t kMaxDecimalPlaces = 15;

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
  for (const FlagField& field : kFlagFields) {
    const std::int32_t value = IntegerAttributeBetween(format, field.attribute, 0, (1 << field.bits) - 1);
    flagWord |= value << field.shift;
  }
  const std::int32_t width = IntegerAttributeBetween(format, u"width", 0, std::numeric_limits<std::int32_t>::max());
  const std::int32_t metricPlaces = IntegerAttributeBetween(format, u"mDecPlaces", 0, kMaxDecimalPlaces);
  const std::int32_t inchPlaces = IntegerAttributeBetween(format, u"iDecPlaces", 0, kMaxDecimalPlaces);
  return Target.Formats->AddFormat(flagWord, width, Attribute(format, u"mZeroString"), metricPlaces,
                                   Attribute(format, u"iZeroString"), inchPlaces, isFirst,
                                   ScaleAttribute(format, u"mScale"), ScaleAttribute(format, u"iScale"));
}

double corOptfileReader::ScaleAttribute(const qvxml::Node& format, std::u16string_view name) {
  // A format of texts needs no scale; one given as 0 would write every value as 0.
  const double scale = RealAttribute(format, name);
  if (scale == 0.0 && format.HasAttribute(name))
    FailAttribute(corOptfileMessage::kZero, corOptfileMessage::kZeroText, format, name);
  // 1e-300 would write every value as 0 just as well.
  const double size = std::fabs(scale);
  if (scale != 0.0 && (size < corOptfileMessage::kMinScale || size > corOptfileMessage::kMaxScale))
    FailAttribute(corOptfileMessage::kScaleOutOfRange, corOptfileMessage::kScaleOutOfRangeText, format, name,
                  u"0.000001", u"1000000", Attribute(format, name).c_str());
  return scale;
}

void corOptfileReader::ReadFormatParameters(const qvxml::Node& format, int formatIndex) {
  corRegisterMap& registers = *Target.Registers;
  // The children that "qvl:param | qvl:group | qvl:user-param | qvl:user-group"
  // selects, in document order, by a walk.
  qvxml::Node element = format;
  for (element.MoveToFirstChild(); element; element.MoveToNextSibling()) {
    if (!IsParameterElement(element)) continue;
    const ParameterKind kind = KindOf(element);
    const utlBstring id = Attribute(element, u"id");
    RequireFirstDefinition(DefinedParameters, id, element);
    const utlBstring prefix = Attribute(element, u"prefix");
    const utlBstring postfix = Attribute(element, u"postfix");
    const utlBstring type = Attribute(element, u"type");
    const utlBstring outputted = Attribute(element, u"outputted");
    const utlBstring axis = Attribute(element, u"axis");
    const utlBstring workplaneAxis = Attribute(element, u"wp-axis");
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
        registers.AddParameterName(Attribute(element, u"name"), reg);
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

    if (!outputted.empty() && outputted != u"1" && outputted != u"2")
      IntegerAttributeBetween(element, u"outputted", 1, 2);
    if (outputted == u"1") {
      reg->SetUpdated(1, 1);
      reg->SetUpdated(1, 0);
    } else if (outputted == u"2") {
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
    const utlBstring state = Attribute(value, u"state");
    // A value without its state would be written for a state no one sets.
    if (state.empty())
      FailElement(corOptfileMessage::kAttributeMissing, corOptfileMessage::kAttributeMissingText, value, u"state");
    RequireFirstDefinition(states, state, value);
    if (Attribute(value, u"init") == u"true") {
      initialState = state;
      hasInitialState = true;
    }
    reg.SetLabelValue(state, Text(value));
  }
  if (hasInitialState) reg.SetString(initialState);
}
