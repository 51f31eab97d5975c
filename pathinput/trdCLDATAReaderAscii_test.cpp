// Fields and declarations of ASCII CLDATA, read one by one.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include "compat/testing/locale_guard.h"
#include "engine/foundation/util/utlReportedError.h"
#include "pathinput/testing/AsciiRun.h"
#include "pathinput/testing/CldataText.h"
#include "pathinput/trdNumbers.h"

namespace {

using trdtest::AsciiRunner;

// A runner whose reader stands at the first data word of a record holding
// `fields`, after the declaration.
class FieldReader {
 public:
  FieldReader(const std::string& declaration, const std::string& fields,
              const std::string& header = "I     9I     1I  2000I  1009")
      : text_(declaration + "\n" + header + fields + ";") {
    reader().BeginInput(text_);
    reader().ReadFieldFormat();
    reader().ReadRecordHeader();
  }
  trdCLDATAReaderAscii& reader() { return runner_.Reader(); }

 private:
  AsciiRunner runner_;
  std::string text_;
};

TEST(AsciiFormat, TheDeclarationSetsTheWidths) {
  struct Case {
    const char* declaration;
    int integer, text, mantissa, exponent;
  } const cases[] = {
      {";I6A8F25;", 6, 8, 5, 2},
      {";I6A8F19;", 6, 8, 9, 1},
      {";F312A16I10;", 10, 16, 12, 3},
      {";;", -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    AsciiRunner runner;
    const std::string text = c.declaration;
    runner.Reader().BeginInput(text);
    runner.Reader().ReadFieldFormat();
    EXPECT_EQ(runner.Reader().integerWidth(), c.integer) << c.declaration;
    EXPECT_EQ(runner.Reader().textWidth(), c.text) << c.declaration;
    EXPECT_EQ(runner.Reader().mantissaDigits(), c.mantissa) << c.declaration;
    EXPECT_EQ(runner.Reader().exponentDigits(), c.exponent) << c.declaration;
  }
}

TEST(AsciiFormat, RealFieldsGiveValueAndText) {
  struct Case {
    const char* declaration;
    const char* field;
    double value;
    const char16_t* text;
  } const cases[] = {
      {";I6A8F25;", "F-12345+03", -123.45, u"-0.12345E+03"},
      {";I6A8F25;", "F+50000-01", 0.05, u"+0.50000E-01"},
      {";I6A8F19;", "F+123456789+3", 123.456789, u"+0.123456789E+3"},
      {";I6A8F25;", "F 00000+00", 0.0, u" 0.00000E+00"},
      // An integer field where a real is read gives its value.
      {";I6A8F25;", "I   -42", -42.0, u"-42"},
  };
  for (const Case& c : cases) {
    FieldReader value(c.declaration, c.field);
    EXPECT_DOUBLE_EQ(value.reader().ReadReal(), c.value) << c.field;
    EXPECT_EQ(value.reader().TypeLetter(), ';') << c.field;
    FieldReader text(c.declaration, c.field);
    utlBstring out = u"old";
    text.reader().ReadRealText(out);
    EXPECT_EQ(out, c.text) << c.field;
  }
}

// The values are read straight from the bytes; they must be those of the
// fields' texts to the last bit, for every shape of declaration: a short
// mantissa, nine and nineteen digits (read at once when the power of ten
// is exact), twenty-one digits and three-digit exponents (read as text).
TEST(AsciiFormat, RealValuesAreThoseOfTheirTexts) {
  struct Shape {
    int mantissa, exponent;
  } const shapes[] = {{5, 2}, {9, 2}, {16, 2}, {19, 1}, {19, 2}, {21, 2}, {12, 3}};
  std::mt19937_64 random(29);
  for (const Shape& shape : shapes) {
    const std::string declaration = ";I6A8F" + std::to_string(shape.exponent) + std::to_string(shape.mantissa) + ";";
    std::vector<std::string> fields;
    const auto add = [&](char sign, const std::string& digits, char exponentSign, int exponent) {
      std::string exponentDigits = std::to_string(exponent);
      exponentDigits.insert(0, static_cast<std::size_t>(shape.exponent) - exponentDigits.size(), '0');
      fields.push_back("F" + std::string(1, sign) + digits + exponentSign + exponentDigits);
    };
    const int maxExponent = shape.exponent == 1 ? 9 : shape.exponent == 2 ? 99 : 330;
    // Beyond it a value overflows the double: an error of its own (below).
    const int maxPositive = std::min(maxExponent, 308);
    // Edges: zero of either sign, all nines, a lone last digit, 2^53 and
    // its neighbours, the largest and smallest exponents, and the powers of
    // ten where the exact road ends.
    const std::string nines(static_cast<std::size_t>(shape.mantissa), '9');
    std::string last(static_cast<std::size_t>(shape.mantissa), '0');
    last.back() = '1';
    for (const char sign : {'+', '-', ' '}) {
      add(sign, std::string(static_cast<std::size_t>(shape.mantissa), '0'), '+', 0);
      add(sign, std::string(static_cast<std::size_t>(shape.mantissa), '0'), '-', maxExponent);
      add(sign, nines, '+', maxPositive);
      add(sign, nines, '-', maxExponent);
      add(sign, last, '+', 0);
    }
    for (const char* bound : {"9007199254740991", "9007199254740992", "9007199254740993", "9007199254740995"}) {
      const std::string text(bound);
      if (text.size() > static_cast<std::size_t>(shape.mantissa)) continue;
      const std::string digits = text + std::string(static_cast<std::size_t>(shape.mantissa) - text.size(), '0');
      for (int power = 0; power <= std::min(maxExponent, 45); ++power) {
        add('+', digits, '+', power);
        add('-', digits, '-', power);
      }
    }
    for (int power = 0; power <= std::min(maxExponent, 45); ++power) {
      add('+', last, '+', power);
      add('+', last, '-', power);
      add('+', nines, '-', power);
    }
    // And many ordinary ones.
    for (int i = 0; i < 4000; ++i) {
      std::string digits;
      for (int d = 0; d < shape.mantissa; ++d) digits += static_cast<char>('0' + random() % 10);
      const int exponent = static_cast<int>(random() % static_cast<unsigned>(i % 2 ? 8 : maxExponent + 1));
      const char exponentSign = random() % 3 ? '+' : '-';
      add(random() % 2 ? '-' : '+', digits, exponentSign,
          exponentSign == '+' ? std::min(exponent, maxPositive) : exponent);
    }
    std::string record;
    for (const std::string& field : fields) record += field;
    FieldReader values(declaration, record);
    FieldReader texts(declaration, record);
    FieldReader words(declaration, record);
    for (const std::string& field : fields) {
      const double value = values.reader().ReadReal();
      utlBstring text;
      texts.reader().ReadRealText(text);
      const double expected = trdParseReal(std::u16string_view(text));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected))
          << declaration << " " << field << ": " << value << " != " << expected;
      // A hand-coded word gives both, the same.
      utlBstring wordText;
      const double wordValue = words.reader().ReadWordAsReal(wordText);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(wordValue), std::bit_cast<std::uint64_t>(expected)) << field;
      EXPECT_EQ(wordText, text) << field;
      // The text itself reads as the C library reads it.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(expected),
                std::bit_cast<std::uint64_t>(std::strtod(text.ToUtf8().c_str(), nullptr)))
          << field;
    }
    EXPECT_EQ(values.reader().TypeLetter(), ';');
    EXPECT_EQ(words.reader().TypeLetter(), ';');
  }
}

