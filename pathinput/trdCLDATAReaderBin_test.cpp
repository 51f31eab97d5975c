// Binary CLDATA: segments, words, headers, the record count, and whole files
// against the same toolpath written as ASCII.
#include "pathinput/trdCLDATAReaderBin.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "pathinput/testing/AsciiRun.h"
#include "pathinput/testing/CldataBinary.h"
#include "pathinput/testing/ModelCompare.h"

namespace {

using trdtest::BinaryRunner;
using trdtest::CldataBinary;
using trdtest::CldataProgram;
using trdtest::Int;
using trdtest::PutLittleEndian;
using trdtest::Real;
using trdtest::Text;

std::string Utf8(const utlBstring& text) { return text.ToUtf8(); }

// A record's logical data: word count, sequence number, class and code.
std::string Header(int count, int sequence, int recordClass, int code) {
  std::string data;
  PutLittleEndian(data, static_cast<std::uint32_t>(count), 2);
  PutLittleEndian(data, static_cast<std::uint32_t>(sequence), 4);
  PutLittleEndian(data, static_cast<std::uint32_t>(recordClass), 4);
  if (count > 2) PutLittleEndian(data, static_cast<std::uint32_t>(code), 4);
  return data;
}

class BinaryWords : public ::testing::Test {
 protected:
  // Positions the reader at the first record of `file` (after the 'K').
  trdCLDATAReaderBin& Open(const std::string& file) {
    file_ = file;
    reader().BeginInput(file_);
    reader().cursor = reader().start + 1;
    return reader();
  }
  trdCLDATAReaderBin& reader() { return runner_.Reader(); }
  BinaryRunner runner_;
  std::string file_;
};

TEST_F(BinaryWords, AnIntegerIsTheLow16BitsOfItsWordUnsigned) {
  const std::string words = std::string("\xFF\xFF\x01\x00", 4) + std::string("\x01\x00\xFF\xFF", 4);
  auto& r = Open(CldataBinary().Raw(Header(5, 1, 2000, 1030) + words).Bytes());
  r.ReadRecordHeader();
  EXPECT_EQ(r.ReadInteger(), 65535);
  utlBstring text;
  r.ReadIntegerText(text);
  EXPECT_EQ(Utf8(text), "1");
}

TEST_F(BinaryWords, AFortyWordRecordRunsOverTwoSegments) {
  std::vector<trdtest::Word> values;
  for (int i = 0; i < 37; ++i) values.push_back(Real(0.5 * i - 3));
  const std::string file = CldataBinary().Record(3000, 2, values).Bytes();
  // 'K', then 0x81 and 128 bytes and the trailing byte, then the remaining 34.
  ASSERT_EQ(file.size(), 1u + 130 + 36);
  EXPECT_EQ(static_cast<unsigned char>(file[1]), 0x81);
  EXPECT_EQ(static_cast<unsigned char>(file[131]), 34);

  auto& r = Open(file);
  r.ReadRecordHeader();
  EXPECT_EQ(r.wordCount, 37);
  EXPECT_EQ(r.recordClass, 3000);
  EXPECT_EQ(r.recordCode, 2);
  EXPECT_TRUE(r.continued);
  // Data word 29 is the record's word 32, bytes 126 to 129: two in each segment.
  for (int i = 0; i < 37; ++i) EXPECT_EQ(r.ReadReal(), 0.5 * i - 3) << i;
  EXPECT_FALSE(r.continued);
  EXPECT_EQ(r.segmentLength, 34);
  r.SkipToNextRecord();
  EXPECT_EQ(r.cursor, r.end);
}

TEST_F(BinaryWords, HeadersWordsAndTexts) {
  const std::string file = CldataBinary()
                               .Raw(Header(2, 7, 14000, 0))
                               .Record(2000, 1045, {Text("BRK 5")})
                               .Record(2000, 1009, {Real(0.1), Int(315)})
                               .Bytes();
  auto& r = Open(file);
  r.ReadRecordHeader();  // a count of 2: no code, no data words
  EXPECT_EQ(r.sequenceNumber, 7);
  EXPECT_EQ(r.recordClass, 14000);
  EXPECT_EQ(r.recordCode, 0);
  EXPECT_EQ(r.wordCount, 0);
  r.SkipToNextRecord();
  r.ReadRecordHeader();
  EXPECT_EQ(r.wordCount, 5);  // five characters, five words
  utlBstring text;
  r.ReadString(text, 5);
  EXPECT_EQ(Utf8(text), "BRK 5");
  r.SkipToNextRecord();
  r.ReadRecordHeader();
  r.ReadRealText(text);
  EXPECT_EQ(Utf8(text), "0.10000000149011611938");  // the single-precision value
}

TEST_F(BinaryWords, TheRecordCountGrowsPastTheWrapOfSequenceNumbers) {
  std::string file = "K";
  for (int sequence : {65534, 65535, 1, 2}) file += trdtest::Segments(Header(3, sequence, 2000, 5));
  auto& r = Open(file);
  r.CountRecords();
  EXPECT_EQ(r.totalRecords, 65535 + 2);
  // Numbered in full width, a file passes 65535 without starting again:
  // its last number is the count (progress ends at 100 percent).
  std::string wide = "K";
  for (int sequence : {65534, 65535, 65536, 70000}) wide += trdtest::Segments(Header(3, sequence, 2000, 5));
  Open(wide).CountRecords();
  EXPECT_EQ(reader().totalRecords, 70000);
  // A record longer than one segment counts once.
  std::vector<trdtest::Word> values(40, Real(1));
  Open(CldataBinary().Record(3000, 2, values).Record(2000, 5, {}).Fini().Bytes()).CountRecords();
  EXPECT_EQ(reader().totalRecords, 3);
}

// One toolpath with every kind of record the readers translate.
CldataProgram WorkedToolpath() {
  CldataProgram p;
  p.Record(2000, 1045, {Text("BRACKET 12")}).Record(9000, 9, {Int(171), Int(0)});
  p.Record(28000, 1,
           {Int(0), Int(0), Real(0), Real(0), Real(0), Real(1), Real(0), Real(0), Real(0), Real(1), Real(0), Real(0),
            Real(0), Real(1), Int(0), Int(0), Int(0)});
  p.Record(29000, 0, {Int(1), Text("FLAT"), Real(50)});
  p.Record(29000, 0, {Int(23), Text("PECK"), Real(2)});
  p.Record(2000, 1055,
           {Real(1), Int(0), Real(10.5), Int(0), Real(6), Int(0), Real(0.5), Real(0), Int(0), Text("ENDMILL D6")});
  p.Record(2000, 1031, {Real(1200), Int(0), Int(60), Int(0), Int(0), Int(0), Real(1), Int(0), Int(0)});
  p.Record(2000, 1030, {Int(89)}).Directive("TOOLPATH POCKET 1").Directive("CODEBASE 2.5");
  p.Record(28000, 2,
           {Int(0), Int(0), Real(0), Real(0), Real(10), Real(1), Real(0), Real(0), Real(0), Real(1), Real(0), Real(0),
            Real(0), Real(1), Int(0), Int(0), Int(0)});
  p.Record(2000, 1094, {Real(5)}).Record(20000, 0, {Int(1), Int(5), Int(0)});
  p.Record(5000, 3, {Int(0), Int(0), Real(0), Real(0), Real(50)}).Record(2000, 5, {});
  p.Goto({10, 20, 5}).Record(2000, 1009, {Real(250), Int(315)});
  // A long move: the record runs over two segments, a continuation follows.
  p.Goto({10, 20, -2, 40, 20, -2, 40, 30, -2, 30, 30, -2, 30, 25, -2, 25, 25, -2,
          25, 20, -2, 20, 20, -2, 20, 15, -2, 15, 15, -2, 15, 10, -2, 10, 10, -2});
  p.Motion(5000, 6, {12, 12, -2, 30, 30, -2});
  p.Record(3000, 2,
           {Int(0), Int(0), Int(0), Int(0), Int(0), Real(40), Real(30), Real(-2), Real(0), Real(0), Real(1), Real(10)});
  p.Goto({50, 30, -2, 40, 40, -2}).Record(30000, 0, {Real(0), Text("SPEED HIGH")});
  p.Directive("IGNORE NEXT 1").Record(2000, 1030, {Int(999)});
  p.Record(29000, 0, {Int(6), Text("HOLETOP"), Real(0)});
  p.Record(2000, 1054, {Int(163), Real(-10), Real(1), Real(3), Real(100), Real(0), Real(2)});
  p.Goto({10, 10, 0, 20, 10, 0}).Record(2000, 1007, {Int(72)}).Record(2000, 1030, {Int(72)});
  p.Record(9000, 2, {Int(1)})
      .Record(32000, 5,
              {Int(0), Int(0), Real(1), Real(2), Real(3), Real(0), Real(0), Real(1), Real(0), Real(1), Real(0)});
  p.Record(2000, 1031, {Int(0)});
  return p.Fini();
}

TEST(BinaryFiles, GiveTheSameModelAsTheSameToolpathInAscii) {
  const CldataProgram program = WorkedToolpath();
  trdtest::AsciiRunner ascii;
  BinaryRunner binary;
  const auto fromAscii = ascii.Read(program.Ascii());
  const auto fromBinary = binary.Read(program.Binary());
  ASSERT_TRUE(fromAscii.completed) << fromAscii.messages.back();
  ASSERT_TRUE(fromBinary.completed) << fromBinary.messages.back();
  EXPECT_EQ(trdtest::NormalizedModel(fromBinary.document), trdtest::NormalizedModel(fromAscii.document));
  EXPECT_EQ(fromBinary.messages, fromAscii.messages);
  EXPECT_EQ(fromBinary.commands,
            "PS LF ON CO TP OW DT FR MS MM BR FE MM LM LM LM LM LM LM LM LM LM LM LM LM LM LM CI CM EC DP SY CS CY MM "
            "CY EY FC CR MM LM OF PE");
  // The real texts are those of single-precision values.
  EXPECT_EQ(trdtest::TextAt(fromBinary.document, u"/PROGRAM/LF/TX"), "10.5");
  EXPECT_EQ(trdtest::TextAt(fromBinary.document, u"/PROGRAM/LF/TS"), "ENDMILL D6");
  EXPECT_EQ(trdtest::TextAt(fromBinary.document, u"/PROGRAM/@name"), "BRACKET 12");
}

// A motion ends on the header of the record after it, which is then
// translated without being read again: a motion, a record of two segments,
// the end record, each right after a motion.
TEST(BinaryFiles, TheRecordAfterAMotionIsTranslatedOnce) {
  std::vector<trdtest::Word> longMove = {Int(0), Int(0)};
  for (int i = 0; i < 36; ++i) longMove.push_back(Real(i));
  const auto program = [&](bool endAfterMotion) {
    CldataProgram p;
    p.Goto({1, 2, 3}).Goto({4, 5, 6}).Motion(5000, 5, {7, 8, 9});
    p.Record(5000, 5, longMove).Record(2000, 1030, {Int(89)}).Goto({10, 11, 12});
    if (!endAfterMotion) p.Record(2000, 1030, {Int(72)});
    return p.Fini();
  };
  // Progress as before the looked-at header was kept: after a motion the
  // number of the record looked at, after any other record its own.
  using Progress = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  for (const bool endAfterMotion : {true, false}) {
    const CldataProgram p = program(endAfterMotion);
    trdtest::AsciiRunner ascii;
    BinaryRunner binary;
    const auto fromAscii = ascii.Read(p.Ascii());
    const auto fromBinary = binary.Read(p.Binary());
    ASSERT_TRUE(fromBinary.completed) << fromBinary.messages.back();
    const std::string moves = "PS MM LM MM LM MM LM MM LM LM LM LM LM LM LM LM LM LM LM LM CO MM LM ";
    EXPECT_EQ(fromBinary.commands, moves + (endAfterMotion ? "PE" : "CR PE"));
    EXPECT_EQ(trdtest::NormalizedModel(fromBinary.document), trdtest::NormalizedModel(fromAscii.document));
    const Progress expected = endAfterMotion ? Progress{{2, 7}, {3, 7}, {4, 7}, {5, 7}, {5, 7}}
                                             : Progress{{2, 8}, {3, 8}, {4, 8}, {5, 8}, {5, 8}, {7, 8}, {7, 8}};
    EXPECT_EQ(fromBinary.progress, expected);
  }
}

TEST(BinaryFiles, ProgressCountsRecordsOfSeveralSegmentsOnce) {
  const CldataProgram program = WorkedToolpath();
  BinaryRunner binary;
  const auto run = binary.Read(program.Binary());
  ASSERT_FALSE(run.progress.empty());
  // The total is the number of records, whatever their segments.
  trdtest::AsciiRunner ascii;
  EXPECT_EQ(run.progress.back().second, ascii.Read(program.Ascii()).progress.back().second);
  EXPECT_EQ(run.progress.front(), std::make_pair(1u, 33u));
  for (std::size_t i = 1; i < run.progress.size(); ++i) EXPECT_LE(run.progress[i - 1].first, run.progress[i].first);
}

// Found by fuzzing: record numbers below zero made the progress position
// negative before it became an unsigned count.
TEST(BinaryFiles, RecordNumbersBelowZeroGiveProgressWithinRange) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/fuzz/binary_negative_record_numbers.cut", std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(file.empty());
  BinaryRunner binary;
  const auto run = binary.Read(file);
  ASSERT_FALSE(run.progress.empty());
  for (const auto& [position, total] : run.progress) {
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(total, 0u);
  }
}

