// One toolpath with one bad value, in every encoding the input may come in:
// ASCII and binary CLDATA (each on both roads) and XML-CLDATA, the program
// model the translator makes of the same records (with their record
// numbers, and without them, as a model written by other means holds
// none). The engine checks the values whatever carried them: every
// encoding that can hold the value is refused with the same message, which
// names the record (the line where the model gives no records).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "batch/testing/qvlChildProcess.h"
#include "compat/testing/temp_folder.h"
#include "pathinput/testing/AsciiRun.h"
#include "pathinput/testing/CldataBinary.h"

namespace {

namespace fs = std::filesystem;
using trdtest::Int;
using trdtest::Real;
using trdtest::Text;
using trdtest::Word;

struct Record {
  int recordClass, code;
  std::vector<Word> words;
};

// A tool, its spindle, a cut, a circle and two holes: each record below is
// the sequence number the messages name.
std::vector<Record> Toolpath() {
  return {
      {9000, 9, {Int(171), Int(0)}},                 // 1 UNITS
      {29000, 0, {Int(1), Text("FLAT"), Real(50)}},  // 2
      {2000, 1055, {Real(1), Int(0), Real(10), Int(0), Real(6), Int(0), Real(0.5), Real(0), Int(0), Text("END")}},  // 3
      {2000, 1031, {Real(1200), Int(0), Int(60), Int(0), Int(0), Int(0), Real(1), Int(0), Int(0)}},  // 4 SPINDL
      {2000, 5, {}},                                                                                 // 5 RAPID
      {5000, 5, {Int(0), Int(0), Real(10), Real(20), Real(5)}},                                      // 6
      {2000, 1009, {Real(250), Int(315)}},                                                           // 7 FEDRAT
      {5000, 5, {Int(0), Int(0), Real(10), Real(20), Real(-2), Real(40), Real(20), Real(-2)}},       // 8
      {3000,
       2,
       {Int(0), Int(0), Int(0), Int(0), Int(0), Real(40), Real(30), Real(-2), Real(0), Real(0), Real(1),
        Real(10)}},                                                                             // 9 CIRCLE
      {5000, 5, {Int(0), Int(0), Real(50), Real(30), Real(-2), Real(40), Real(40), Real(-2)}},  // 10
      {2000, 5, {}},                                                                            // 11 RAPID
      {5000, 5, {Int(0), Int(0), Real(40), Real(40), Real(5)}},                                 // 12
      {2000, 1054, {Int(163), Real(10), Real(10), Real(315), Real(100), Real(0), Real(2)}},     // 13 CYCLE
      {5000, 5, {Int(0), Int(0), Real(10), Real(10), Real(0), Real(20), Real(10), Real(0)}},    // 14
      {2000, 1031, {Int(0)}},                                                                   // 15 SPINDL/OFF
  };
}

std::string AsciiOf(const std::vector<Record>& records) {
  trdtest::CldataText text;
  for (const Record& record : records) {
    std::vector<std::string> fields;
    for (const Word& word : record.words)
      fields.push_back(word.kind == Word::kInt    ? trdtest::I(word.integer)
                       : word.kind == Word::kReal ? trdtest::F(word.real)
                                                  : trdtest::A(word.text));
    text.RecordWords(record.recordClass, record.code, fields);
  }
  return text.Fini().Text();
}

std::string BinaryOf(const std::vector<Record>& records) {
  trdtest::CldataBinary binary;
  for (const Record& record : records) binary.Record(record.recordClass, record.code, record.words);
  return binary.Fini().Bytes();
}

// The program model the translator reads from the bytes, as a file holds it.
std::string ModelOf(const std::string& bytes, bool binary) {
  const auto read = [&](auto& runner) { return runner.Read(bytes); };
  trdtest::AsciiRunner ascii;
  trdtest::BinaryRunner bin;
  const trdtest::AsciiRun run = binary ? read(bin) : read(ascii);
  EXPECT_TRUE(run.completed) << (run.messages.empty() ? "" : run.messages.back());
  return qvtext::Utf16ToUtf8(run.document.Xml().View());
}

// The model without the records: each command on its own line, so that
// its line is its place.
std::string WithoutRecords(std::string model) {
  model = std::regex_replace(model, std::regex(" record=\"[0-9]+\""), "");
  return std::regex_replace(model, std::regex("><(/?)([A-Z][A-Z0-9]?)>"), ">\n<$1$2>");
}

// The message after the run's "CLDATA reading error!" line.
std::string ReadingError(const std::string& console) {
  const std::string heading = "CLDATA reading error!\n";
  const std::size_t at = console.find(heading);
  if (at == std::string::npos) return "(no reading error) " + console;
  const std::size_t begin = at + heading.size();
  return console.substr(begin, console.find('\n', begin) - begin);
}

struct EncodingRun {
  std::string name;
  std::unique_ptr<qvtest::BatchChild> child;
};

// Where the bad value goes, what it is, which encodings can hold it, and
// what every one of them must say.
struct Bad {
  const char* what;
  int record;  // 1-based
  int word;    // 1-based data word
  Word value;
  bool ascii, binary;
  const char* message;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Encodings, RefuseTheSameBadValueWithTheSameMessage) {
  const fs::path option = fs::path(QV_EXAMPLES_DIR) / "mill3axis.qvopt";
  const Bad rows[] = {
      {"a tool number of text", 3, 1, Text("T1"), true, false,
       "Parameter TN of command LF in CLDATA record 3 holds no number: T1"},
      {"a tool number of digits and text", 3, 1, Text("12abc"), true, false,
       "Parameter TN of command LF in CLDATA record 3 holds no number: 12abc"},
      {"a tool number beyond a double's range", 3, 1, Text("1e-400"), true, false,
       "Parameter TN of command LF in CLDATA record 3 holds no number: 1e-400"},
      {"a tool number of nothing", 3, 1, Text(" "), true, false,
       "Parameter TN of command LF in CLDATA record 3 holds no number: "},
      {"a tool number with a fraction", 3, 1, Real(2.5), true, true,
       "Parameter TN of command LF in CLDATA record 3 is no tool number: 2.5 (a tool number is a whole number, 0 or "
       "more)"},
      {"a tool number below 0", 3, 1, Real(-1), true, true,
       "Parameter TN of command LF in CLDATA record 3 is no tool number: -1 (a tool number is a whole number, 0 or "
       "more)"},
      {"a tool number NaN", 3, 1, Real(kNaN), false, true,
       "Parameter TN of command LF in CLDATA record 3 is not a finite number: nan"},
      {"a tool length infinite", 3, 3, Real(kInf), false, true,
       "Parameter TX of command LF in CLDATA record 3 is not a finite number: inf"},
      {"a spindle speed of text", 4, 1, Text("FAST"), true, false,
       "Parameter S of command ON in CLDATA record 4 holds no number: FAST"},
      {"a spindle speed beyond a double's range", 4, 1, Text("1e400"), true, false,
       "Parameter S of command ON in CLDATA record 4 holds no number: 1e400"},
      {"a spindle speed below 0", 4, 1, Real(-1200), true, true,
       "Parameter S of command ON in CLDATA record 4 is no spindle speed: -1200 (a spindle speed is 0 or more)"},
      {"a feed of text", 7, 1, Text("FAST"), true, false,
       "Parameter F of command FE in CLDATA record 7 holds no number: FAST"},
      {"a feed of 0", 7, 1, Real(0), true, true,
       "Parameter F of command FE in CLDATA record 7 is no feed rate: 0 (a feed rate is a positive number)"},
      {"a feed below 0", 7, 1, Real(-250), true, true,
       "Parameter F of command FE in CLDATA record 7 is no feed rate: -250 (a feed rate is a positive number)"},
      {"a feed of a billionth", 7, 1, Real(1e-9), true, false,
       "Parameter F of command FE in CLDATA record 7 is no feed rate: 1e-09 (a feed rate is a positive number)"},
      {"a feed NaN", 7, 1, Real(kNaN), false, true,
       "Parameter F of command FE in CLDATA record 7 is not a finite number: nan"},
      {"a cut's X NaN", 8, 3, Real(kNaN), false, true,
       "Parameter X of command LM in CLDATA record 8 is not a finite number: nan"},
      {"a cut's Z infinite", 8, 8, Real(-kInf), false, true,
       "Parameter Z of command LM in CLDATA record 8 is not a finite number: -inf"},
      {"a circle's radius of text", 9, 12, Text("TEN"), true, false,
       "Parameter RD of command CI in CLDATA record 9 holds no number: TEN"},
      {"a circle's radius off its start", 9, 12, Real(11), true, true,
       "The circle (CI) in CLDATA record 9 does not start where the tool stands: the point (40.0000, 20.0000, "
       "-2.0000) lies 1.0000 off its circle of centre (40.0000, 30.0000, -2.0000) and radius 11.0000"},
      {"a circle's axis of length 50", 9, 11, Real(50), true, true,
       "The circle (CI) in CLDATA record 9 has an axis (0.0000, 0.0000, 50.0000) of length 50.0000: its axis must "
       "be a unit vector"},
      {"an arc's end off its circle", 10, 6, Real(45), true, true,
       "The point (45.0000, 40.0000, -2.0000) of command EC in CLDATA record 10 lies 1.1803 off the circle of centre "
       "(40.0000, 30.0000, -2.0000) and radius 10.0000 in CLDATA record 9"},
      {"a cycle's feed of 0", 13, 5, Real(0), true, true,
       "Parameter CF of command SY in CLDATA record 14 is no feed rate: 0 (a feed rate is a positive number)"},
      {"a cycle's feed below 0", 13, 5, Real(-100), true, true,
       "Parameter CF of command SY in CLDATA record 14 is no feed rate: -100 (a feed rate is a positive number)"},
      {"a cycle's depth NaN", 13, 2, Real(kNaN), false, true,
       "Parameter DI of command SY in CLDATA record 14 is not a finite number: nan"},
  };
  for (const Bad& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<Record> records = Toolpath();
    records[static_cast<std::size_t>(row.record - 1)].words[static_cast<std::size_t>(row.word - 1)] = row.value;
    const qvtest::TempFolder work;
    std::vector<EncodingRun> runs;
    const auto start = [&](const std::string& name, const std::string& bytes, const char* road) {
      const fs::path folder = work.Path() / name;
      fs::create_directories(folder);
      const std::string input = name.rfind("xml", 0) == 0 ? "input.xml" : "input.cut";
      std::ofstream(folder / input, std::ios::binary) << bytes;
      fs::copy_file(option, folder / "machine.qvopt");
      runs.push_back({name, std::make_unique<qvtest::BatchChild>(
                                folder, std::vector<std::string>{"machine.qvopt", input, "input.tap",
                                                                 std::string("-performance:") + road})});
    };
    std::string model;
    if (row.ascii) {
      const std::string ascii = AsciiOf(records);
      start("ascii-sax", ascii, "sax");
      start("ascii-dom", ascii, "dom");
      model = ModelOf(ascii, false);
    }
    if (row.binary) {
      const std::string binary = BinaryOf(records);
      start("binary-sax", binary, "sax");
      start("binary-dom", binary, "dom");
      if (!row.ascii) model = ModelOf(binary, true);
    }
    start("xml", model, "dom");
    start("xml-without-records", WithoutRecords(model), "dom");
    // The same message, its places lines where the model names no records.
    const std::string message = row.message;
    const std::regex byLines(
        std::regex_replace(std::regex_replace(message, std::regex(R"([.()\[\]^$*+?{}|\\])"), R"(\$&)"),
                           std::regex("CLDATA record [0-9]+"), "line [0-9]+"));
    for (EncodingRun& run : runs) {
      const qvtest::ChildOutcome outcome = run.child->WaitAtMostAMinute();
      EXPECT_EQ(outcome.exitCode, 1) << run.name;
      const std::string said = ReadingError(outcome.console);
      if (run.name == "xml-without-records") EXPECT_TRUE(std::regex_match(said, byLines)) << run.name << ": " << said;
      else
        EXPECT_EQ(said, message) << run.name;
    }
  }
}

// A text where a GOTO's coordinate stands is a field of the wrong type in
// ASCII CLDATA, which the reader refuses naming the record and the text
// (binary CLDATA holds no text there); the same text in the model is
// refused by the engine.
TEST(Encodings, ATextForACoordinateIsRefusedInAsciiAndInTheModel) {
  std::vector<Record> records = Toolpath();
  records[7].words[2] = Text("TEN");
  const qvtest::TempFolder work;
  std::ofstream(work.Path() / "input.cut", std::ios::binary) << AsciiOf(records);
  fs::copy_file(fs::path(QV_EXAMPLES_DIR) / "mill3axis.qvopt", work.Path() / "machine.qvopt");
  qvtest::BatchChild ascii(work.Path(), {"machine.qvopt", "input.cut", "input.tap"});
  EXPECT_EQ(ReadingError(ascii.WaitAtMostAMinute().console),
            "CLDATA record 8 (class: 5000; code: 5) holds a text where a number is expected: TEN");
  // The model holds any text there: a word, or digits no double holds
  // (not infinity, not 0).
  const std::string good = "<LM record=\"8\"><X dt:dt=\"r8\">10</X>";
  for (const std::string& text :
       {std::string("TEN"), std::string(400, '9'), std::string("-1e-400"), "0." + std::string(400, '0') + "1"}) {
    SCOPED_TRACE(text.substr(0, 12));
    std::string model = ModelOf(AsciiOf(Toolpath()), false);
    ASSERT_NE(model.find(good), std::string::npos) << model;
    model.replace(model.find(good), good.size(), "<LM record=\"8\"><X dt:dt=\"r8\">" + text + "</X>");
    std::ofstream(work.Path() / "input.xml", std::ios::binary | std::ios::trunc) << model;
    qvtest::BatchChild xml(work.Path(), {"machine.qvopt", "input.xml", "model.tap"});
    // A long text is shown by its beginning.
    const std::string shown = text.size() > 64 ? text.substr(0, 64) + "..." : text;
    EXPECT_EQ(ReadingError(xml.WaitAtMostAMinute().console),
              "Parameter X of command LM in CLDATA record 8 holds no number: " + shown);
  }
}

// CLDATA's CYCLE record always holds a feed; a model may leave it out. Its
// holes would be written with a blank F: the command is refused, with or
// without its records.
TEST(Encodings, ACycleWithoutItsFeedIsRefusedInTheModel) {
  const qvtest::TempFolder work;
  fs::copy_file(fs::path(QV_EXAMPLES_DIR) / "mill3axis.qvopt", work.Path() / "machine.qvopt");
  const std::string model = ModelOf(AsciiOf(Toolpath()), false);
  const std::regex feed("<CF[^>]*>[^<]*</CF>");
  ASSERT_TRUE(std::regex_search(model, feed)) << model;
  const std::string withoutFeed = std::regex_replace(model, feed, "");
  const struct {
    const char* name;
    std::string model;
    std::regex message;
  } runs[] = {
      {"with records", withoutFeed, std::regex("Command SY in CLDATA record 14 lacks its parameter CF")},
      {"without records", WithoutRecords(withoutFeed), std::regex("Command SY in line [0-9]+ lacks its parameter CF")},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    std::ofstream(work.Path() / "input.xml", std::ios::binary | std::ios::trunc) << run.model;
    qvtest::BatchChild xml(work.Path(), {"machine.qvopt", "input.xml", "model.tap"});
    const qvtest::ChildOutcome outcome = xml.WaitAtMostAMinute();
    EXPECT_EQ(outcome.exitCode, 1);
    const std::string said = ReadingError(outcome.console);
    EXPECT_TRUE(std::regex_match(said, run.message)) << said;
  }
}

}  // namespace
