// Console texts: formatting, the progress line, and one whole write per text
// whatever other threads write at the same time.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "batch/qvlConsole.h"
#include "batch/qvlConsoleTexts.h"
#include "compat/text/unicode.h"

namespace {

// Covers the uneven cases too: a third "%s" finds no text left and becomes empty, and the "%" that
// ends a format is copied.
TEST(Console, FormatPutsTheTextsInForEachPercentS) {
  const struct {
    std::u16string format, first, second, text;
  } cases[] = {
      {u"Using option file %s\n", u"a.qvopt", u"", u"Using option file a.qvopt\n"},
      {u"\n%s\n", u"Error!\nBad", u"", u"\nError!\nBad\n"},
      {u"%s and %s", u"one", u"two", u"one and two"},
      {u"%s %s %s", u"one", u"two", u"one two "},
      // A text is put in as it stands, even when it holds a format.
      {u"[%s]", u"50%s %d", u"", u"[50%s %d]"},
      {u"100%% of %d%", u"", u"", u"100% of %d%"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatConsoleText(c.format, c.first, c.second), c.text);
}

TEST(Console, UsageTextNamesVersionAndProgram) {
  std::string out;
  qvlConsole console([&](std::string_view text) { out += text; });
  console.Print(kUsageFormat, u"3.0.2.5", u"qvlBatch");
  std::vector<std::string> lines;
  // Collects only lines that end in a newline; a last line without one would be missing from the
  // count.
  for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(out.substr(start, end - start));
  // This is an ASSERT because the checks below index into lines and would read past its end if
  // some were missing.
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(out.back(), '\n');
  EXPECT_EQ(lines[0], "Astrane postprocessor (Orvanta)");
  EXPECT_EQ(lines[1], "ver. 3.0.2.5");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "qvlBatch {optfile.qvopt} {input} [output] [keys]");
  EXPECT_EQ(lines[7], "\t  XML-CLDATA (*.xml) or Cormica XML-CLDATA (*.cxm)");
  EXPECT_EQ(lines[14], "        as folder names");
  EXPECT_EQ(lines[19], "  -h -- show this help");
}

// Covers characters of two and three UTF-8 bytes: U+00FC becomes C3 BC and U+4E2D becomes E4 B8
// AD.
TEST(Console, TextsAreWrittenAsUtf8) {
  std::string out;
  qvlConsole console([&](std::string_view text) { out += text; });
  console.Print(kOptionFileFormat, u"/data/Z\u00FCrich \u4E2D.qvopt");
  EXPECT_EQ(out, "Using option file /data/Z\xC3\xBCrich \xE4\xB8\xAD.qvopt\n");
}

// Percentages are cut, not rounded: 2 of 3 gives 200 / 3 = 66. The large steps need the 64-bit
// product, since 100 * 50000000 = 5000000000 no longer fits 32 bits.
TEST(Console, ProgressLineGivesTheWholePercentage) {
  const struct {
    std::uint32_t step, total;
    std::string line;
  } cases[] = {
      {250, 1000, "\n250 Records Processed (25 percent complete)."},
      {2, 3, "\n2 Records Processed (66 percent complete)."},
      {3, 3, "\n3 Records Processed (100 percent complete)."},
      {4294967295u, 4294967295u, "\n4294967295 Records Processed (100 percent complete)."},
      {50000000, 100000000, "\n50000000 Records Processed (50 percent complete)."},
      {0, 1000, ""},
      {250, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressLine(c.step, c.total), c.line) << c.step << "/" << c.total;
}

TEST(Console, EachTextIsOneWholeWriteAcrossThreads) {
  // A writer that takes its time over every byte, as a slow terminal would.
  std::string out;
  // The lambda has no lock of its own: it relies on the console's mutex to keep texts whole and to
  // prevent a data race on out.
  qvlConsole console([&](std::string_view text) {
    for (char c : text) {
      out += c;
      std::this_thread::yield();
    }
  });
  constexpr int kThreads = 4;
  constexpr int kTexts = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kTexts; ++i) {
        console.Print(u"\n%s\n", qvtext::Utf8ToUtf16("text " + std::to_string(t) + "-" + std::to_string(i)));
        console.Write(kProgressDot);
      }
    });
  // The main thread may read out without the lock only after every writer has been joined.
  for (auto& thread : threads) thread.join();
  // The newline on both sides matters: without the closing one, "text 0-1" would also be found in
  // "text 0-10".
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kTexts; ++i)
      EXPECT_NE(out.find("\ntext " + std::to_string(t) + "-" + std::to_string(i) + "\n"), std::string::npos);
  // The texts themselves contain no dot, so the count of 4 * 50 = 200 comes from the Write calls
  // alone.
  EXPECT_EQ(std::count(out.begin(), out.end(), '.'), kThreads * kTexts);
}

}  // namespace
