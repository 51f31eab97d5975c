/*
 * Tests the text channel, its stream buffer, its own formatting and the line scanner. Console text
 * is normally caught by a print function that appends to a global string, while file channels
 * write to a temporary folder and are read back after they are closed. The formatting tests go
 * through a helper that returns what a single pass_args call printed. The scanner tests need no
 * diversion and check the returned field count together with the stored values. Several cases run
 * under a locale with a decimal comma to show that numbers keep the point.
 */
#include "platform/ap_io.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compat/testing/locale_guard.h"
#include "compat/testing/temp_folder.h"

namespace {

// Text from successive calls is joined, so a test that wants just the latest output clears it
// first.
std::string g_printed;
void Capture(const char* text) { g_printed += text; }

// Console output diverted to g_printed; the global print function put back after.
class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_printed.clear();
    // Catches console channels only; a channel on a file writes to its stream as usual.
    apIO::the_print_function = Capture;
  }
  void TearDown() override { apIO::the_print_function = nullptr; }
  std::string Read(const std::string& path) {
    // Binary mode shows the bytes exactly as the channel wrote them.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  qvtest::TempFolder temp_;
  // Uses temp_, so it must stay declared after it.
  std::string file_ = (temp_.Path() / "out.txt").string();
};

// Each file channel that is read back sits in its own block, so its destructor closes the file
// before the check that follows.
TEST_F(ChannelTest, OpeningModes) {
  std::string missing = (temp_.Path() / "none").string();
  {
    apIO reader(missing.c_str(), 'r');
    EXPECT_TRUE(reader == apIO_FILE_MISSING);
    reader.printf("%s", "still the console");  // the sides stay the global streams
    EXPECT_EQ(g_printed, "still the console");
  }
  {
    apIO writer(file_.c_str(), 'w');
    EXPECT_TRUE(writer == apIO_OPENED);
    char line[1024];
    // Write mode leaves the input side null, although the file itself is opened with "wb+".
    EXPECT_EQ(writer.get_s(line), apIO_NO_INPUT);
    EXPECT_EQ(writer.printf("%d-%s\n", 7, "x"), apIO_WRITTEN);
  }
  EXPECT_EQ(Read(file_), "7-x\n");
  {
    // The "7-x" line written before is gone after this open.
    apIO both(file_.c_str(), 'b');  // any other letter: both sides, truncated
    EXPECT_TRUE(apIO_OPENED == both);
    both.put_c('q');
  }
  EXPECT_EQ(Read(file_), "q");
  {
    apIO reader(file_.c_str(), 'R');
    EXPECT_TRUE(reader == apIO_OPENED);
    EXPECT_EQ(reader.put_c('z'), apIO_NO_OUTPUT);
    char c = 0;
    EXPECT_EQ(reader.get_c(c), apIO_READ_OK);
    EXPECT_EQ(c, 'q');
    EXPECT_EQ(reader.get_c(c), apIO_END_OF_FILE);
    EXPECT_TRUE(reader != apIO_READ_OK);
  }
  // The folder "no" does not exist, so fopen fails and the output side is null.
  apIO unwritable((temp_.Path() / "no" / "such").c_str(), 'w');
  EXPECT_TRUE(unwritable == apIO_NOT_OPENED);
  EXPECT_EQ(unwritable.printf("x"), apIO_NO_OUTPUT);
  apIO plain(file_.c_str());
  EXPECT_TRUE(plain == apIO_OPENED);
  // An empty path gives the console, yet the state still says not opened.
  apIO empty_path("");
  EXPECT_TRUE(empty_path == apIO_NOT_OPENED);
  empty_path.printf("console");
  // Nothing cleared the string since the first block, so both console texts are in it.
  EXPECT_EQ(g_printed, "still the consoleconsole");
}