TEST(BinaryFiles, EveryTruncationFailsWithAMessage) {
  const std::string whole = WorkedToolpath().Binary();
  BinaryRunner runner;
  for (std::size_t length = 0; length < whole.size(); ++length) {
    // An exact-size copy: a read past its end is a memory error.
    const std::vector<char> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    const auto run = runner.Read(std::string_view(bytes.data(), bytes.size()));
    // Only the end record's trailing byte may be missing.
    EXPECT_EQ(run.completed, length == whole.size() - 1) << length;
    if (!run.completed) {
      ASSERT_FALSE(run.messages.empty()) << length;
      const std::string& error = run.messages.back();
      EXPECT_TRUE(error.rfind("error -6556 ", 0) == 0 || error.rfind("error -6562 ", 0) == 0) << length << error;
      EXPECT_EQ(run.listing.find("\n<PE"), std::string::npos) << length;
    }
  }
}

TEST(BinaryFiles, DamagedBytesNeverReadPastTheFile) {
  const std::string whole = WorkedToolpath().Binary();
  std::mt19937 random(19);
  BinaryRunner runner;
  for (int trial = 0; trial < 400; ++trial) {
    std::vector<char> bytes(whole.begin(), whole.end());
    for (int flips = 0; flips < 3; ++flips) bytes[random() % bytes.size()] = static_cast<char>(random() & 0xFF);
    const auto run = runner.Read(std::string_view(bytes.data(), bytes.size()));
    // Damage may fail the run; a failed run ends with its error, never with PE.
    if (!run.completed) {
      ASSERT_FALSE(run.messages.empty());
      EXPECT_EQ(run.messages.back().rfind("error ", 0), 0u);
      EXPECT_EQ(run.listing.find("\n<PE"), std::string::npos);
    }
  }
}

