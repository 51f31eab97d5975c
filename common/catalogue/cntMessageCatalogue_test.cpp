// The catalogue's texts are translation keys: a changed blank, a corrected
// typo or an expanded escape breaks every translation of that text.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/catalogue/cntMessageCatalogue.h"

namespace {

// Looks an id up by a linear search. The marker for an absent id differs from every text expected
// below, so a lost entry shows up as a mismatch instead of passing for an empty text.
std::u16string TextOf(std::uint32_t id) {
  for (const cntCatalogueEntry& entry : cntCatalogueEntries())
    if (entry.id == id) return entry.text;
  return u"<missing>";
}

// Checks count, order and gaps together. Ids 0 to 855 make 856 numbers; less the five gaps, that
// leaves 851 entries. Adding or removing an entry means adjusting the size and the gap set, and
// also the last id if it moves.
TEST(MessageCatalogue, HoldsEightHundredFiftyOneEntriesInAscendingOrder) {
  const auto entries = cntCatalogueEntries();
  ASSERT_EQ(entries.size(), 851u);
  EXPECT_EQ(entries.front().id, 0u);
  EXPECT_EQ(entries.back().id, 855u);
  std::set<std::uint32_t> gaps;
  std::uint32_t expected = 0;
  for (const cntCatalogueEntry& entry : entries) {
    // expected is one more than the previous id, so a repeated or descending id falls below it and
    // stops the test.
    ASSERT_GE(entry.id, expected) << "ids must ascend without repeats";
    // Collects the ids skipped before this entry. After id 24 expected is 25; if 26 comes next, 25
    // goes into gaps and expected becomes 27.
    for (; expected < entry.id; ++expected) gaps.insert(expected);
    expected = entry.id + 1;
    EXPECT_NE(entry.text, nullptr);
  }
  EXPECT_EQ(gaps, (std::set<std::uint32_t>{25, 428, 429, 534, 551}));
}

// Entries whose exact form is easy to get wrong: blanks at the ends, escapes
// kept as written, misspellings, entities, non-ASCII dashes.
TEST(MessageCatalogue, TextsStandExactlyAsWritten) {
  // Line breaks occur in two forms that must not be unified: ids 92 and 514 hold a backslash
  // followed by an n, while id 418 holds real line feeds. The misspelled words in 343, 384 and 852
  // are part of their keys too.
  const struct {
    std::uint32_t id;
    std::u16string text;
  } cases[] = {
      {0, u"Access to Advanced Data"},
      {6, u"Cancel"},
      {43, u"Line: %1, Col: %2"},
      {92, u"This item has links to other items.\\n\\nWould you like to delete it anyway?"},
      {343, u"in the following srtuctures:"},
      {384, u"Dissallowed message"},
      {402, u"Quorvel will not switch ON Tool Length Compensation for "},
      {413, u"System Language,Quorvel Language,Quorvel Location"},
      {418, u"This parameter is used in script functions.\n\nDo you want to continue?"},
      {456, u"namespace xsl should be defined as 'http://www.w3.org/1999/XSL/Transform'."},
      {457, u"namespace qvlEngine should be defined as 'urn:quorvel-service-object'."},
      {467, u"unknown node &lt;%1 %2='%3'/&gt; in &lt;xsl:template match='/PROGRAM'&gt;."},
      {514, u"Opening another option file \\nremove all output files from the session.\\n\\nDo you want to continue?"},
      {538,
       u"On the 'Settings'/'Multiaxis Configuration' page a new option of 'Use ZERO Tool Length' replaces "
       u"'Tool Length Compensation'. The values are interchanged : ON -> OFF and OFF -> ON."},
      {556, u"Quorvel`s Session"},
      {569, u"Jump to parameter cannot be executed.\\nYou should load option file: \\n%1"},
      {587, u"Back"},
      {604, u"About Quorvel"},
      {692, u"Selected action is already associated with shortcut '%1'.\\n Do you want to assign new shortcut anyway?"},
      {778, u"Hour in 24-hour format (00 \u2013 23)"},
      {796, u"Year without century, as decimal number (00 \u2013 99)"},
      {797, u"Example: 'hh:MM:SS p  dd b yyyy' - 03:26:31 PM  19 Jun 2006"},
      {802, u"Some information is not processed. Change <b>'Performance'-'Access to Advanced Data'</b> properties."},
      {834, u" by "},
      {852, u"Press Yes to wipe out the stucture from everywhere."},
      {855, u"Select Structure"},
  };
  // EXPECT lets the loop go on after a mismatch, so one run names every id that differs.
  for (const auto& c : cases) EXPECT_EQ(TextOf(c.id), c.text) << "id " << c.id;
}

// The namespace is written out both in the constant and in message 459. This comparison fails when
// one is changed without the other, which would leave the message naming a different namespace
// from the constant.
TEST(MessageCatalogue, OptionEditorNamespaceIsTheOneTheCheckNames) {
  EXPECT_EQ(TextOf(459), u"namespace oe should be defined as '" + std::u16string(kOptionEditorNamespace) + u"'.");
}

}  // namespace
