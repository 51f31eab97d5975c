/*
 * Turns a loaded option-file document into engine state through the links in Target, and supplies
 * the shared tools for walking elements, converting attributes and reporting errors. Read drives
 * one pass: it resets the linked transformer, runs the sections in a fixed order and then derives
 * the XML access. Attribute values are checked against a table row that carries the range, the
 * allowed words and the value used when the attribute is absent. Errors surface as a thrown
 * utlReportedError, so a helper that returns normally has delivered an acceptable value. Nothing
 * is rolled back on a throw, so sections read earlier keep their effect.
 */
#include "engine/processing/optfile/corOptfileReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "compat/text/numbers.h"
#include "compat/text/path_text.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/messages/corInfoOutput.h"
#include "engine/processing/optfile/corOptfileMessages.h"

// The target is copied, but its members are links, so reads still change the engine's own objects.
// Shared must be set before Read, which goes through it without a test, and Output before anything
// can be reported.
corOptfileReader::corOptfileReader(const corOptfileTarget& target) : Target(target) {}

corOptfileReader::~corOptfileReader() = default;

corOptfileReader::XmlAccess corOptfileReader::Read(const qvxml::Document* document) {
  if (!document) FailUnreported();
  // White space is kept by every load of the XML layer: texts read as written.

  // The transformer starts from its defaults before the configuration sets it up.
  if (ImxsTrsLink* transformer = Target.Shared->Transformer.Get()) {
    // Clean needs somewhere to put its count; only its result code matters here.
    int unused = 0;
    CheckTransformerCall(transformer->Clean(&unused), 0);
  }

  ReadConfiguration(*document);
  ReadParameters(*document);
  ReadTables(*document);
  ReadCommands(*document);
  ReadHeader(*document);
  ReadScript(*document);
  CheckCommandsCanRun(*document);
  return DetectXmlAccess();
}

// The result of the lookup is dropped, so a caller cannot tell an absent attribute from an empty
// one. Where that matters, use TextOf, NumberOf or WordOf, which test it.
utlBstring corOptfileReader::Attribute(const qvxml::Node& element, std::u16string_view name) {
  utlBstring value;
  element.AttributeInto(name, value);
  return value;
}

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
  // Every argument comes from the file (a value, an id, a name): shown
  // escaped as a file name is, so that a "&#10;" in a value starts no new
  // console line.
  const auto shown = [](const char16_t* text) {
    return text ? utlBstring(qvtext::PathForMessage(std::u16string_view(text))) : utlBstring();
  };
  const utlBstring s1 = shown(a1), s2 = shown(a2), s3 = shown(a3), s4 = shown(a4), s5 = shown(a5), s6 = shown(a6);
  // An argument that was not given stays null instead of becoming empty text, so Error can still
  // tell the two apart. The escaped copies are named locals because the pointers handed on point
  // into them until Error returns.
  const auto pass = [](const char16_t* given, const utlBstring& text) { return given ? text.c_str() : nullptr; };
  Target.Output->Error(1, number, format, pass(a1, s1), pass(a2, s2), pass(a3, s3), pass(a4, s4), pass(a5, s5),
                       pass(a6, s6));
  throw utlReportedError();
}

utlBstring corOptfileReader::ElementName(const qvxml::Node& element) {
  std::string scratch;
  return utlBstring::FromUtf8(element.NameUtf8(scratch));
}

utlBstring corOptfileReader::LineOf(const qvxml::Node& element) {
  return utlBstring::FromInt(static_cast<int>(element.Line()));
}