struct BadFile {
  const char* what;
  std::string bytes;
  const char* error;
};

TEST(BinaryFiles, BrokenStructureIsAReadingError) {
  const std::string fini = trdtest::Segments(Header(2, 9, 14000, 0));
  const BadFile cases[] = {
      {"no end record", CldataBinary().Record(2000, 5, {}).Bytes(),
       "error -6556 CLDATA reading error!\\nCannot read record header: the CLDATA file ends after record 1 without "
       "its end record (FINI)"},
      {"no end record after a record", CldataBinary().Record(2000, 5, {}).Record(2000, 5, {}).Bytes(),
       "error -6556 CLDATA reading error!\\nCannot read record header: the CLDATA file ends after record 2 without "
       "its end record (FINI)"},
      {"a segment longer than the file", "K" + std::string("\x40") + Header(3, 1, 2000, 5) + '\0' + fini,
       "error -6556 CLDATA reading error!\\nCannot read record header of the first CLDATA record"},
      {"a header shorter than its fields", "K" + std::string("\x04\x03\x00\x01\x00", 5) + '\0' + fini,
       "error -6556 CLDATA reading error!\\nCannot read record header of the first CLDATA record"},
      {"a header shorter than its fields after a record",
       CldataBinary().Record(2000, 5, {}).Bytes() + std::string("\x04\x03\x00\x01\x00", 5) + '\0' + fini,
       "error -6556 CLDATA reading error!\\nCannot read record header after CLDATA record 1"},
      {"a record that goes on past the file's end", "K\x81" + Header(40, 1, 2000, 1055) + std::string(114, '\0'),
       "error -6562 CLDATA reading error!\\nThe CLDATA file ends inside record 1"},
  };
  BinaryRunner runner;
  for (const BadFile& c : cases) {
    const auto run = runner.Read(c.bytes);
    EXPECT_FALSE(run.completed) << c.what;
    ASSERT_FALSE(run.messages.empty()) << c.what;
    EXPECT_EQ(run.messages.back(), c.error) << c.what;
  }
}

