/*
 * Parses ASCII CLDATA text into typed records and writes such records out again as binary. The
 * first line declares the field widths. The rest is walked field by field: a leading letter picks
 * how a field is read, and a semicolon turns the fields gathered so far into one record. An
 * unusable declaration or an unknown letter gives no result rather than a partial list.
 */
#include "tests/programs/testing/CldataRecords.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace qvtest {

namespace {

struct Declaration {
  int integerWidth = 0;
  int textWidth = 0;
  int mantissaDigits = 0;
  int exponentDigits = 0;
};

// ";I6A8F29;": integer width, text width, exponent digits and mantissa digits.
std::optional<Declaration> ReadDeclaration(const std::string& line) {
  Declaration d;
  if (line.size() < 9 || line.front() != ';') return std::nullopt;
  std::size_t at = 1;
  // Reads up to `digits` digits and moves `at` past them, stopping early at a non-digit. In F29;
  // the one-digit read takes 2 for the exponent and the two-digit read takes only 9 for the
  // mantissa.
  auto number = [&](std::size_t digits) {
    int value = 0;
    for (std::size_t i = 0; i < digits && at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])); ++i)
      value = value * 10 + (line[at++] - '0');
    return value;
  };
  while (at < line.size() && line[at] != ';') {
    const char kind = line[at++];
    if (kind == 'I') d.integerWidth = number(2);
    else if (kind == 'A')
      d.textWidth = number(2);
    else if (kind == 'F') {
      d.exponentDigits = number(1);
      d.mantissaDigits = number(2);
    } else
      return std::nullopt;
  }
  // A width left at 0 gives no way to cut its fields out of the text.
  if (d.integerWidth == 0 || d.textWidth == 0 || d.mantissaDigits == 0) return std::nullopt;
  return d;
}

}  // namespace

std::optional<double> CldataRecord::Number(std::size_t index) const {
  // Checked before the subtraction below, where index 0 would wrap round to a huge unsigned value.
  if (index == 0 || index > words.size()) return std::nullopt;
  const trdtest::Word& word = words[index - 1];
  if (word.kind == trdtest::Word::kInt) return static_cast<double>(word.integer);
  if (word.kind == trdtest::Word::kReal) return word.real;
  return std::nullopt;
}

std::optional<std::vector<CldataRecord>> ReadAsciiCldata(const std::string& text) {
  const std::size_t lineEnd = text.find('\n');
  const std::optional<Declaration> declaration = ReadDeclaration(text.substr(0, lineEnd));
  if (!declaration || lineEnd == std::string::npos) return std::nullopt;
  std::vector<CldataRecord> records;
  std::vector<trdtest::Word> fields;
  for (std::size_t at = lineEnd + 1; at < text.size();) {
    const char kind = text[at];
    if (kind == '\n' || kind == '\r' || kind == ' ' || kind == '\t') {
      ++at;
    } else if (kind == ';') {
      // Count, sequence, class, code, then the data words.
      if (fields.size() < 3) return std::nullopt;
      CldataRecord record;
      record.recordClass = static_cast<int>(fields[2].integer);
      // A record of only three fields gets code 0 and no data words.
      record.code = fields.size() > 3 ? static_cast<int>(fields[3].integer) : 0;
      if (fields.size() > 4) record.words.assign(fields.begin() + 4, fields.end());
      records.push_back(std::move(record));
      fields.clear();
      ++at;
    } else if (kind == 'I') {
      const std::string field = text.substr(at + 1, declaration->integerWidth);
      fields.push_back(trdtest::Int(std::atoll(field.c_str())));
      at += 1 + declaration->integerWidth;
    } else if (kind == 'A') {
      // A run of A fields is one text; binary CLDATA has no padding.
      std::string run = text.substr(at + 1, declaration->textWidth);
      at += 1 + declaration->textWidth;
      while (at < text.size() && text[at] == ' ') ++at;
      while (at < text.size() && text[at] == 'A') {
        run += text.substr(at + 1, declaration->textWidth);
        at += 1 + declaration->textWidth;
        while (at < text.size() && text[at] == ' ') ++at;
      }
      // Trimmed only after joining, so "ENDMILL " and "D6      " give "ENDMILL D6". For a run of
      // blanks npos + 1 is 0, which leaves an empty text.
      run.erase(run.find_last_not_of(' ') + 1);
      fields.push_back(trdtest::Text(run));
    } else if (kind == 'F') {
      // Sign, mantissa digits (0.ddd), sign, exponent digits.
      const std::size_t width = 1 + declaration->mantissaDigits + 1 + declaration->exponentDigits;
      // With F29 this is 13 characters: +500000000+02 reads as 0.5 times 10 squared, which is 50.
      const std::string field = text.substr(at + 1, width);
      if (field.size() < width) return std::nullopt;
      const double mantissa = std::atof(("0." + field.substr(1, declaration->mantissaDigits)).c_str());
      // The substring starts at the exponent's sign, so atoi takes the sign too.
      const int exponent = std::atoi(field.substr(1 + declaration->mantissaDigits).c_str());
      fields.push_back(trdtest::Real((field[0] == '-' ? -1 : 1) * mantissa * std::pow(10.0, exponent)));
      at += 1 + width;
    } else {
      return std::nullopt;
    }
  }
  return records;
}

std::string BinaryCldata(const std::vector<CldataRecord>& records) {
  trdtest::CldataBinary binary;
  for (const CldataRecord& record : records) {
    // Class 14000 closes the output through Fini, and records after it are not written.
    if (record.recordClass == 14000) {
      binary.Fini();
      break;
    }
    binary.Record(record.recordClass, record.code, record.words);
  }
  return binary.Bytes();
}

}  // namespace qvtest
