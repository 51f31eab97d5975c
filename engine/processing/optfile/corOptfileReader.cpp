#include "engine/processing/optfile/corOptfileReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "compat/text/numbers.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/messages/corInfoOutput.h"
#include "engine/processing/optfile/corOptfileMessages.h"

corOptfileReader::corOptfileReader(const corOptfileTarget& target) : Target(target) {}

corOptfileReader::~corOptfileReader() = default;

corOptfileReader::XmlAccess corOptfileReader::Read(const qvxml::Document* document) {
  if (!document) FailUnreported();
  // White space is kept by every load of the XML layer: texts read as written.

  // The transformer starts from its defaults before the configuration sets it up.
  if (ImxsTrsLink* transformer = Target.Shared->Transformer.Get()) {
    int unused = 0;
    CheckTransformerCall(transformer->Clean(&unused), 0);
  }

  ReadConfiguration(*document);
  ReadParameters(*document);
  ReadTables(*document);
  ReadCommands(*document);
  ReadHeader(*document);
  ReadScript(*document);
  return DetectXmlAccess();
}

utlBstring corOptfileReader::Attribute(const qvxml::Node& element, std::u16string_view name) {
  utlBstring value;
  element.AttributeInto(name, value);
  return value;
}

std::int32_t corOptfileReader::ToInteger(std::u16string_view text) {
  const std::int64_t value = qvtext::ParseIntPrefix(text);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

double corOptfileReader::ToReal(std::u16string_view text) { return qvtext::ParseDoublePrefix(text); }

utlBstring corOptfileReader::Text(const qvxml::Node& element) {
  utlBstring text;
  element.TextInto(text);
  return text;
}

qvxml::Node corOptfileReader::Child(const qvxml::Node& parent, std::string_view localName) {
  return FirstAlong(parent, std::span(&localName, 1));
}

void corOptfileReader::Fail(int number, const char16_t* format, const char16_t* a1, const char16_t* a2,
                            const char16_t* a3, const char16_t* a4, const char16_t* a5, const char16_t* a6) {
  Target.Output->Error(1, number, format, a1, a2, a3, a4, a5, a6);
  throw utlReportedError();
}

utlBstring corOptfileReader::ElementName(const qvxml::Node& element) {
  std::string scratch;
  return utlBstring::FromUtf8(element.NameUtf8(scratch));
}

utlBstring corOptfileReader::LineOf(const qvxml::Node& element) {
  return utlBstring::FromInt(static_cast<int>(element.Line()));
}

void corOptfileReader::FailAttribute(int number, const char16_t* format, const qvxml::Node& element,
                                     std::u16string_view attribute, const char16_t* a4, const char16_t* a5,
                                     const char16_t* a6) {
  const utlBstring name(attribute);
  Fail(number, format, name.c_str(), ElementName(element).c_str(), LineOf(element).c_str(), a4, a5, a6);
}

void corOptfileReader::FailElement(int number, const char16_t* format, const qvxml::Node& element, const char16_t* a3,
                                   const char16_t* a4) {
  Fail(number, format, ElementName(element).c_str(), LineOf(element).c_str(), a3, a4);
}

void corOptfileReader::RequireFirstDefinition(std::map<utlBstring, long>& seen, const utlBstring& id,
                                              const qvxml::Node& element) {
  const auto [first, isFirst] = seen.emplace(id, element.Line());
  if (isFirst) return;
  const utlBstring firstLine = utlBstring::FromInt(static_cast<int>(first->second));
  FailElement(corOptfileMessage::kDuplicateId, corOptfileMessage::kDuplicateIdText, element, id.c_str(),
              firstLine.c_str());
}

bool corOptfileReader::IsBlank(std::u16string_view text) {
  return text.find_first_not_of(u" \t\r\n") == std::u16string_view::npos;
}

std::int32_t corOptfileReader::IntegerAttribute(const qvxml::Node& element, std::u16string_view name) {
  const utlBstring text = Attribute(element, name);
  if (IsBlank(text)) return 0;
  if (qvtext::ParseInt(text)) return ToInteger(text);
  // A whole number written with a fraction of zeros ("3.0") is that number;
  // any other fraction is no count.
  const std::optional<double> real = qvtext::ParseDouble(text);
  if (!real || !std::isfinite(*real))
    FailAttribute(corOptfileMessage::kNotANumber, corOptfileMessage::kNotANumberText, element, name, text.c_str());
  if (*real != std::trunc(*real))
    FailAttribute(corOptfileMessage::kNotAWholeNumber, corOptfileMessage::kNotAWholeNumberText, element, name,
                  text.c_str());
  return static_cast<std::int32_t>(std::clamp(*real, -2147483648.0, 2147483647.0));
}

std::int32_t corOptfileReader::IntegerAttributeBetween(const qvxml::Node& element, std::u16string_view name,
                                                       std::int32_t minimum, std::int32_t maximum) {
  const std::int32_t value = IntegerAttribute(element, name);
  if (value < minimum || value > maximum) {
    const utlBstring low = utlBstring::FromInt(minimum);
    const utlBstring high = utlBstring::FromInt(maximum);
    const utlBstring text = Attribute(element, name);
    FailAttribute(corOptfileMessage::kOutOfRange, corOptfileMessage::kOutOfRangeText, element, name, low.c_str(),
                  high.c_str(), text.c_str());
  }
  return value;
}

double corOptfileReader::RealAttribute(const qvxml::Node& element, std::u16string_view name) {
  const utlBstring text = Attribute(element, name);
  if (IsBlank(text)) return 0.0;
  const std::optional<double> value = qvtext::ParseDouble(text);
  // NaN or an infinity is no setting either.
  if (!value || !std::isfinite(*value))
    FailAttribute(corOptfileMessage::kNotANumber, corOptfileMessage::kNotANumberText, element, name, text.c_str());
  return *value;
}

void corOptfileReader::FailUnreported() { throw utlReportedError(); }

namespace {

// The local names of a path of plain name tests ("qvl:a/qvl:b", with a
// leading "/" from the document), in ASCII; false for any other path.
// `steps` keeps its strings' room from call to call; `count` says how many
// hold this path's names.
bool PlainSteps(std::u16string_view path, bool& absolute, std::vector<std::string>& steps, std::size_t& count) {
  constexpr std::u16string_view prefix = u"qvl:";
  absolute = path.starts_with(u'/');
  if (absolute) path.remove_prefix(1);
  count = 0;
  while (true) {
    if (!path.starts_with(prefix)) return false;
    path.remove_prefix(prefix.size());
    if (count == steps.size()) steps.emplace_back();
    std::string& name = steps[count++];
    name.clear();
    while (!path.empty() && path.front() != u'/') {
      const char16_t c = path.front();
      const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
      if (!plain) return false;
      name.push_back(static_cast<char>(c));
      path.remove_prefix(1);
    }
    if (name.empty()) return false;
    if (path.empty()) return true;
    path.remove_prefix(1);
  }
}

}  // namespace

qvxml::Node corOptfileReader::FirstAlong(const qvxml::Node& from, std::span<const std::string_view> steps) {
  if (steps.empty()) return from;
  qvxml::Node child = from;
  for (child.MoveToFirstChild(); child; child.MoveToNextSibling()) {
    if (!child.IsElementNamed(kNamespace, steps.front())) continue;
    if (qvxml::Node found = FirstAlong(child, steps.subspan(1))) return found;
  }
  return {};
}

void corOptfileReader::AllAlong(const qvxml::Node& from, std::span<const std::string_view> steps,
                                std::span<const std::string_view> lastNames, std::vector<qvxml::Node>& found) {
  qvxml::Node child = from;
  for (child.MoveToFirstChild(); child; child.MoveToNextSibling()) {
    if (!steps.empty()) {
      if (child.IsElementNamed(kNamespace, steps.front())) AllAlong(child, steps.subspan(1), lastNames, found);
      continue;
    }
    for (const std::string_view name : lastNames) {
      if (child.IsElementNamed(kNamespace, name)) {
        found.push_back(child);
        break;
      }
    }
  }
}

qvxml::Node corOptfileReader::RequireChild(const qvxml::Node& parent, std::u16string_view path) {
  // Paths of plain steps, which are all the sections use, by a walk; any
  // other path by XPath.
  constexpr std::size_t kMaxSteps = 8;
  bool absolute = false;
  std::size_t count = 0;
  qvxml::Node child;
  if (PlainSteps(path, absolute, StepScratch, count) && count <= kMaxSteps) {
    std::string_view steps[kMaxSteps];
    for (std::size_t i = 0; i < count; ++i) steps[i] = StepScratch[i];
    child = FirstAlong(absolute ? parent.OwnerDocument().AsNode() : parent, std::span(steps, count));
  } else {
    child = parent.SelectSingleNode(path);
  }
  if (!child) {
    const utlBstring name(path);
    Fail(corOptfileMessage::kElementMissing, corOptfileMessage::kElementMissingText, name.c_str());
  }
  return child;
}

void corOptfileReader::CheckTransformerCall(std::int32_t result, int isError) {
  if (result == 0) return;
  Target.Output->ReportTransformerMessage(Target.Shared->Transformer.Get(), isError, result);
  throw utlReportedError();
}