constexpr char kBinarySyntaxError[] = "error -6562 CLDATA reading error!\\nSyntax error in binary CLDATA file";
constexpr char kAsciiSyntaxError[] = "error -6562 CLDATA reading error!\\nSyntax error in ASCII CLDATA file";

std::vector<trdtest::Word> Reals(int count) {
  return std::vector<trdtest::Word>(static_cast<std::size_t>(count), Real(1));
}

std::vector<trdtest::Word> Workplane(int words) {
  std::vector<trdtest::Word> all = {Int(0), Int(0)};
  for (int i = 0; i < 12; ++i) all.push_back(Real(i % 4 == 3 ? 1 : 0));
  for (int i = 0; i < 3; ++i) all.push_back(Int(0));
  all.resize(static_cast<std::size_t>(words));
  return all;
}

// A record with fewer words than its translation reads would take the rest
// from the record after it: each is an error, whatever follows.
TEST(BinaryFiles, ARecordShorterThanItsTranslationIsAnError) {
  struct Case {
    const char* what;
    int recordClass, code;
    std::vector<trdtest::Word> words;
    const char* error;
  };
  std::vector<trdtest::Word> circle = {Int(0), Int(0), Int(0), Int(0), Int(0)};
  for (int i = 0; i < 6; ++i) circle.push_back(Real(1));  // no radius
  const Case cases[] = {
      // Records of a fixed length name what they lack, as from ASCII.
      {"a circle without its radius", 3000, 2, circle,
       "error -6562 CLDATA reading error!\\nCLDATA record 1 (class: 3000; code: 2) holds 11 data words where 12 are "
       "expected"},
      {"a FROM without Z",
       5000,
       3,
       {Int(0), Int(0), Real(1), Real(2)},
       "error -6562 CLDATA reading error!\\nCLDATA record 1 (class: 5000; code: 3) holds 2 words of points where a "
       "point has 3 words (X, Y, Z; with multi-axis on also I, J, K)"},
      {"a base workplane a word short", 28000, 1, Workplane(16),
       "error -6562 CLDATA reading error!\\nCLDATA record 1 (class: 28000; code: 1) holds 16 data words where 17 are "
       "expected"},
      {"a workplane change without its axes", 28000, 2, Workplane(8),
       "error -6562 CLDATA reading error!\\nCLDATA record 1 (class: 28000; code: 2) holds 8 data words where 17 are "
       "expected"},
      {"a feed without its value",
       2000,
       1009,
       {},
       "error -6562 CLDATA reading error!\\nCLDATA record 1 (class: 2000; code: 1009) holds 0 data words where 2 are "
       "expected"},
      {"a GOTO of one word",
       5000,
       5,
       {Int(0)},
       "error -6562 CLDATA reading error!\\nCLDATA record 1 (class: 5000; code: 5) holds -1 words of points where a "
       "point has 3 words (X, Y, Z; with multi-axis on also I, J, K)"},
      {"a units record without its code",
       9000,
       9,
       {},
       "error -6562 CLDATA reading error!\\nCLDATA record 1 (class: 9000; code: 9) holds 0 data words where 2 are "
       "expected"},
      // The others read past their end.
      {"a tool change of five words", 2000, 1055, {Real(1), Int(0), Real(10), Int(0), Real(6)}, kBinarySyntaxError},
      {"a stored value without its word", 29000, 0, {Int(6)}, kBinarySyntaxError},
      {"a CYCLE of five words", 2000, 1054, {Int(163), Real(-10), Real(1), Real(3), Real(100)}, kBinarySyntaxError},
      // The spindle direction and the directives keep the text both readers give.
      {"a spindle direction of neither kind",
       2000,
       1031,
       {Real(1200), Int(0), Int(61), Int(0), Int(0), Int(0), Real(1), Int(0), Int(0)},
       kAsciiSyntaxError},
      {"a directive without its value", 2000, 1079, {Int(0), Text("HOLETOP")}, kAsciiSyntaxError},
  };
  for (const Case& c : cases) {
    // A long record follows, so that a short read finds words to take.
    const std::string file =
        CldataBinary().Record(c.recordClass, c.code, c.words).Record(2000, 1055, Reals(20)).Fini().Bytes();
    BinaryRunner runner;
    const auto run = runner.Read(file);
    EXPECT_FALSE(run.completed) << c.what;
    ASSERT_FALSE(run.messages.empty()) << c.what;
    EXPECT_EQ(run.messages.back(), c.error) << c.what;
  }
}