// A declared exponent of three digits can overflow the double: the value
// goes into the program model as its text, which reads as an infinity (the
// engine refuses it, as from any input), and the point as that infinity.
TEST(AsciiFormat, ARealThatOverflowsGoesOnAsItIs) {
  for (const char* field : {"F+999999999+330", "F-100000000+400"}) {
    AsciiRunner runner;
    const auto run = runner.Read(";I6A8F39;\nI     5I     7I  2000I  1009" + std::string(field) +
                                 "I   315;\nI     8I     8I  5000I     5I     0I     0" + field +
                                 "F+100000000+001F+100000000+001;\nI     2I     9I 14000;");
    ASSERT_TRUE(run.completed) << field << ": " << run.messages.back();
    EXPECT_TRUE(std::isinf(trdParseReal(trdtest::TextAt(run.document, u"/PROGRAM/FE/F")))) << field;
    EXPECT_TRUE(std::isinf(trdParseReal(trdtest::TextAt(run.document, u"/PROGRAM/LM/X")))) << field;
    FieldReader texts(";I6A8F39;", field);
    utlBstring text;
    texts.reader().ReadRealText(text);
    EXPECT_TRUE(std::isinf(trdParseReal(std::u16string_view(text)))) << field;
  }
}

// A header or F field whose bytes were read before is not parsed again; it
// must still read as its own bytes under the declaration in force: across a
// declaration that splits the same bytes otherwise, and for wide fields
// that differ only in their middle.
TEST(AsciiFormat, FieldsReadBeforeReadAsTheirBytesUnderTheCurrentDeclaration) {
  const std::string header = "I     6I     1I  5000I     5";
  struct Case {
    std::string declaration;  // empty: the one before holds
    std::string fields;
    std::vector<double> values;
  } const cases[] = {
      {";I6A8F29;", "F+150000000+01F-250000000-01F+000000000+00", {1.5, -0.025, 0.0}},
      {"", "F+150000000+01F-250000000-01F+000000000+00", {1.5, -0.025, 0.0}},
      {"", "F+150000000+01F-250000000-02F+000000000+00", {1.5, -0.0025, 0.0}},
      // A zigzag: two values by turns at one place, then a third.
      {"", "F+900000000+01F-250000000-02", {9.0, -0.0025}},
      {"", "F+150000000+01F-250000000-01", {1.5, -0.025}},
      {"", "F+900000000+01F-250000000-02", {9.0, -0.0025}},
      {"", "F+950000000+01F-250000000-03", {9.5, -0.00025}},
      {"", "F+150000000+01F-250000000-02", {1.5, -0.0025}},
      {";I6A8F38;", "F+15000000+001F-25000000-001F+00000000+000", {1.5, -0.025, 0.0}},
      {";I6A8F110;", "F+1500000000+1F-2500000000-1F+0000000000+0", {1.5, -0.025, 0.0}},
      // Twenty bytes: these two differ only in the 9th to 12th.
      {";I6A8F216;", "F+1234567890123456+01F+1234567432123456+01", {1.234567890123456, 1.234567432123456}},
      {"", "F+1234567432123456+01F+1234567890123456+01", {1.234567432123456, 1.234567890123456}},
  };
  // One file: each record after the one before, each declaring its widths
  // (a declaration after a record stands after a separator of its own).
  std::string text;
  int sequence = 0;
  for (const Case& c : cases) {
    std::string record = header;
    const std::string number = std::to_string(++sequence);
    record.replace(14 - number.size(), number.size(), number);
    if (!c.declaration.empty()) text += (text.empty() ? "" : ";") + c.declaration + "\n";
    text += record + c.fields + ";\n";
  }
  AsciiRunner runner;
  trdCLDATAReaderAscii& reader = runner.Reader();
  reader.BeginInput(text);
  reader.ReadFieldFormat();
  sequence = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    reader.ReadRecordHeader();
    EXPECT_EQ(reader.sequenceNumber, ++sequence);
    EXPECT_EQ(reader.recordClass, 5000);
    for (const double expected : c.values) {
      const double value = reader.ReadReal();
      EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected)) << value;
    }
    EXPECT_EQ(reader.TypeLetter(), ';');
  }
  // Headers whose fields stand apart, and one that ends after its class.
  AsciiRunner apart;
  const std::string spaced =
      ";I6A8F29;\nI     6 I     1\r\n I  5000 I     5 F+150000000+01;\n"
      "I     6 I     2 I  5000 I     5 F+250000000+01;\nI     2 I     3 I 14000;";
  apart.Reader().BeginInput(spaced);
  apart.Reader().ReadFieldFormat();
  for (const double expected : {1.5, 2.5}) {
    apart.Reader().ReadRecordHeader();
    EXPECT_EQ(apart.Reader().recordCode, 5);
    EXPECT_EQ(apart.Reader().ReadReal(), expected);
  }
  apart.Reader().ReadRecordHeader();
  EXPECT_EQ(apart.Reader().sequenceNumber, 3);
  EXPECT_EQ(apart.Reader().recordClass, 14000);
  EXPECT_EQ(apart.Reader().recordCode, 0);
  // The same widths, the same bytes split otherwise: no longer a number.
  AsciiRunner again;
  const std::string redeclared = ";I6A8F29;\n" + header + "F+150000000+01;\n;;I6A8F110;\n" + header + "F+150000000+01;";
  again.Reader().BeginInput(redeclared);
  again.Reader().ReadFieldFormat();
  again.Reader().ReadRecordHeader();
  EXPECT_EQ(again.Reader().ReadReal(), 1.5);
  again.Reader().ReadRecordHeader();
  EXPECT_THROW(again.Reader().ReadReal(), utlReportedError);
}