// Opening a channel again closes the file it had open: a hundred reopens
// leave no descriptor behind, and the last one is the channel's file.
TEST_F(ChannelTest, ReopeningClosesTheEarlierFile) {
  // Counts the entries of /proc/self/fd. The descriptor that the listing itself uses is in each
  // count, so it cancels out in the comparison.
  const auto descriptors = [] {
    std::error_code error;
    const std::filesystem::directory_iterator entries("/proc/self/fd", error);
    return std::distance(begin(entries), end(entries));
  };
  apIO channel(file_.c_str(), 'w');
  ASSERT_TRUE(channel == apIO_OPENED);
  const auto before = descriptors();
  // Alternates between write mode and both sides; the last round, 99, is odd and leaves the
  // channel in 'w'.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(channel.open_file(i % 2 ? 'w' : 'b'), 1);
  EXPECT_EQ(descriptors(), before);
  channel.printf("last");
  EXPECT_EQ(channel.open_file('r'), 1);  // the written file is closed, so its text is there
  char line[1024];
  EXPECT_EQ(channel.get_s(line), apIO_READ_OK);
  // The file holds no line feed; get_s added it.
  EXPECT_STREQ(line, "last\n");
  // The read stream took the place of the write stream, so the count is unchanged.
  EXPECT_EQ(descriptors(), before);
}

TEST_F(ChannelTest, LinesLoseTheirLineEnds) {
  // The last line has 4 + 1500 = 1504 characters, more than one buffer can take.
  std::ofstream(file_, std::ios::binary) << "first\r\nsecond\n\nlast" << std::string(1500, 'x') << "\n";
  apIO reader(file_.c_str(), 'r');
  char line[1024];
  EXPECT_EQ(reader.get_s(line), apIO_READ_OK);
  EXPECT_STREQ(line, "first\n");
  EXPECT_EQ(reader.get_s(line), apIO_READ_OK);
  EXPECT_STREQ(line, "second\n");
  EXPECT_EQ(reader.get_s(line), apIO_READ_OK);
  EXPECT_STREQ(line, "\n");
  EXPECT_EQ(reader.get_s(line), apIO_READ_OK);  // a long line comes in pieces of 1023
  // A full piece has no room for an added line feed.
  EXPECT_EQ(strlen(line), 1023u);
  EXPECT_EQ(reader.get_s(line), apIO_READ_OK);
  // 1504 - 1023 leaves 481 characters, and the line feed makes 482.
  EXPECT_EQ(strlen(line), 1504u - 1023 + 1);
  EXPECT_EQ(reader.get_s(line), apIO_READ_ERROR);
}

TEST_F(ChannelTest, ExistFile) {
  std::ofstream(file_) << "x";
  apIO console;
  EXPECT_EQ(apIO::exist_file(file_.c_str(), &console), 1);
  EXPECT_TRUE(console == apIO_FILE_EXISTS);
  EXPECT_EQ(apIO::exist_file((temp_.Path() / "none").c_str(), &console), 0);
  EXPECT_TRUE(console == apIO_FILE_MISSING);
  EXPECT_EQ(apIO::exist_file(file_.c_str(), nullptr), 1);
}

TEST_F(ChannelTest, ConsoleDiversionAndLongTexts) {
  apprintf("%s=%d", "n", 5);
  EXPECT_EQ(g_printed, "n=5");
  g_printed.clear();
  // Larger than the 1024-byte buffer in format_text, so this takes the second formatting pass.
  std::string long_text(5000, 'L');
  apprintf("<%s>", long_text.c_str());
  EXPECT_EQ(g_printed, "<" + long_text + ">");  // printed whole
  // With no print function the text goes to the real stdout, which has to be captured instead.
  apIO::the_print_function = nullptr;
  testing::internal::CaptureStdout();
  apprintf("%.1f", 2.5);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "2.5");
}

TEST_F(ChannelTest, PrintfUsesTheCLocale) {
  qvtest::CommaLocale locale;
  QV_REQUIRE_COMMA_LOCALE(locale);
  apprintf("%.2f", 3.25);
  apIO console;
  console.printf(" %g", 0.5);
  EXPECT_EQ(g_printed, "3.25 0.5");
}

