// The HTML listing of debug mode.
#include <gtest/gtest.h>

#include "engine/processing/output/corOutputWriter.h"
#include "engine/processing/output/testing/OutputHarness.h"

namespace {

using qvtest::OutputHarness;

// A finished listing is this head, the divisions and the tail. A failed run's banner goes in right
// after the head.
const std::string kHead = "<html><head><style></style></head><body>";
const std::string kTail = "</body></html>";

// The number in blockCode is the text's index in the run. An empty text gets no division but still
// uses up its number, so {"", "N10", "\r\nN20"} starts at C1. Only the first division loses its
// leading line end; C2 keeps its own.
TEST(DebugListing, OneIndentedDivisionPerCommandInsideTheHtmlFrame) {
  const struct {
    const char* what;
    std::vector<std::u16string> texts;
    std::string body;
  } cases[] = {
      {"lines indented, the first line end dropped",
       {u"\r\nN10 G0\r\nN20 X1", u"\r\nN30 M30"},
       "<div blockCode=\"C0\"><pre> N10 G0\r\n N20 X1</pre></div><div blockCode=\"C1\"><pre>\r\n N30 M30</pre></div>"},
      {"a first line without line end is indented too",
       {u"", u"N10", u"\r\nN20"},
       "<div blockCode=\"C1\"><pre> N10</pre></div><div blockCode=\"C2\"><pre>\r\n N20</pre></div>"},
      {"escapes resolved after the division is made",
       {u"\r\nN10\\x41"},
       "<div blockCode=\"C0\"><pre> N10A</pre></div>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OutputHarness h(OutputHarness::kDebug);
    h.SetFile("part.htm");
    h.Write(c.texts);
    EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.htm")), kHead + c.body + kTail);
    for (const auto& call : h.blocks.calls) EXPECT_EQ(call.wrap, 1);
  }
}

TEST(DebugListing, ATextAskedForInsideABlockKeepsItsLineEnds) {
  OutputHarness h(OutputHarness::kDebug);
  h.blocks.texts[u"LM"] = u"\r\nN10 X1";
  h.blocks.texts[u"TX"] = u"\r\nN5";
  utlBstring inner;
  // The hook asks for TX while LM is still being produced. Testing the id keeps TX from asking for
  // itself again.
  h.blocks.during = [&](const utlBstring& id) {
    if (id == u"LM") h.output.BlockText(u"TX", inner, 0);
  };
  // Text already in the string shows that BlockText appends to it and does not replace it.
  utlBstring outer = u"<kept>";
  h.output.BlockText(u"LM", outer, 1);
  // The enclosing block's division is indented as a whole when it is written.
  EXPECT_EQ(inner, u"<div blockCode=\"TX\"><pre>\r\nN5</pre></div>");
  EXPECT_EQ(outer, u"<kept><div blockCode=\"LM\"><pre>\r\n N10 X1</pre></div>");
  // XX has no text set, so not even an empty division is added.
  utlBstring empty = u"<kept>";
  h.output.BlockText(u"XX", empty, 1);
  EXPECT_EQ(empty, u"<kept>");
}

TEST(DebugListing, AFailedListingKeepsItsNameWithTheBannerAfterTheHead) {
  OutputHarness h(OutputHarness::kDebug);
  h.SetFile("part.htm");
  // Passing false leaves the listing open; after a successful close, CloseWithErrors would change
  // nothing.
  h.Write({u"\r\nN10"}, false);
  h.output.CloseWithErrors();
  EXPECT_EQ(OutputHarness::ReadBytes(h.Path("part.htm")),
            kHead +
                "<div style='background-color:#FF0000;color:#FFFF00;font:bold 16 Arial'>"
                "[ This file has been processed with errors!!! ]\r\n</div>"
                "<div blockCode=\"C0\"><pre> N10</pre></div>" +
                kTail);
  // The name stays because no earlier file stands there; otherwise the marked listing would go to
  // ".err".
  EXPECT_EQ(h.output.GetFileName(), utlBstring::FromUtf8(h.Path("part.htm").string()));
}

TEST(DebugListing, AListingOfNothingButTheHeadIsEmpty) {
  OutputHarness h(OutputHarness::kDebug);
  h.SetFile("part.htm");
  h.Write({u""}, false);
  const auto empty = qvtest::ExpectRaised(h.info, 55, [&] { h.output.Close(); });
  EXPECT_EQ(empty.flagOrKind, 1);
  // The failure path after the refused Close must not leave a marked file either.
  h.output.CloseWithErrors();
  EXPECT_FALSE(std::filesystem::exists(h.Path("part.htm")));
}

}  // namespace