TEST(AsciiFormat, IntegerFields) {
  struct Case {
    const char* field;
    std::int32_t value;
    const char16_t* text;
  } const cases[] = {
      {"I    42", 42, u"42"},       {"I    -7", -7, u"-7"},         {"I      ", 0, u""},       {"I  12AB", 12, u"12AB"},
      {"I   +42", 42, u"+42"},      {"I-99999", -99999, u"-99999"}, {"I 00012", 12, u"00012"}, {"I     -", 0, u"-"},
      {"I\t   12", 12, u"\t   12"}, {"I 12 34", 12, u"12 34"},      {"I +-123", 0, u"+-123"},
  };
  for (const Case& c : cases) {
    FieldReader value(";I6A8F25;", c.field);
    EXPECT_EQ(value.reader().ReadInteger(), c.value) << c.field;
    FieldReader real(";I6A8F25;", c.field);
    EXPECT_EQ(real.reader().ReadReal(), c.value) << c.field;
    FieldReader text(";I6A8F25;", c.field);
    utlBstring out;
    text.reader().ReadIntegerText(out);
    EXPECT_EQ(out, c.text) << c.field;
  }
  // Ten digits and more: clamped to the 32-bit range.
  const struct {
    const char* field;
    std::int32_t value;
  } wide[] = {{"I 1234567890", 1234567890}, {"I 2147483648", 2147483647}, {"I-9999999999", -2147483647 - 1}};
  for (const auto& c : wide) {
    FieldReader value(";I11A8F25;", c.field, "I          9I          1I       2000I       1009");
    EXPECT_EQ(value.reader().ReadInteger(), c.value) << c.field;
  }
}

