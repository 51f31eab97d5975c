/*
 * Runs block texts through the output writer and compares the file's bytes, the text still held
 * back and the raised errors with what is expected. Each harness has its own folder and scripted
 * blocks; its Write opens the output, runs and flushes one command per text, and closes unless
 * told not to. A file name must be set before that, except in preview. Until Close the run writes
 * to a neighbouring file, so the final name is read only afterwards.
 */
#include "engine/processing/output/corOutputWriter.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/processing/output/testing/OutputHarness.h"

namespace {

using qvtest::ExpectRaised;
using qvtest::OutputHarness;

TEST(OutputText, BlockTextsBecomeTheFileByteForByte) {
  const struct {
    const char* what;
    std::vector<std::u16string> texts;
    // A counted string, since the NUL case is three bytes long and a plain literal would end at
    // its A.
    std::string bytes;
  } cases[] = {
      {"only the first text loses its line end", {u"\r\nN10 G0", u"\r\nN20 G1"}, "N10 G0\r\nN20 G1"},
      {"the first non-empty text counts", {u"", u"\r\nN10", u"\r\nN20"}, "N10\r\nN20"},
      {"a lone CR is a line end too, nothing after it goes", {u"\rN10"}, "N10"},
      {"texts are joined as they stand, no line end at the end", {u"N10", u" X1", u"\r\nN20"}, "N10 X1\r\nN20"},
      {"an escape", {u"N10 G1\\x41"}, "N10 G1A"},
      {"unknown escape, closing backslash", {u"\\q", u"X\\"}, "qX\\"},
      {"an escaped line end is text, not the leading line end", {u"\\r\\nN10"}, "\r\nN10"},
      {"NUL from an escape is written", {u"A\\x00B"}, std::string("A\0B", 3)},
      {"outside the code page", {u"\u03B1 \u00E4 \u20AC \U0001F600"}, "? \xE4 \x80 ?"},
  };
  // A new harness per case, because dropping the leading line end depends on what the run has
  // already written.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OutputHarness h;
    h.SetFile("part.tap");
    h.Write(c.texts);
    EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.tap")), c.bytes);
    EXPECT_TRUE(h.info.errors.empty());
  }
}

// Lines are searched for escapes several units at a time: an escape at any
// place of a line of any length, and units that share a byte with the
// backslash, which are none.
TEST(OutputText, AnEscapeIsFoundWhereverItStands) {
  // Length 3 with the escape at 1 gives x\x41xx and must come out as xAxx; `at` equal to `length`
  // puts the escape at the very end.
  for (std::size_t length = 0; length <= 12; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      SCOPED_TRACE(std::to_string(length) + " " + std::to_string(at));
      std::u16string text(length, u'x');
      text.insert(at, u"\\x41");
      std::string bytes(length, 'x');
      bytes.insert(at, "A");
      OutputHarness h;
      h.SetFile("part.tap");
      h.Write({text});
      EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.tap")), bytes);
    }
  }
  OutputHarness h;
  h.SetFile("part.tap");
  // The backslash is U+005C: the first unit has 5C in both bytes, the second in the low one, the
  // third in the high one. None is in the code page, so each becomes a question mark, and the x41
  // after the third must survive as text.
  h.Write({u"\u5C5C\u015C\u5C00x41]x41"});
  EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.tap")), "???x41]x41");
}

TEST(OutputText, WritesWholeBlocksAndTheRestAtClose) {
  OutputHarness h;
  h.SetFile("part.tap");
  // Left open so that the split shows: of 5000 characters one block of 4096 is in the file and 904
  // wait in the text until Close.
  h.Write({std::u16string(5000, u'x')}, false);
  EXPECT_EQ(std::filesystem::file_size(h.FileBeingWritten("part.tap")), 4096u);
  EXPECT_EQ(h.output.GetText().size(), 904u);
  h.output.Close();
  EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.tap")), std::string(5000, 'x'));
}

TEST(OutputText, ACharacterOfTwoUnitsAtABlockEndStaysWhole) {
  OutputHarness h;
  h.SetFile("part.tap");
  // The pair takes units 4096 and 4097, so a cut at 4096 would part its halves. The block ends at
  // 4095 instead, and the pair goes out later as one question mark.
  std::u16string text(4095, u'x');
  text += u"\U0001F600y";
  h.Write({text}, false);
  EXPECT_EQ(std::filesystem::file_size(h.FileBeingWritten("part.tap")), 4095u);
  h.output.Close();
  EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.tap")), std::string(4095, 'x') + "?y");
}

TEST(OutputText, PreviewKeepsTheWholeTextAndWritesNoFile) {
  OutputHarness h(OutputHarness::kPreview);
  // No file name: a preview needs none.
  h.Write({u"\r\nN10 G0", std::u16string(5000, u'y'), u"\r\nN20\\x41"});
  // Longer than a 4096 block, yet nothing is taken out of the text; the leading line end is still
  // dropped and the escape resolved.
  EXPECT_EQ(h.output.GetText(), u"N10 G0" + std::u16string(5000, u'y') + u"\r\nN20A");
  h.output.CloseWithErrors();
  EXPECT_TRUE(std::filesystem::is_empty(h.folder.Path()));
  EXPECT_TRUE(h.info.errors.empty());
}