// The first three message arguments are fixed as attribute, element and line, so a format used
// here finds its own extras from the fourth on. FailElement fixes only element and line, and its
// extras start at the third.
void corOptfileReader::FailAttribute(int number, const char16_t* format, const qvxml::Node& element,
                                     std::u16string_view attribute, const char16_t* a4, const char16_t* a5,
                                     const char16_t* a6) {
  // A string view need not end in a null character, so the name is copied before its c_str is
  // passed on.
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

// Empty text counts as blank too. Only the four XML white space characters are skipped, so a
// no-break space is content.
bool corOptfileReader::IsBlank(std::u16string_view text) {
  return text.find_first_not_of(u" \t\r\n") == std::u16string_view::npos;
}

namespace {

// A bound of a range as a reader writes it: 1000000000, 0.000001, -1.
utlBstring BoundText(double bound) {
  // Takes the fewest decimals that parse back to exactly the same number: 0.000001 gives "0" at no
  // places and first matches at six. A bound such as 1e-20 is still zero at 17 places and falls
  // through to the shortest form.
  for (int places = 0; places <= 17; ++places) {
    const std::u16string text = qvtext::FormatDoubleU16(bound, 'f', places);
    if (qvtext::ParseDouble(text) == bound) return utlBstring(text);
  }
  return utlBstring(qvtext::FormatDoubleShortestU16(bound));
}

// The words of a row as a message lists them: 'MM', 'INCH', 'THE SAME'.
utlBstring WordList(const corOptfileAttribute& row) {
  utlBstring list;
  for (const corOptfileWord& word : row.words) {
    if (!list.empty()) list += u", ";
    list += u"'";
    list += word.text;
    list += u"'";
  }
  return list;
}

}  // namespace

// Required means present: an attribute that is there but empty passes and yields empty text.
utlBstring corOptfileReader::TextOf(const qvxml::Node& element, const corOptfileAttribute& row) {
  utlBstring text;
  if (!element.AttributeInto(row.name, text) && row.required)
    FailElement(corOptfileMessage::kAttributeMissing, corOptfileMessage::kAttributeMissingText, element,
                utlBstring(row.name).c_str());
  return text;
}

// The checks run from presence to number, whole number and range, so each message can rely on the
// earlier ones having passed. A blank value in a row with emptyIsAbsent is treated as missing,
// which for a required row is an error.
std::optional<double> corOptfileReader::NumberOf(const qvxml::Node& element, const corOptfileAttribute& row) {
  utlBstring text;
  const bool present = element.AttributeInto(row.name, text);
  if (!present || (row.emptyIsAbsent && IsBlank(text))) {
    if (row.required)
      FailElement(corOptfileMessage::kAttributeMissing, corOptfileMessage::kAttributeMissingText, element,
                  utlBstring(row.name).c_str());
    return std::nullopt;
  }
  const std::optional<double> value = qvtext::ParseDouble(text);
  // NaN or an infinity is no setting either.
  if (!value || !std::isfinite(*value))
    FailAttribute(corOptfileMessage::kNotANumber, corOptfileMessage::kNotANumberText, element, row.name, text.c_str());
  // The value is tested, not its spelling: 3.0 is whole, 2.5 is not.
  if (row.type == corOptfileValueType::kInteger && *value != std::trunc(*value))
    FailAttribute(corOptfileMessage::kNotAWholeNumber, corOptfileMessage::kNotAWholeNumberText, element, row.name,
                  text.c_str());
  if (row.type == corOptfileValueType::kScale) {
    // A format of texts needs no scale; one given as 0 would write every value as 0.
    if (*value == 0.0) FailAttribute(corOptfileMessage::kZero, corOptfileMessage::kZeroText, element, row.name);
    // The limits of a scale apply to its size, so its sign is free: with limits 0.001 and 1000,
    // -25.4 is accepted.
    const double size = std::fabs(*value);
    if (size < row.minimum || size > row.maximum)
      FailAttribute(corOptfileMessage::kScaleOutOfRange, corOptfileMessage::kScaleOutOfRangeText, element, row.name,
                    BoundText(row.minimum).c_str(), BoundText(row.maximum).c_str(), text.c_str());
  } else if (*value < row.minimum || *value > row.maximum) {
    FailAttribute(corOptfileMessage::kOutOfRange, corOptfileMessage::kOutOfRangeText, element, row.name,
                  BoundText(row.minimum).c_str(), BoundText(row.maximum).c_str(), text.c_str());
  }
  return value;
}

std::int32_t corOptfileReader::IntegerOf(const qvxml::Node& element, const corOptfileAttribute& row) {
  // A whole number within its row's range; the header's dates, whose range
  // goes further, are read as reals.
  const double value = NumberOf(element, row).value_or(row.absent);
  // Converting a double outside the range of the integer type is undefined in C++, so the value is
  // limited first; 4294967296 would become 2147483647. The row's absent value passes through here
  // as well, without a range check.
  return static_cast<std::int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

double corOptfileReader::RealOf(const qvxml::Node& element, const corOptfileAttribute& row) {
  return NumberOf(element, row).value_or(row.absent);
}

std::optional<int> corOptfileReader::WordOf(const qvxml::Node& element, const corOptfileAttribute& row) {
  utlBstring text;
  if (!element.AttributeInto(row.name, text)) {
    if (row.required)
      FailElement(corOptfileMessage::kAttributeMissing, corOptfileMessage::kAttributeMissingText, element,
                  utlBstring(row.name).c_str());
    // No value tells the caller to leave its current setting untouched, unlike the row's absent
    // value, which replaces it.
    if (row.absentKeeps) return std::nullopt;
    return static_cast<int>(row.absent);
  }
  // Only the copy is upper-cased, so the error below still shows the text as the file has it. Just
  // a to z are changed, and the row's words must be in capitals to match.
  utlBstring compared = text;
  if (row.upperCased) {
    for (char16_t& c : compared)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  for (const corOptfileWord& word : row.words)
    if (compared == word.text) return word.value;
  FailAttribute(corOptfileMessage::kNotAWord, corOptfileMessage::kNotAWordText, element, row.name,
                WordList(row).c_str(), text.c_str());
}

// Throws the same type as Fail, so both unwind alike; only the filed message differs.
void corOptfileReader::FailUnreported() { throw utlReportedError(); }

namespace {

// The local names of a path of plain name tests ("qvl:a/qvl:b", with a
// leading "/" from the document), in ASCII; false for any other path.
// `steps` keeps its strings' room from call to call; `count` says how many
// hold this path's names.
bool PlainSteps(std::u16string_view path, bool& absolute, std::vector<std::string>& steps, std::size_t& count) {
  // The prefix is matched as literal text, and the walk then tests for kNamespace, so the two must
  // stand for the same namespace.
  constexpr std::u16string_view prefix = u"qvl:";
  absolute = path.starts_with(u'/');
  if (absolute) path.remove_prefix(1);
  count = 0;
  while (true) {
    // Each step must begin with the prefix, which also turns away "//qvl:a" and a path ending in a
    // slash. On false, the count and the names may be half filled and must not be used.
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
  // With no steps left, the node reached is the answer; this ends the recursion.
  if (steps.empty()) return from;
  qvxml::Node child = from;
  for (child.MoveToFirstChild(); child; child.MoveToNextSibling()) {
    if (!child.IsElementNamed(kNamespace, steps.front())) continue;
    // A match whose subtree lacks the remaining steps does not end the search. For a/b with two a
    // elements of which only the second holds a b, the loop goes on and returns that b.
    if (qvxml::Node found = FirstAlong(child, steps.subspan(1))) return found;
  }
  return {};
}

void corOptfileReader::AllAlong(const qvxml::Node& from, std::span<const std::string_view> steps,
                                std::span<const std::string_view> lastNames, std::vector<qvxml::Node>& found) {
  qvxml::Node child = from;
  for (child.MoveToFirstChild(); child; child.MoveToNextSibling()) {
    // While steps remain, this level is only passed through; the last names are tested solely
    // among the children of nodes that matched every step.
    if (!steps.empty()) {
      if (child.IsElementNamed(kNamespace, steps.front())) AllAlong(child, steps.subspan(1), lastNames, found);
      continue;
    }
    for (const std::string_view name : lastNames) {
      if (child.IsElementNamed(kNamespace, name)) {
        found.push_back(child);
        // One match is enough, so a name listed twice does not add the same node twice.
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
    // The views point into StepScratch, which must not change until the walk is done; FirstAlong
    // does not touch it.
    for (std::size_t i = 0; i < count; ++i) steps[i] = StepScratch[i];
    // An absolute path starts at the document node, whose child is the root element, so its first
    // step names the root itself.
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
  // Any nonzero result ends the read, including positive codes such as S_FALSE (1), which COM
  // counts as success.
  if (result == 0) return;
  Target.Output->ReportTransformerMessage(Target.Shared->Transformer.Get(), isError, result);
  throw utlReportedError();
}
