// The script text rules without a control: the function scans, the
// backward matcher and the name list's prefix selection.
#include <gtest/gtest.h>

#include "compat/text/unicode.h"
#include "controls/macropad/qveBackwardMatcher.h"
#include "controls/macropad/qveNameList.h"
#include "controls/macropad/qveScriptScan.h"

namespace qvemacropad {
namespace {

std::string U8(std::u16string_view s) { return qvtext::Utf16ToUtf8(s); }

// One script with what its scan must give. `what` is printed when the row fails; the positions may
// be written in any order, since they are compared as a map.
struct ScanCase {
  const char* what;
  std::u16string_view script;
  std::u16string_view list;
  std::vector<std::pair<std::u16string, std::int32_t>> positions;
};

TEST(FunctionScan, JScriptListsDefinitionsOutsideComments) {
  // Positions count a line break as one. In the row with "//", the "b" has buffer index 33 and one
  // break before it, so 32 is expected.
  const ScanCase cases[] = {
      {"two definitions, white space before the parenthesis",
       u"function a(x) {}\r\nfunction  b ()",
       u"a|a\nb|b\n",
       {{u"a", 9}, {u"b", 27}}},
      {"a longer word is no keyword", u"functional x()", u"", {}},
      {"the keyword inside a word is found", u"myfunction c()", u"c|c\n", {{u"c", 11}}},
      {"after // on the same line", u"x = 1; // function a()\r\nfunction b()", u"b|b\n", {{u"b", 32}}},
      {"inside a block comment", u"/* function a() */ function b()", u"b|b\n", {{u"b", 28}}},
      {"a block comment over lines", u"/*\r\nfunction a()\r\n*/\r\nfunction b()", u"b|b\n", {{u"b", 28}}},
      {"an unclosed block comment ends the scan", u"/* function a()", u"", {}},
      {"no parenthesis: in the map, not in the list", u"function d = 1", u"", {{u"d", 9}}},
      {"the same name twice: both listed, first position kept",
       u"function e()\r\nfunction e()",
       u"e|e\ne|e\n",
       {{u"e", 9}}},
      {"a digit cannot start a name", u"function 1a()", u"", {}},
      {"the keyword at the text's end", u"function", u"", {}},
  };
  for (const auto& c : cases) {
    const FunctionScan scan = ScanJScriptFunctions(c.script);
    EXPECT_EQ(U8(scan.listText), U8(c.list)) << c.what;
    // The whole map is compared, so a name found by mistake fails the row as well. It also covers
    // names that are in the map but not in the list, such as "d".
    EXPECT_EQ(scan.positions, FunctionPositions(c.positions.begin(), c.positions.end())) << c.what;
  }
}

TEST(FunctionScan, VBScriptListsNamesAsWrittenInAnyCase) {
  // For "calc2" the buffer index is 41 with two breaks before it, hence 39. The "end function"
  // lines in between must not hide the definition that follows or add one.
  const ScanCase cases[] = {
      {"both cases, no parenthesis needed",
       u"Function Calc(a)\r\nEnd Function\r\nfunction calc2\r\nend function",
       u"Calc|Calc\ncalc2|calc2\n",
       {{u"Calc", 9}, {u"calc2", 39}}},
      {"end function is no definition", u"End Function x", u"", {}},
      {"after an apostrophe on the same line", u"' function a\r\nFUNCTION B", u"B|B\n", {{u"B", 22}}},
  };
  for (const auto& c : cases) {
    const FunctionScan scan = ScanVBScriptFunctions(c.script);
    EXPECT_EQ(U8(scan.listText), U8(c.list)) << c.what;
    EXPECT_EQ(scan.positions, FunctionPositions(c.positions.begin(), c.positions.end())) << c.what;
  }
}

// Matching starts at the caret and runs to the left, so the last part of a pattern is tried first.
// Each word part of a pattern gives a capture, even an empty one, and the captures come out in
// text order.
TEST(BackwardMatcher, MatchesTheTextBeforeTheCaretWithCaptures) {
  struct Case {
    std::u16string_view pattern, text;
    bool matches;
    std::vector<std::u16string_view> captures;
  };
  const Case cases[] = {
      {u"GetParam\\s*(\\s*", u"x = GetParam(", true, {}},
      {u"GetParam\\s*(\\s*", u"GetParam \t( ", true, {}},
      {u"GetParam\\s*(\\s*", u"etParam(", false, {}},  // the text's start comes first
      {u"GetParam\\s*(\\s*", u"GetParam(x", false, {}},
      {u"SetParam\\s*(\\s*\"%p(\\w*)%\"\\s*,\\s*\"\\w*", u"SetParam(\"%p(X)%\", \"Ab", true, {u"X", u"Ab"}},
      {u"\"%p(\\w*", u"GetParam(\"%p(", true, {u""}},
      {u"%b(\\w*", u"%b(BL", true, {u"BL"}},
      {u"%p", u"a%p", true, {}},
      {u"\\w+", u"(", false, {}},
      {u"\\w+x", u"abx", true, {u"ab"}},
      // Greedy without giving back: the word eats the "x" the literal needs.
      {u"x\\w*", u"xab", false, {}},
      {u"\"\\w*", u"\"two words", true, {u"two words"}},  // a space is a word character
  };
  for (const auto& c : cases) {
    std::vector<Capture> captures;
    // The caret is put at the end of the text, so a row matches when the text ends with the
    // pattern.
    const bool matched = MatchBackward(c.pattern, c.text, c.text.size(), &captures);
    EXPECT_EQ(matched, c.matches) << U8(c.pattern) << " on " << U8(c.text);
    // The captures are compared just for rows that were meant to match and did; a wrong outcome
    // has already been reported above.
    if (!matched || !c.matches) continue;
    std::vector<std::u16string_view> texts;
    // A capture is a start and a length in the searched text, not a copy, so the words are cut out
    // here for comparison.
    for (const auto& capture : captures) texts.push_back(c.text.substr(capture.start, capture.length));
    EXPECT_EQ(texts, c.captures) << U8(c.pattern) << " on " << U8(c.text);
  }
}

TEST(BackwardMatcher, KeepsTenCapturesTheLeftmostFirst) {
  std::u16string pattern, text;
  // Builds the text "a(b(c(" and so on up to "l(", with a pattern of twelve word parts, two more
  // than are kept.
  for (int i = 0; i < 12; ++i) {
    pattern += u"\\w(";
    text += std::u16string(1, char16_t(u'a' + i)) + u"(";
  }
  std::vector<Capture> captures;
  ASSERT_TRUE(MatchBackward(pattern, text, text.size(), &captures));
  ASSERT_EQ(captures.size(), kMaxCaptures);
  EXPECT_EQ(text[captures.front().start], u'a');
  // Of the captures "a" to "l" the first ten remain, so the last one kept is "j"; "k" and "l",
  // nearest to the caret, are dropped.
  EXPECT_EQ(text[captures.back().start], u'j');
}

TEST(NameList, SortsWithoutCaseAndKeepsDuplicates) {
  qveNameList list;
  list.Open({u"beta", u"Alpha", u"alpha", u"Gamma"});
  // "Alpha" and "alpha" are equal without case and stay in the order they were given.
  EXPECT_EQ(list.Names(), (std::vector<std::u16string>{u"Alpha", u"alpha", u"beta", u"Gamma"}));
  EXPECT_TRUE(list.Visible());
  EXPECT_EQ(list.Selection(), 0u);
}

TEST(NameList, ThePrefixSelectsAndShrinksUntilSomethingMatches) {
  struct Case {
    std::u16string_view prefix;
    std::size_t selected;
  };
  // The indexes refer to the sorted list A, XA, XAB, XW, Y. "XAQQ" matches nothing, loses its last
  // characters until "XA" is left, and selects 1. "zz" shrinks to nothing and falls back to the
  // first entry. A leading "%", "%p" or "%b", with or without "(", is not part of the name looked
  // for.
  const Case cases[] = {
      {u"", 0},    {u"XAB", 2},  {u"xab", 2}, {u"%p(XAB", 2}, {u"%b(XW", 3}, {u"%pXW", 3},
      {u"%XW", 3}, {u"XAQQ", 1}, {u"zz", 0},  {u"%", 0},      {u"YB", 4},
  };
  // One list serves all rows: SetPrefix replaces the prefix, so a row does not depend on the one
  // before it.
  qveNameList list;
  list.Open({u"A", u"XA", u"XAB", u"XW", u"Y"});
  for (const auto& c : cases) {
    list.SetPrefix(c.prefix);
    EXPECT_EQ(list.Selection(), c.selected) << U8(c.prefix);
  }
}

TEST(NameList, TypingFollowsThePrefixAndClosingCharactersHide) {
  qveNameList list;
  list.Open({u"MODE", u"XA", u"XW"});
  // "X" selects XA at index 1, and "XW" moves on to index 2. Taking the "W" back returns to index
  // 1, so the selection follows the prefix in both directions.
  EXPECT_TRUE(list.TypeCharacter(u'X'));
  EXPECT_TRUE(list.TypeCharacter(u'W'));
  EXPECT_EQ(list.Selection(), 2u);
  EXPECT_TRUE(list.Backspace());
  EXPECT_EQ(list.Prefix(), u"X");
  EXPECT_EQ(list.Selection(), 1u);
  // This one removes the last character and the list stays open with an empty prefix; it takes one
  // more to close it.
  EXPECT_TRUE(list.Backspace());
  EXPECT_FALSE(list.Backspace());  // empty prefix: the list goes
  EXPECT_FALSE(list.Visible());
  // A quote and a parenthesis end the argument being typed, and 0x1B is the Escape character.
  for (char16_t closing : {u'"', u')', char16_t(0x1B)}) {
    // The list is opened again each time, because the previous character has hidden it.
    list.Open({u"A"});
    EXPECT_FALSE(list.TypeCharacter(closing));
    EXPECT_FALSE(list.Visible());
  }
}

TEST(NameList, SelectionMovesInsideTheList) {
  qveNameList list;
  list.Open({u"a", u"b", u"c"});
  list.MoveSelection(-1);
  EXPECT_EQ(list.Selection(), 0u);
  // A page is longer than this list, so the move stops at the last entry instead of running past
  // it.
  list.MoveSelection(qveNameList::kPageSize);
  EXPECT_EQ(list.Selection(), 2u);
  list.SelectFirst();
  EXPECT_EQ(list.Selection(), 0u);
  list.Open({});
  list.MoveSelection(1);
  // With no entries there is nothing to select, and moving must not invent an index.
  EXPECT_EQ(list.Selection(), std::nullopt);
}

}  // namespace
}  // namespace qvemacropad