// Integer values read straight from the bytes (eight at once where the file
// has eight more) are those of their texts, for every width up to one past
// eight, any mix of blanks, signs, digits and letters, and a field that
// ends the file.
TEST(AsciiFormat, IntegerValuesAreThoseOfTheirTexts) {
  std::mt19937_64 random(29);
  const std::string alphabet = "     0123456789+-A";
  for (int width = 1; width <= 9; ++width) {
    const std::string w = std::to_string(width);
    const std::string declaration = ";I" + w + "A8F25;";
    // Each header number right-aligned in the width, or its last digits.
    const auto fit = [width](const std::string& number) {
      const auto size = static_cast<int>(number.size());
      return size >= width ? number.substr(static_cast<std::size_t>(size - width))
                           : std::string(static_cast<std::size_t>(width - size), ' ') + number;
    };
    const std::string header = "I" + fit("9") + "I" + fit("1") + "I" + fit("2000") + "I" + fit("1009");
    std::string more;
    for (int i = 0; i < 4; ++i) more += "I" + std::string(static_cast<std::size_t>(width), '7');
    std::vector<std::string> fields;
    // Blanks then digits, in every split; all blanks; all digits.
    for (int blanks = 0; blanks <= width; ++blanks) {
      std::string digits;
      for (int d = blanks; d < width; ++d) digits += static_cast<char>('1' + (d * 7) % 9);
      fields.push_back(std::string(static_cast<std::size_t>(blanks), ' ') + digits);
    }
    for (int i = 0; i < 600; ++i) {
      std::string field;
      for (int c = 0; c < width; ++c) field += alphabet[random() % alphabet.size()];
      fields.push_back(field);
    }
    for (const std::string& field : fields) {
      // Once amid other fields, once as the last bytes before the separator.
      for (const std::string& tail : {more, std::string()}) {
        FieldReader values(declaration, "I" + field + tail, header);
        EXPECT_EQ(values.reader().ReadInteger(), trdParseInteger(std::string_view(field)))
            << "width " << width << " [" << field << "]";
      }
    }
  }
}