// A NaN or an infinity in a real word goes into the program model as it is,
// under its parameter, where the engine refuses it as from any input; a value
// the reader keeps for itself (a toolpath offset, a peck count) is refused
// where it takes it, naming the record.
TEST(BinaryFiles, ANumberThatIsNotFiniteGoesToItsParameterOrIsRefused) {
  struct Case {
    const char* what;
    int recordClass, code;
    std::vector<trdtest::Word> words;
    const char16_t* parameter;  // where the model holds it; null: refused
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  std::vector<trdtest::Word> circle = {Int(0), Int(0), Int(0), Int(0), Int(0)};
  for (int i = 0; i < 7; ++i) circle.push_back(Real(i == 6 ? inf : 1));  // the radius
  std::vector<trdtest::Word> workplane = Workplane(17);
  workplane[5] = Real(-inf);
  const Case cases[] = {
      {"a GOTO's X", 5000, 5, {Int(0), Int(0), Real(nan), Real(2), Real(3)}, u"/PROGRAM/LM/X"},
      {"a GOTO's Z", 5000, 5, {Int(0), Int(0), Real(1), Real(2), Real(-inf)}, u"/PROGRAM/LM/Z"},
      {"a FROM's Y", 5000, 3, {Int(0), Int(0), Real(1), Real(inf), Real(3)}, u"/PROGRAM/FR/YF"},
      {"a circle's radius", 3000, 2, circle, u"/PROGRAM/CI/RD"},
      {"a workplane's axis", 28000, 1, workplane, u"/PROGRAM/PS/U1"},
      {"a feed", 2000, 1009, {Real(nan), Int(315)}, u"/PROGRAM/FE/F"},
      {"a tool's diameter",
       2000,
       1055,
       {Real(1), Int(0), Real(inf), Int(0), Real(6), Int(0), Int(0), Int(0)},
       u"/PROGRAM/LF/TX"},
      {"a toolpath offset kept", 6000, 4, {Int(0), Int(0), Real(nan)}, nullptr},
  };
  for (const Case& c : cases) {
    const std::string file = CldataBinary().Record(c.recordClass, c.code, c.words).Fini().Bytes();
    BinaryRunner runner;
    const auto run = runner.Read(file);
    if (!c.parameter) {
      EXPECT_FALSE(run.completed) << c.what;
      ASSERT_FALSE(run.messages.empty()) << c.what;
      EXPECT_EQ(run.messages.back(),
                "error -6562 CLDATA reading error!\\nNumber that is not finite in CLDATA record 1 (class: " +
                    std::to_string(c.recordClass) + ")")
          << c.what;
      continue;
    }
    ASSERT_TRUE(run.completed) << c.what;
    const std::string text = trdtest::TextAt(run.document, c.parameter);
    EXPECT_FALSE(std::isfinite(std::strtod(text.c_str(), nullptr))) << c.what << ": " << text;
  }
  // A peck count kept for the next cycle, which takes it as a whole number.
  const std::string file =
      CldataBinary()
          .Record(29000, 0, {Int(11), Text("DQ"), Real(nan)})
          .Record(2000, 1054, {Int(163), Real(10), Real(10), Real(315), Real(100), Real(0), Real(2)})
          .Record(5000, 5, {Int(0), Int(0), Real(10), Real(10), Real(0)})
          .Fini()
          .Bytes();
  BinaryRunner runner;
  const auto run = runner.Read(file);
  EXPECT_FALSE(run.completed);
  ASSERT_FALSE(run.messages.empty());
  EXPECT_EQ(run.messages.back(),
            "error -6562 CLDATA reading error!\\nNumber that is not finite in CLDATA record 2 (class: 2000)");
}

TEST(BinaryFiles, FromAfterAMotionWithAFurtherVectorReadsOnlyItsOwnWords) {
  CldataProgram program;
  program.Record(32000, 5, {Int(0), Int(0), Real(1), Real(2), Real(3), Real(0), Real(0), Real(1)});
  program.Record(5000, 3, {Int(0), Int(0), Real(4), Real(5), Real(6)}).Record(2000, 1030, {Int(89)}).Fini();
  BinaryRunner binary;
  const auto run = binary.Read(program.Binary());
  ASSERT_TRUE(run.completed) << run.messages.back();
  EXPECT_EQ(run.commands, "PS MM LM FR CO PE");
  EXPECT_EQ(trdtest::TextAt(run.document, u"/PROGRAM/FR/ZF"), "6");
  // After a motion a FROM starts a later toolpath, not the program.
  EXPECT_EQ(trdtest::TextAt(run.document, u"/PROGRAM/PS/ZF"), "(none)");
}

TEST(BinaryFiles, ARecordLeftUnreadIsPassedOverWithAllItsSegments) {
  // An unknown record of two segments, and a motion with a further vector
  // (six words a point) whose last point begins in its first segment and
  // ends in its second: the next record is found all the same.
  std::vector<trdtest::Word> words(40, Real(7));
  std::vector<trdtest::Word> motion = {Int(0), Int(0)};
  for (int i = 0; i < 30; ++i) motion.push_back(Real(i));
  const std::string file = CldataBinary()
                               .Record(2000, 1009, {Real(100), Int(315)})
                               .Record(4000, 1, words)
                               .Record(32000, 5, motion)
                               .Record(2000, 1030, {Int(89)})
                               .Fini()
                               .Bytes();
  BinaryRunner runner;
  const auto run = runner.Read(file);
  ASSERT_TRUE(run.completed) << run.messages.back();
  EXPECT_EQ(run.messages,
            std::vector<std::string>{"16784 Warning!\\nUnknown record in CLDATA file (class: 4000; code: 1)"
                                     "\\nCLDATA record: 2"});
  EXPECT_EQ(run.commands, "PS FE MM LM LM LM LM LM CO PE");
  EXPECT_EQ(trdtest::TextAt(run.document, u"/PROGRAM/LM[5]/NZ"), "29");
}

TEST(BinaryFiles, TheIgnoreDirectivePassesOverWholeRecords) {
  std::vector<trdtest::Word> words(40, Int(1));
  const std::string file = CldataBinary()
                               .Record(2000, 1079, {Int(0), Text("IGNORE NEXT 2")})
                               .Record(4000, 1, words)
                               .Record(2000, 1030, {Int(999)})
                               .Record(2000, 1030, {Int(89)})
                               .Fini()
                               .Bytes();
  BinaryRunner runner;
  const auto run = runner.Read(file);
  ASSERT_TRUE(run.completed) << run.messages.back();
  EXPECT_TRUE(run.messages.empty());
  EXPECT_EQ(run.commands, "PS CO PE");
}

}  // namespace