TEST(OutputText, OpenNeedsAFileThatCanBeCreated) {
  OutputHarness h;
  const auto unnamed = ExpectRaised(h.info, 92, [&] { h.output.Open(); });
  EXPECT_EQ(unnamed.flagOrKind, 1);
  EXPECT_EQ(unnamed.format, u"Output file isn't set.");

  // The user learns which file and why.
  h.SetFile("missing/part.tap");
  // The folder "missing" is never made, hence ENOENT as the system's reason.
  const auto uncreatable = ExpectRaised(h.info, 126, [&] { h.output.Open(); });
  EXPECT_EQ(uncreatable.flagOrKind, 1);
  EXPECT_EQ(uncreatable.format, u"Cannot open the output file %1: %2");
  ASSERT_EQ(uncreatable.args.size(), 2u);
  EXPECT_EQ(uncreatable.args[0], utlBstring::FromUtf8(h.Path("missing/part.tap").string()));
  EXPECT_EQ(uncreatable.args[1], utlInfoOutput::SystemErrorText(ENOENT));
  // A later close has nothing to finish.
  h.output.CloseWithErrors();
  EXPECT_TRUE(std::filesystem::is_empty(h.folder.Path()));

  // A link at the name is not written through, and the user learns why;
  // neither a later close nor the failure's marking touches its target.
  std::ofstream(h.Path("other.txt")) << "kept";
  std::filesystem::create_symlink("other.txt", h.Path("part.tap"));
  // Both names lead to the same target, so a write through either one would change "kept".
  std::filesystem::create_symlink("other.txt", h.Path("part.err"));
  h.SetFile("part.tap");
  const auto linked = ExpectRaised(h.info, 126, [&] { h.output.Open(); });
  ASSERT_EQ(linked.args.size(), 2u);
  EXPECT_EQ(linked.args[0], utlBstring::FromUtf8(h.Path("part.tap").string()));
  EXPECT_EQ(linked.args[1], u"it is a symbolic link, which is never written through");
  h.output.CloseWithErrors();
  EXPECT_EQ(OutputHarness::ReadBytes(h.Path("other.txt")), "kept");
  EXPECT_TRUE(std::filesystem::is_symlink(h.Path("part.tap")));
}

TEST(OutputText, ResetStartsTheNextRunAfreshButKeepsTheFileName) {
  OutputHarness h;
  h.SetFile("part.tap");
  h.Write({u"\r\nN10"});
  h.output.SetUnitConversion(corOutputWriter::kInchToMillimetre);
  h.output.Reset();
  EXPECT_EQ(h.output.GetUnitConversion(), corOutputWriter::kNoConversion);
  EXPECT_TRUE(h.output.GetText().empty());
  // N20 loses its line end as a first text again, and the earlier N10 is replaced, not appended
  // to.
  h.Write({u"\r\nN20", u"\r\nN30"});
  EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.tap")), "N20\r\nN30");
}

TEST(BlockText, AnEmptyIdNamesTheExecutingBlockOrTheDefaultBlock) {
  OutputHarness h;
  h.blocks.texts[u"LM"] = u"\r\nN10 X1";
  h.blocks.texts[u"SS"] = u"(standard)";
  utlBstring inner;
  bool asked = false;
  h.blocks.during = [&](const utlBstring&) {
    // The inner BlockText runs a block and so comes back here; without the flag it would recurse
    // without end.
    if (asked) return;
    asked = true;
    h.output.BlockText(u"", inner, 0);  // a script asking for its own block's text
  };
  utlBstring out;
  EXPECT_EQ(h.output.BlockText(u"SS", out, 1), 1);
  EXPECT_EQ(out, u"(standard)");
  // Filled beforehand so that the clearing shows: with no block executing, the empty id reaches
  // the blocks as it is and finds no text.
  utlBstring outside = u"kept";
  h.output.BlockText(u"", outside, 0);
  EXPECT_EQ(outside, u"");

  // Calls are recorded on entry, so the outer SS with advanced 1 precedes the inner one, whose
  // empty id became SS with advanced 0.
  const std::vector<std::pair<utlBstring, int>> expected = {{u"SS", 1}, {u"SS", 0}, {u"", 0}};
  ASSERT_EQ(h.blocks.calls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(h.blocks.calls[i].id, expected[i].first) << i;
    EXPECT_EQ(h.blocks.calls[i].advanced, expected[i].second) << i;
    EXPECT_EQ(h.blocks.calls[i].wrap, 0) << i;
  }
  EXPECT_EQ(inner, u"(standard)");
}

TEST(BlockText, WriteCommandLetsTheAdvancedFunctionAnswer) {
  OutputHarness h;
  h.SetFile("part.tap");
  h.Write({u"N10"});
  ASSERT_EQ(h.blocks.calls.size(), 1u);
  EXPECT_EQ(h.blocks.calls[0].advanced, 1);
}

}  // namespace