TEST(AsciiFormat, TextRunsAreJoinedAndLoseOnlyTrailingSpaces) {
  struct Case {
    const char* fields;
    const char16_t* text;
  } const cases[] = {
      {"APART    ANO  12  A        ", u"PART    NO  12"},
      {"APART    \r\n ANO  12  ", u"PART    NO  12"},  // blanks between fields are not text
      {"A  CAF\xC9  ", u"  CAF\u00C9"},                // Windows-1252
      {"A\x80 EURO  ", u"\u20AC EURO"},
  };
  for (const Case& c : cases) {
    FieldReader field(";I6A8F25;", c.fields);
    utlBstring out;
    field.reader().ReadString(out, 0);
    EXPECT_EQ(out, c.text) << c.fields;
    EXPECT_EQ(field.reader().TypeLetter(), ';') << c.fields;
  }
}

TEST(AsciiFormat, ARealFieldNotOfTheDeclaredShapeIsAnError) {
  // Each would otherwise read as another plausible number.
  const char* const malformed[] = {
      "F+15000000+01",   // a mantissa digit short: the exponent's sign stands among the digits
      "F+150000000+1",   // an exponent digit short
      "F+1500O0000+01",  // a letter inside the mantissa
      "F+1500:0000+01",  // the characters either side of the digits
      "F+15000000/+01",
      "F+150000000+0l",   // a letter in the exponent
      "F+1500000000+01",  // a digit too many
      "F+150000000 01",   // no exponent sign
      "F*150000000+01",   // no sign
  };
  for (const char* field : malformed) {
    AsciiRunner runner;
    const auto run = runner.Read(";I6A8F29;\nI     5I     1I  2000I  1009" + std::string(field) +
                                 "I   315;\nI     2I     2I 14000;");
    EXPECT_FALSE(run.completed) << field;
    ASSERT_FALSE(run.messages.empty()) << field;
    EXPECT_EQ(run.messages.back(), "error -6562 CLDATA reading error!\\nSyntax error in ASCII CLDATA file") << field;
  }
  // Skipped, as FEDRAT's unused second word is, it is refused as well.
  AsciiRunner runner;
  const auto skipped = runner.Read(
      ";I6A8F29;\nI     5I     1I  2000I  1009F+150000000+01F+1500O0000+01;\n"
      "I     2I     2I 14000;");
  EXPECT_FALSE(skipped.completed);
}

TEST(AsciiFormat, NumbersIgnoreTheProcessLocale) {
  qvtest::CommaLocale comma;
  QV_REQUIRE_COMMA_LOCALE(comma);
  FieldReader field(";I6A8F25;", "F-12345+03F+50000-01");
  EXPECT_DOUBLE_EQ(field.reader().ReadReal(), -123.45);
  EXPECT_DOUBLE_EQ(field.reader().ReadReal(), 0.05);
}

