#include "tests/programs/testing/CldataListing.h"

#include <cstdio>

namespace qvtest {

namespace {

// The records the readers translate, by the word a CAM listing shows for
// them, and how many leading words of the record the listing leaves out
// (a motion's two words before its point, which the readers skip too).
struct RecordName {
  int recordClass;
  int code;
  const char* name;
  std::size_t skipped;
};

constexpr RecordName kNames[] = {
    {2000, 5, "RAPID", 0},     {2000, 1007, "CUTCOM", 0}, {2000, 1009, "FEDRAT", 0}, {2000, 1030, "COOLNT", 0},
    {2000, 1031, "SPINDL", 0}, {2000, 1045, "PARTNO", 0}, {2000, 1054, "CYCLE", 0},  {2000, 1055, "LOADTL", 0},
    {2000, 1079, "PPRINT", 0}, {3000, 0, "SPLINE", 0},    {3000, 2, "CIRCLE", 0},    {5000, 3, "FROM", 2},
    {5000, 5, "GOTO", 2},      {5000, 6, "CONT", 2},      {9000, 2, "MULTAX", 0},    {9000, 9, "UNITS", 0},
    {14000, 0, "FINI", 0},
};

std::string Number(double value) {
  if (value == 0.0) return "0";  // no "-0"
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

std::string WordText(const trdtest::Word& word) {
  switch (word.kind) {
    case trdtest::Word::kInt: return std::to_string(word.integer);
    case trdtest::Word::kReal: return Number(word.real);
    case trdtest::Word::kText: return "'" + word.text + "'";
  }
  return {};
}

}  // namespace

std::string CldataListing(const std::vector<CldataRecord>& records, const std::string& inputName) {
  std::string listing =
      "$$ The records of " + inputName + ", one a line (programs_test writes this file with QV_ACCEPT_GOLDEN=1)\n";
  for (const CldataRecord& record : records) {
    // A record without a name of its own shows its class and code.
    std::string head = std::to_string(record.recordClass) + "," + std::to_string(record.code);
    std::size_t skipped = 0;
    for (const RecordName& name : kNames)
      if (name.recordClass == record.recordClass && name.code == record.code) {
        head = name.name;
        skipped = name.skipped;
      }
    std::string words;
    for (std::size_t i = skipped; i < record.words.size(); ++i)
      words += (words.empty() ? "" : ",") + WordText(record.words[i]);
    listing += head + (words.empty() ? "" : "/" + words) + "\n";
  }
  return listing;
}

}  // namespace qvtest
