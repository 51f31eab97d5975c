// The table of the option file's attributes against both example machines:
// every attribute they hold has its row, and every number or word they hold,
// given an odd value, is refused naming the attribute, its element and its
// line, or read where the table takes that value (an item flag left empty
// takes its word format's, a header date past the year 9999 shows that
// year's last day).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compat/text/numbers.h"
#include "compat/text/unicode.h"
#include "engine/processing/optfile/corOptfileAttributes.h"
#include "engine/processing/optfile/corOptfileMessages.h"
#include "engine/processing/optfile/testing/ExampleOptionFile.h"

namespace {

namespace msg = corOptfileMessage;
using T = corOptfileValueType;

constexpr const char* kExamples[] = {"mill3axis.qvopt", "mill5axis_ac.qvopt"};

// The first element of each kind with each attribute, with its local name,
// in document order.
struct Occurrence {
  qvxml::Node element;
  std::string localName;
  std::u16string attribute;
};

void Collect(const qvxml::Node& node, std::vector<Occurrence>& found) {
  for (qvxml::Node child = node.FirstChild(); child; child = child.NextSibling()) {
    if (child.Type() != qvxml::NodeType::kElement) continue;
    const std::string localName(child.BaseNameUtf8());
    const qvxml::NodeList attributes = child.Attributes();
    for (std::size_t i = 0; i < attributes.Length(); ++i) {
      const std::u16string name(attributes.Item(i).Name().View());
      if (name.starts_with(u"xmlns")) continue;
      bool seen = false;
      for (const Occurrence& o : found) seen = seen || (o.localName == localName && o.attribute == name);
      if (!seen) found.push_back({child, localName, name});
    }
    Collect(child, found);
  }
}

qvxml::Document Example(const char* name) {
  qvxml::Document document;
  EXPECT_TRUE(document.LoadBytes(qvtest::ExampleFileText(name))) << name;
  EXPECT_EQ(document.SetSelectionNamespaces(u"xmlns:qvl='urn:Kerrow'"), qvcom::S_OK);
  return document;
}

std::string Number(double value) {
  std::string text = qvtext::Utf16ToUtf8(qvtext::FormatDoubleShortestU16(value));
  return text;
}

// An odd value for a row, and the message that refuses it (0: read).
struct Odd {
  std::string what;
  std::string text;
  int refusal;
  // How the message shows the value, where not as written.
  std::string shown = text;
};

std::vector<Odd> OddValues(const corOptfileAttribute& row) {
  std::vector<Odd> odd;
  if (row.type == T::kWord) {
    bool emptyIsWord = false;
    for (const corOptfileWord& word : row.words) emptyIsWord = emptyIsWord || word.text.empty();
    odd.push_back({"empty", "", emptyIsWord ? 0 : msg::kNotAWord});
    for (const char* text : {"  ", "abc", "NaN", "inf", "0x10", "1,5", "1e300"})
      odd.push_back({text, text, msg::kNotAWord});
    odd.push_back({"control characters", "ON\n\x1B[2J", msg::kNotAWord, "ON\\x0A\\x1B[2J"});
    return odd;
  }
  const int emptyRefusal = row.emptyIsAbsent ? 0 : msg::kNotANumber;
  odd.push_back({"empty", "", emptyRefusal});
  odd.push_back({"blank", "  ", emptyRefusal});
  for (const char* text : {"abc", "NaN", "inf", "-inf", "0x10", "1,5", "12abc"})
    odd.push_back({text, text, msg::kNotANumber});
  // Digits a double cannot hold are no number: not infinity, not 0.
  odd.push_back({"400 digits", std::string(400, '9'), msg::kNotANumber});
  odd.push_back({"1e400", "1e400", msg::kNotANumber});
  odd.push_back({"1e-400", "1e-400", msg::kNotANumber});
  // Shown escaped: a value's newline starts no console line.
  odd.push_back({"control characters", "1\n2\x1B[2J", msg::kNotANumber, "1\\x0A2\\x1B[2J"});
  odd.push_back({"tiny fraction", "0." + std::string(400, '0') + "1", msg::kNotANumber});
  if (row.type == T::kScale) {
    odd.push_back({"below", "0.0000001", msg::kScaleOutOfRange});
    odd.push_back({"above", "-2000000", msg::kScaleOutOfRange});
    odd.push_back({"huge", "1e300", msg::kScaleOutOfRange});
    return odd;
  }
  odd.push_back({"below", Number(row.minimum - 1), msg::kOutOfRange});
  if (row.maximum < 1e300) {
    odd.push_back({"above", Number(row.maximum + 1), msg::kOutOfRange});
    odd.push_back({"huge", "1e300", msg::kOutOfRange});
  } else {
    odd.push_back({"huge", "1e300", 0});
  }
  if (row.type == T::kInteger) odd.push_back({"fraction", "0.5", msg::kNotAWholeNumber});
  return odd;
}

TEST(OptionFileAttributes, EveryAttributeOfTheExamplesHasItsRow) {
  for (const char* name : kExamples) {
    const qvxml::Document document = Example(name);
    std::vector<Occurrence> found;
    Collect(document.AsNode(), found);
    EXPECT_GT(found.size(), 100u) << name;
    for (const Occurrence& o : found)
      EXPECT_NE(corOptfileAttributes::Find(o.localName, o.attribute), nullptr)
          << name << ": " << o.localName << " " << qvtext::Utf16ToUtf8(o.attribute);
  }
}

TEST(OptionFileAttributes, OddValuesOfTheExamplesAreRefusedNamingElementAttributeAndLine) {
  for (const char* name : kExamples) {
    const qvxml::Document document = Example(name);
    std::vector<Occurrence> found;
    Collect(document.AsNode(), found);
    qvtest::OptfileEngine e;
    ASSERT_TRUE(e.Read(document)) << name << ": " << e.LastError();
    for (const Occurrence& o : found) {
      const corOptfileAttribute* row = corOptfileAttributes::Find(o.localName, o.attribute);
      if (!row || row->type == T::kText) continue;
      const std::string attribute = qvtext::Utf16ToUtf8(o.attribute);
      const std::u16string original(o.element.GetAttribute(o.attribute).View());
      for (const Odd& odd : OddValues(*row)) {
        SCOPED_TRACE(std::string(name) + ": " + o.localName + " " + attribute + " " + odd.what + " '" + odd.text + "'");
        ASSERT_EQ(o.element.SetAttribute(o.attribute, qvtext::Utf8ToUtf16(odd.text)), qvcom::S_OK);
        e.Reset();
        if (odd.refusal == 0) {
          EXPECT_TRUE(e.Read(document)) << e.LastError();
        } else {
          const auto report = e.ReadFailing(document, odd.refusal);
          ASSERT_GE(report.args.size(), 3u);
          EXPECT_EQ(qvtext::Utf16ToUtf8(report.args[0]), attribute);
          EXPECT_EQ(qvtext::Utf16ToUtf8(report.args[1]), "qvl:" + o.localName);
          EXPECT_EQ(qvtext::Utf16ToUtf8(report.args[2]), std::to_string(o.element.Line()));
          EXPECT_EQ(qvtext::Utf16ToUtf8(report.args.back()), odd.shown) << "the value as written";
        }
        ASSERT_EQ(o.element.SetAttribute(o.attribute, original), qvcom::S_OK);
      }
    }
  }
}

}  // namespace