TEST_F(ChannelTest, StreamBufferPrintsInPiecesOf1023) {
  // The bar marks where each call starts, making the pieces visible.
  apIO::the_print_function = [](const char* text) { g_printed += std::string("|") + text; };
  {
    apStreamBuffer buffer;
    std::ostream out(&buffer);
    // Fills the put area exactly; printing waits for the next character.
    out << std::string(1023, 'a');
    EXPECT_EQ(g_printed, "");
    out << 'b';  // the 1024th character
    EXPECT_EQ(g_printed, "|" + std::string(1023, 'a'));
    // With the waiting 'b' this makes 977 characters, which the flush sends as one piece.
    out << std::string(976, 'c');
    out.flush();
    EXPECT_EQ(g_printed, "|" + std::string(1023, 'a') + "|b" + std::string(976, 'c'));
    // Left unflushed on purpose: the buffer's destructor at the end of the block has to print it.
    out << "tail";
    EXPECT_NE(buffer.get_apio(), nullptr);
  }
  EXPECT_EQ(g_printed.substr(g_printed.size() - 5), "|tail");
}

// ---- the library's own formatting ----

std::string Format(const char* format, ...) {
  // Cleared first, so the result holds the text of this call alone. It is returned by value, which
  // lets many calls stand side by side in one table.
  g_printed.clear();
  apIO console;
  va_list args;
  va_start(args, format);
  console.pass_args(format, args);
  va_end(args);
  return g_printed;
}

