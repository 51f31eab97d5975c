/*
 * Checks the label comparison through a table of pairs, then its use in a stable sort, and last
 * the icon paths derived from a library's path. The cases are pure text, so neither a display nor
 * an installed tree is needed.
 */
#include "controls/common/label_order.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/common/installed_icons.h"

namespace {

TEST(LabelOrder, ComparesCaseFoldedThenByCodePoint) {
  struct Case {
    std::u16string a, b;
    int sign;
  };
  const Case cases[] = {
      {u"part1.cut", u"PART1.CUT", 0},   {u"a.cut", u"B.cut", -1},
      {u"Z.cut", u"a.cut", 1},            // not by code unit: "Z" < "a" there
      {u"\u00C4rger", u"\u00E4rger", 0},  // beyond ASCII
      {u"\u03A3", u"\u03C3", 0},          // Greek capital and small sigma
      {u"part", u"part1", -1},           {u"", u"a", -1},
      {u"part10", u"part2", -1},      // ordinal, not natural
      {u"\U0001D400", u"\uFFFF", 1},  // a surrogate pair is one code point above U+FFFF
  };
  for (const Case& c : cases) {
    const int got = qvctl::CompareLabels(c.a, c.b);
    // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 before comparing.
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << std::string(c.a.begin(), c.a.end());
    // Swapping the arguments must flip the sign, or a sort would not have a consistent order to
    // work with.
    const int back = qvctl::CompareLabels(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign);
  }
}

TEST(LabelOrder, StableSortKeepsEqualLabelsInInsertionOrder) {
  std::vector<std::u16string> labels{u"b", u"A2", u"a", u"A", u"B"};
  // "a" and "A" compare equal, so only their input order puts "a" first.
  std::stable_sort(labels.begin(), labels.end(), qvctl::LabelLess);
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"a", u"A", u"A2", u"b", u"B"}));
}

TEST(InstalledIcons, FoundBelowTheRootTheLibraryLiesIn) {
  EXPECT_EQ(qvctl::InstalledIconPath("/opt/qv/sys/ocx/qvlProjectView.so", "projectview", "folder.png"),
            "/opt/qv/file/browser/icons/projectview/folder.png");
  // The last marker decides, so a root that contains one itself stays whole.
  EXPECT_EQ(qvctl::InstallationRootOf("/a/sys/ocx/b/sys/ocx/x.so"), "/a/sys/ocx/b/");
  EXPECT_FALSE(qvctl::InstalledIconPath("/usr/lib/x.so", "projectview", "folder.png"));
}

}  // namespace