TEST(AsciiFormat, CountsTheRecordsByTheLastSequenceNumber) {
  const std::string text = trdtest::CldataText().Record(2000, 5, {}).Record(2000, 5, {}).Fini().Text() + "\r\n\r\n";
  AsciiRunner runner;
  runner.Reader().BeginInput(text);
  runner.Reader().ReadFieldFormat();
  runner.Reader().CountRecords();
  EXPECT_EQ(runner.Reader().totalRecords, 3);
}

TEST(AsciiFormat, WidthsBelongToTheFileThatDeclaresThem) {
  const std::string declared = trdtest::CldataText().Record(2000, 5, {}).Fini().Text();
  std::string undeclared = declared;
  undeclared.replace(0, undeclared.find('\n'), ";;");
  AsciiRunner runner;
  ASSERT_TRUE(runner.Read(declared).completed);
  const auto run = runner.Read(undeclared);
  EXPECT_FALSE(run.completed);
  EXPECT_EQ(run.messages.back(), "error -6562 CLDATA reading error!\\nSyntax error in ASCII CLDATA file");
}

TEST(AsciiFormat, SkippingARecordReadToItsEndKeepsTheNextOne) {
  // An unknown record without data words ends with its header: skipping it
  // must not pass over the FEDRAT that follows on the same line.
  const std::string text =
      ";I6A8F25;I     3I     1I 99000I     0;"
      "I     5I     3I  2000I  1009F+10000+03I   315;I     3I     4I 99000;"
      "I     8I     5I  5000I     5I     0I     0F+10000+01F+20000+01F+30000+01;I     2I     6I 14000;";
  AsciiRunner runner;
  const auto run = runner.Read(text);
  ASSERT_TRUE(run.completed) << run.messages.back();
  EXPECT_EQ(run.messages.size(), 2u);
  EXPECT_EQ(run.commands, "PS FE MM LM PE");
}

// A header field is known from the bytes it had in the record before; a
// sequence number whose last digit rose by one is the number one up. Counting
// across every digit boundary, jumping, repeating and going down, at every
// integer width, a header reads as it reads with nothing before it, also
// when its last digit rose past 9 to a byte that is no digit.
TEST(AsciiFormat, HeaderFieldsReadAsTheyReadAlone) {
  const std::vector<std::string> numbers = {"1",   "2",   "3",   "8",        "9",        "10",       "11",       "18",
                                            "19",  "1:",  "20",  "29",       "30",       "98",       "99",       "100",
                                            "101", "109", "110", "999",      "1000",     "1001",     "5",        "5",
                                            "6",   "9",   ":",   "12345678", "12345679", "12345680", "99999999", "7"};
  // The header's values, or -1 for a header that is refused.
  const auto readHeader = [](trdCLDATAReaderAscii& reader) {
    try {
      reader.ReadRecordHeader();
    } catch (const utlReportedError&) {
      return std::vector<std::int64_t>{-1};
    }
    return std::vector<std::int64_t>{reader.wordCount, reader.sequenceNumber, reader.recordClass, reader.recordCode,
                                     static_cast<std::int64_t>(reader.ReadReal())};
  };
  for (int width = 1; width <= 8; ++width) {
    SCOPED_TRACE(width);
    const auto field = [&](const std::string& digits) {
      return "I" + std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
    };
    const std::string declaration = ";I" + std::to_string(width) + "A8F29;\n";
    std::string text = declaration;
    std::vector<std::string> records;
    for (const std::string& n : numbers) {
      if (n.size() > static_cast<std::size_t>(width)) continue;
      records.push_back(field("4") + field(n) + field("2") + field("5") + "F+300000000+01;\n");
      text += records.back();
    }
    AsciiRunner runner;
    runner.Reader().BeginInput(text);
    runner.Reader().ReadFieldFormat();
    for (const std::string& record : records) {
      SCOPED_TRACE(record);
      AsciiRunner alone;
      const std::string single = declaration + record;
      alone.Reader().BeginInput(single);
      alone.Reader().ReadFieldFormat();
      const auto expected = readHeader(alone.Reader());
      EXPECT_EQ(readHeader(runner.Reader()), expected);
      // A refused header leaves the cursor where it failed.
      if (expected[0] == -1) break;
    }
  }
}