// A positive width pads on the right and a negative one on the left, the reverse of printf:
// "%(5)d" of 42 gives "42" and three spaces. Without a precision F rounds to a whole number, so
// 2.75 prints 3. The plus sign shows for floating values but not for integers. An unknown
// conversion is copied and takes no argument, which is why "%q%d" still prints the 3.
TEST_F(ChannelTest, PassArgsConversions) {
  // Passed through an ellipsis, a float arrives as a double.
  float single = 1.5f;
  struct Case {
    std::string got;
    std::string want;
  } cases[] = {
      {Format("a%(5)db", 42), "a42   b"},
      {Format("%(-5)d", 42), "   42"},
      {Format("%(8.2)F", 3.14159), "3.14    "},
      {Format("%(+.1)F", 2.0), "+2.0"},
      {Format("%F", 2.75), "3"},
      {Format("%f", single), "2"},
      {Format("%(.1)f", single), "1.5"},
      {Format("%(+3)d|%(-3)h", 7, -7), "7  | -7"},
      {Format("%D %u %L", -5L, 4000000000u, 18000000000000000000ul), "-5 4000000000 18000000000000000000"},
      {Format("%c%(3)c%(-3)c", 'x', 'y', 'z'), "xy    z"},
      {Format("[%(6)s][%(-6)s]", "ab", "cd"), "[ab    ][    cd]"},
      {Format("%r", "a\tb\n"), "a\\tb\\n"},
      {Format("%R|%(-6)r", "\x07\r", "q"), "<7>\\r|     q"},
      {Format("%r", "\xC3\xA4"), "\xC3\xA4"},  // UTF-8 bytes stay
      {Format("100%%"), "100%"},
      {Format("%q%d", 3), "%q3"},
      {Format("x%(123456789012"), "x%(123456789012"},
      {Format("%(12)d%d", 1, 2), "1" + std::string(11, ' ') + "2"},
      {Format("end%"), "end%"},
      {Format("%(9999999999)d|", 5), "5|"},  // a width beyond int counts as 0
      {Format("%s|%r|%R", static_cast<const char*>(nullptr), static_cast<const char*>(nullptr),
              static_cast<const char*>(nullptr)),
       "||"},
      {Format("%(5)"), "%"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(ChannelTest, PassArgsPrintsLargeConversionsWhole) {
  // One digit and 1999 blanks fill the width of 2000.
  EXPECT_EQ(Format("%(2000)d|", 7), "7" + std::string(1999, ' ') + "|");
  std::string long_text(5000, 's');
  EXPECT_EQ(Format("%s", long_text.c_str()), long_text);
  std::string controls(3000, '\t');
  std::string escaped;
  for (int i = 0; i < 3000; ++i) escaped += "\\t";
  // Each tab becomes two characters, 6000 in all. That is below the width of 9000, yet no padding
  // appears.
  EXPECT_EQ(Format("%(-9000)r", controls.c_str()), escaped);  // printed early: no width
  // A short text in the same style does get its width: four blanks before "ab".
  EXPECT_EQ(Format("%(-6)r", "ab"), "    ab");
}

TEST_F(ChannelTest, PassArgsIgnoresTheLocale) {
  qvtest::CommaLocale locale;
  QV_REQUIRE_COMMA_LOCALE(locale);
  EXPECT_EQ(Format("%(.3)F %(+.1)f", 1.25, 0.5), "1.250 +0.5");
}

TEST_F(ChannelTest, PutSAndNewlines) {
  apIO console;
  EXPECT_EQ(console.put_s("%d-%d", 1, 2), apIO_WRITTEN);
  EXPECT_EQ(g_printed, "1-2");
  g_printed.clear();
  apoutstring("%(3)s|", "x");
  EXPECT_EQ(g_printed, "x  |");
  std::vector<std::string> pieces;
  // Static, so the lambda can use it without a capture and still convert to a plain function
  // pointer.
  static std::vector<std::string>* seen;
  seen = &pieces;
  apIO::the_print_function = [](const char* text) { seen->push_back(text); };
  console.newline(3);
  // A small count arrives as a single piece, not as three calls.
  EXPECT_EQ(pieces, std::vector<std::string>{"\n\n\n"});
  console.newline(0);
  // Zero and negative counts print nothing, so the number of pieces stays at one.
  console.newline(-2);
  EXPECT_EQ(pieces.size(), 1u);
  apIO::the_print_function = nullptr;
  testing::internal::CaptureStdout();
  console.newline(40);  // one by one with put_c, on the stream itself
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(40, '\n'));
  // Creates the file, without which the reader below would stay on the console and put_s would
  // succeed.
  apIO writer((temp_.Path() / "w").c_str(), 'w');
  apIO reader((temp_.Path() / "w").c_str(), 'r');
  EXPECT_EQ(reader.put_s("x"), apIO_NO_OUTPUT);
}

// ---- the line scanner ----

TEST(LineScanner, Fields) {
  apIO console;
  int d1 = 0, d2 = 0;
  double f = 0;
  char s1[1024] = "", s2[1024] = "";
  // Each letter takes one field and stores it through the next pointer; the result is the number
  // of fields.
  EXPECT_EQ(console.readline("12 3.5 abc", "dFs", &d1, &f, s1), 3);
  EXPECT_EQ(d1, 12);
  EXPECT_EQ(f, 3.5);
  EXPECT_STREQ(s1, "abc");
  // Fractions are cut towards zero, so -7.9 gives -7 and not -8.
  EXPECT_EQ(console.readline("7.9 -7.9", "dd", &d1, &d2), 2);
  EXPECT_EQ(d1, 7);
  EXPECT_EQ(d2, -7);
  // The first s runs to the next blank and takes the commas with it, leaving nothing for the other
  // two.
  EXPECT_EQ(console.readline("a,b,c", "s(,)s(,)s", s1, s2, s2), 1);
  EXPECT_STREQ(s1, "a,b,c");
  EXPECT_EQ(console.readline(",x,y", "(,)s(,)s", s1, s2), 1);
  EXPECT_STREQ(s1, "x");
  EXPECT_EQ(console.readline("key = value", "s(=)s", s1, s2), 2);
  EXPECT_STREQ(s1, "key");
  // The blank after the equals sign stays in the field.
  EXPECT_STREQ(s2, " value");
  // r takes the remainder of the line, blanks included, but not the one that ended the first
  // field.
  EXPECT_EQ(console.readline("name rest of text", "sr", s1, s2), 2);
  EXPECT_STREQ(s1, "name");
  EXPECT_STREQ(s2, "rest of text");
  unsigned long ul = 99;
  // The second L finds no field, so the count is 1 and the value from the first stays.
  EXPECT_EQ(console.readline("12", "LL", &ul, &ul), 1);
  EXPECT_EQ(ul, 12u);
  // Text that is not a number is not counted and leaves the target alone.
  EXPECT_EQ(console.readline("x", "L", &ul), 0);
  EXPECT_EQ(ul, 12u);
  EXPECT_EQ(console.readline("", "d", &d1), 0);
  // The question mark skips a field without using a pointer, but the field still counts: three
  // fields, two targets.
  EXPECT_EQ(console.readline("1 skip 3", "d?d", &d1, &d2), 3);
  EXPECT_EQ(d2, 3);
  long l = 0;
  EXPECT_EQ(console.readline("-123456789012 9", "Dl", &l, &l), 2);
  EXPECT_EQ(l, 9);
}

// Values with no usable integer, such as 1e30 or nan, become 0. Others lose their fraction and
// keep the low bits of the target type: 4294967297.5 is cut to 2^32 + 1, which leaves 1 in 32 and
// in 16 bits, and -2.9 becomes -2, or 65534 in an unsigned short.
TEST(LineScanner, IntegerConversionsAreDefinedForEveryValue) {
  apIO console;
  struct Case {
    const char* field;
    int d;
    short h;
    unsigned short U;
    unsigned u;
  } cases[] = {
      {"1e30", 0, 0, 0, 0},
      {"nan", 0, 0, 0, 0},
      {"-inf", 0, 0, 0, 0},
      {"4294967297.5", 1, 1, 1, 1},
      {"65537", 65537, 1, 1, 65537},
      {"-1", -1, -1, 65535, 4294967295u},
      {"-2.9", -2, -2, 65534, 4294967294u},
  };
  for (const Case& c : cases) {
    // The same text four times, one for each target type.
    std::string line = std::string(c.field) + " " + c.field + " " + c.field + " " + c.field;
    // The targets start at 5, so an expected 0 proves that a value was stored.
    int d = 5;
    short h = 5;
    unsigned short U = 5;
    unsigned u = 5;
    EXPECT_EQ(console.readline(line.c_str(), "dhUu", &d, &h, &U, &u), 4);
    EXPECT_EQ(d, c.d) << c.field;
    EXPECT_EQ(h, c.h) << c.field;
    EXPECT_EQ(U, c.U) << c.field;
    EXPECT_EQ(u, c.u) << c.field;
  }
}

TEST(LineScanner, NumbersIgnoreTheLocale) {
  qvtest::CommaLocale locale;
  QV_REQUIRE_COMMA_LOCALE(locale);
  apIO console;
  double f = 0;
  int d = 0;
  EXPECT_EQ(console.readline("2.5 7.9", "fd", &f, &d), 2);
  EXPECT_EQ(f, 2.5);
  EXPECT_EQ(d, 7);
}

TEST(LineScanner, LongAndReadLines) {
  qvtest::TempFolder temp;
  std::string path = (temp.Path() / "in.txt").string();
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // reader opens it.
  std::ofstream(path, std::ios::binary) << "alpha 2\r\n";
  apIO reader(path.c_str(), 'r');
  char s[1024];
  int d = 0;
  // A null line makes readline fetch the next line from the channel; the carriage return does not
  // disturb the number.
  EXPECT_EQ(reader.readline(nullptr, "sd", s, &d), 2);
  EXPECT_STREQ(s, "alpha");
  EXPECT_EQ(d, 2);
  EXPECT_EQ(reader.readline(nullptr, "s", s), 0);  // the end: an empty line

  std::string line(2000, 'w');
  apIO console;
  EXPECT_EQ(console.readline(line.c_str(), "s", s), 1);
  EXPECT_EQ(strlen(s), 1023u);  // the first 1023 characters
  char r[1024];
  EXPECT_EQ(console.readline(("a " + line).c_str(), "sr", s, r), 2);
  // "a " uses two of the 1023 characters kept from the line, which leaves 1021 for the remainder.
  EXPECT_EQ(strlen(r), 1021u);
}

}  // namespace
