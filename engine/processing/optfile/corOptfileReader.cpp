#include "engine/processing/optfile/corOptfileReader.h"

#include <algorithm>
#include <limits>
#include <string>

#include "compat/text/numbers.h"
#include "engine/foundation/registers/corSharedData.h"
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
  qvxml::Node child = parent;
  for (child.MoveToFirstChild(); child && !child.IsElementNamed(kNamespace, localName); child.MoveToNextSibling()) {
  }
  return child;
}

void corOptfileReader::Fail(int number, const char16_t* format, const char16_t* a1, const char16_t* a2,
                            const char16_t* a3) {
  Target.Output->Error(1, number, format, a1, a2, a3);
  throw 0;
}

void corOptfileReader::FailUnreported() { throw 0; }

namespace {

// The local name of a path "qvl:<name>" that names one child by a plain
// name test, in ASCII; empty for any other path.
std::string PlainChildName(std::u16string_view path) {
  constexpr std::u16string_view prefix = u"qvl:";
  if (!path.starts_with(prefix) || path.size() == prefix.size()) return {};
  std::string name;
  for (const char16_t c : path.substr(prefix.size())) {
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
    if (!plain) return {};
    name.push_back(static_cast<char>(c));
  }
  return name;
}

}  // namespace

qvxml::Node corOptfileReader::RequireChild(const qvxml::Node& parent, std::u16string_view path) {
  // The sections' many single children by a walk, any other path by XPath.
  const std::string plainName = PlainChildName(path);
  qvxml::Node child = plainName.empty() ? parent.SelectSingleNode(path) : Child(parent, plainName);
  if (!child) {
    const utlBstring name(path);
    Fail(corOptfileMessage::kElementMissing, corOptfileMessage::kElementMissingText, name.c_str());
  }
  return child;
}

void corOptfileReader::CheckTransformerCall(std::int32_t result, int isError) {
  if (result == 0) return;
  Target.Output->ReportTransformerMessage(Target.Shared->Transformer.Get(), isError, result);
  throw 0;
}
