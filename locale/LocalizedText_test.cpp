/*
 * Checks the text functions directly, without a locale manager or translation files. Tables of
 * strings cover markers, placeholders and escapes; the later tests build argument arrays by hand
 * to vary element type, nesting, dimensions and lower bound. Unresolved placeholders are expected
 * to show up unchanged in the output, which is how the tests see that an argument gave no text.
 */
#include "locale/LocalizedText.h"

#include <gtest/gtest.h>

#include "compat/text/unicode.h"
#include "locale/testing/LocaleTestSupport.h"

namespace {

using qvcom::SafeArray;
using qvcom::Variant;
using qvtest::TextArgs;

std::u16string Substitute(std::u16string_view text, const SafeArray* args) {
  std::u16string out;
  SubstituteArgumentsAndEscapes(text, args, out);
  return out;
}

// At most one marker goes, and only from the very start: "{a}{b}c" keeps "{b}", and a leading
// space protects the marker.
TEST(StripContextMarker, RemovesALeadingMarkerOnly) {
  struct Case {
    std::u16string_view text, expected;
  };
  const Case cases[] = {
      {u"{menu}Datei", u"Datei"},
      {u"{}Datei", u"Datei"},
      {u"{menu}", u""},
      {u"{menu Datei", u"{menu Datei"},
      {u" {menu}Datei", u" {menu}Datei"},
      {u"Datei{menu}", u"Datei{menu}"},
      {u"{a}{b}c", u"{b}c"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(StripContextMarker(c.text), c.expected) << qvtext::Utf16ToUtf8(c.text);
}

TEST(SubstituteArgumentsAndEscapes, PutsArgumentsInOnceAndExpandsTheTemplatesEscapes) {
  struct Case {
    const char* name;
    std::u16string_view text;
    std::vector<std::u16string> args;
    std::u16string_view expected;
  };
  // Ten values are needed for %10 to exist. A reader that stopped after one digit would give
  // "a0|a" instead of "j|a".
  const std::vector<std::u16string> ten = {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j"};
  // Backslashes are doubled in these literals: u"\\%1" is the text \%1, and u"\\\\n" is two
  // backslashes and an n.
  const Case cases[] = {
      {"in order and repeated", u"%1 of %2 (%1)", {u"3", u"7"}, u"3 of 7 (3)"},
      {"a value is never searched again", u"%1 and %2", {u"%2", u"x"}, u"%2 and x"},
      {"%1 does not match %10", u"%10|%1", ten, u"j|a"},
      {"a number beyond the arguments stays", u"%12 %3 %0 %", {u"a", u"b"}, u"%12 %3 %0 %"},
      {"a backslash keeps a placeholder", u"\\%1 %1", {u"x"}, u"%1 x"},
      {"a backslash before a placeholder without value stays", u"\\%2", {u"x"}, u"\\%2"},
      {"escaped backslash then placeholder", u"\\\\%1", {u"x"}, u"\\%1"},
      {"escapes", u"a\\nb\\rc\\td\\ve", {}, u"a\nb\rc\td\ve"},
      {"an escaped escape stays a backslash and the letter", u"\\\\n\\\\t", {}, u"\\n\\t"},
      {"other backslashes stay", u"\\x\\\\\\", {}, u"\\x\\\\\\"},
      {"escapes in values are not expanded", u"%1\\n", {u"C:\\temp\\new"}, u"C:\\temp\\new\n"},
      {"placeholders in parameter marks", u"%pr(%1)%", {u"X"}, u"%pr(X)%"},
      {"nothing to do", u"plain", {u"unused"}, u"plain"},
  };
  for (const Case& c : cases) {
    const auto args = c.args.empty() ? nullptr : TextArgs(c.args);
    EXPECT_EQ(Substitute(c.text, args.get()), c.expected) << c.name;
  }
}

TEST(SubstituteArgumentsAndEscapes, ArgumentsOfOtherTypes) {
  auto args = SafeArray::Vector(qvcom::VT_VARIANT, 7);
  std::int32_t byReference = 42;
  args->Put(0, Variant(std::int32_t(-5)));
  args->Put(1, Variant(2.5));
  args->Put(2, Variant(true));
  args->Put(3, Variant::Null());  // no text: its placeholder stays
  args->Put(4, Variant::ByRef(qvcom::VT_I4, &byReference));
  args->Put(5, Variant());  // empty: an empty text
  args->Put(6, Variant(false));
  // The null in fourth place has no text, so %4 stays, and so does the backslash before the second
  // %4. The empty value differs: it has a text of no length, so %6 vanishes.
  EXPECT_EQ(Substitute(u"%1|%2|%3|%4|%5|%6|%7|\\%4", args.get()), u"-5|2.5|True|%4|42||False|\\%4");
}

// The pair is wrapped in two arrays of one element each, so both layers must be opened before %1
// and %2 find "a" and "b".
TEST(SubstituteArgumentsAndEscapes, ASingleNestedArrayStandsForItsElements) {
  auto inner = TextArgs({u"a", u"b"});
  auto middle = SafeArray::Vector(qvcom::VT_VARIANT, 1);
  middle->Put(0, Variant::Array(std::move(inner)));
  auto outer = SafeArray::Vector(qvcom::VT_VARIANT, 1);
  outer->Put(0, Variant::Array(std::move(middle)));
  EXPECT_EQ(Substitute(u"%1%2", outer.get()), u"ab");

  // An array beside other elements is an argument without text.
  auto mixed = SafeArray::Vector(qvcom::VT_VARIANT, 2);
  mixed->Put(0, Variant::Array(TextArgs({u"a"})));
  mixed->Put(1, Variant(u"b"));
  EXPECT_EQ(Substitute(u"%1%2", mixed.get()), u"%1b");
}

TEST(SubstituteArgumentsAndEscapes, ArraysWithoutElementsOrWithTwoDimensionsGiveNothing) {
  auto empty = SafeArray::Vector(qvcom::VT_VARIANT, 0);
  SafeArray square(qvcom::VT_VARIANT, {{2, 0}, {2, 0}});
  // The square does hold a value, so an unreplaced %1 shows that the two dimensions rule it out.
  // The escape is still expanded without usable arguments.
  square.Put(0, Variant(u"x"));
  for (const SafeArray* args : {static_cast<const SafeArray*>(empty.get()), static_cast<const SafeArray*>(&square)})
    EXPECT_EQ(Substitute(u"%1\\n", args), u"%1\n");
}

TEST(SubstituteArgumentsAndEscapes, TheLowerBoundDoesNotMatter) {
  // The last argument makes the indexes run from 1 to 2, as the Put calls show. Placeholders count
  // by position, so %1 is still the first element.
  auto args = SafeArray::Vector(qvcom::VT_VARIANT, 2, 1);
  args->Put(1, Variant(u"first"));
  args->Put(2, Variant(u"second"));
  EXPECT_EQ(Substitute(u"%2 %1", args.get()), u"second first");
}

}  // namespace