// Three reals side by side are read at once, and I fields side by side are
// passed at once: values (bit for bit), the next letter and what follows
// are those of reading and skipping the fields one by one, for reals known
// and new, of each width, with blanks or another field among them.
TEST(AsciiFormat, VectorsAndSkippedWordsReadAsFieldByField) {
  const std::string header = "I    20I     1I  5000I     5";
  const std::vector<std::pair<std::string, std::string>> files = {
      {";I6A8F29;",
       "I     0I     0F+150000000+01F-250000000-01F+000000000+00F+150000000+01F-250000000-01F+300000000+00"
       "F+150000000+01F-250000000-01F+000000000+00F+150000000+01I     7F+300000000+00"},
      {";I6A8F29;",
       "I     0 I     0F+150000000+01 F-250000000-01F+000000000+00\nF+150000000+01F-250000000-01F+3000000"
       "00+00F+150000000+01F-250000000-01F+000000000+00 F+150000000+01F-250000000-01F+300000000+00"},
      {";I6A8F29;",
       "I     0I     0 F+150000000+01F-250000000-01F+000000000+00F+150000000+01F-250000000-01F+3000000"
       "00+00\nF+150000000+01F-250000000-01F+000000000+00F+150000000+01F-250000000-01F+300000000+00"},
      {";I6A8F216;",
       "I     0I     0F+1234567890123456+01F-1234567890123456-01F+1234567890123456+05F+1234567890123456+01"
       "F-1234567890123456-01F+1234567890123456+05F+1234567890123456+01F-1234567890123456-01"
       "F+1234567890123456+05F+1234567890123456+01F-1234567890123456-01F+1234567890123456+05"},
      {";I6A8F110;",
       "I     0I     0F+1500000000+1F-2500000000-1F+0000000000+0F+1500000000+1F-2500000000-1F+3000000000+0"
       "F+1500000000+1F-2500000000-1F+0000000000+0F+1500000000+1F-2500000000-1F+3000000000+0"},
      // Fields of another form: a plus sign left blank, nineteen digits.
      {";I6A8F219;",
       "I     0I     0F 1500000000000000000+01F-2500000000000000000-01F+0000000000000000000+00"
       "F+1500000000000000000+01F-2500000000000000000-01F+3000000000000000000+00"},
  };
  for (const auto& [declaration, fields] : files) {
    SCOPED_TRACE(declaration + fields);
    // Two records of the same fields: the second finds the first's values.
    const std::string text =
        declaration + "\n" + header + fields + ";\n" + header + fields + ";\nI     2I     3I 14000;";
    AsciiRunner atOnce, oneByOne;
    for (AsciiRunner* runner : {&atOnce, &oneByOne}) {
      runner->Reader().BeginInput(text);
      runner->Reader().ReadFieldFormat();
    }
    for (int record = 0; record < 2; ++record) {
      atOnce.Reader().ReadRecordHeader();
      oneByOne.Reader().ReadRecordHeader();
      atOnce.Reader().SkipEachWord(2);
      oneByOne.Reader().SkipWord();
      oneByOne.Reader().SkipWord();
      while (oneByOne.Reader().TypeLetter() != ';') {
        ASSERT_EQ(atOnce.Reader().TypeLetter(), oneByOne.Reader().TypeLetter());
        if (oneByOne.Reader().TypeLetter() == 'I') {
          EXPECT_EQ(atOnce.Reader().ReadInteger(), oneByOne.Reader().ReadInteger());
          continue;
        }
        matVector3D vector;
        atOnce.Reader().ReadVector(vector);
        for (const double value : {vector.x, vector.y, vector.z}) {
          const double expected = oneByOne.Reader().ReadReal();
          EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected)) << expected;
        }
      }
      EXPECT_EQ(atOnce.Reader().TypeLetter(), ';');
    }
    atOnce.Reader().ReadRecordHeader();
    EXPECT_EQ(atOnce.Reader().recordClass, 14000);
  }
}

}  // namespace
