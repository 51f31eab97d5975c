// The one walk over a model before a run must give what the separate walks
// give: SG's sum, the tool and toolpath lists, the command list.
#include <bit>
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/processing/processors/testing/ProcessorHarness.h"

namespace {

using qvtest::RecordingEngine;

// Declares the dt prefix; without it a namespace-aware parser would refuse the dt:dt attributes in
// the fixtures.
constexpr char16_t kTypes[] = u" xmlns:dt='urn:schemas-microsoft-com:datatypes'";

// Compares sums by bit pattern, so a difference in the last digit or in the sign of a zero counts.
std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }
double SG(corProcessorBase& e) { return e.RegisterMap->GetRegister(u"SG")->GetReal(0); }

// An engine with what an earlier run left: SG and a row in each list.
void Dirty(RecordingEngine& e) {
  // The 99 in SG and the row "old" would show up in the results if a scan added to earlier
  // contents instead of replacing them.
  const auto sg = e.RegisterMap->GetRegister(u"SG");
  sg->SetReal(99, sg->GetDecimals(), 0);
  corPreloadInfo left;
  left.AddValue(u"TS", qvcom::Variant(u"old"));
  e.ToolList.Add(left);
  e.ToolpathList.Add(left);
}

// Every value a fixture below gives a record, the links and the positions.
void ExpectSameList(const corPreloadInfoList& expected, const corPreloadInfoList& actual, const std::string& what) {
  // Has to stop the check here: with fewer records than expected, At would be called past the end
  // of the list.
  ASSERT_EQ(actual.Count(), expected.Count()) << what;
  for (int i = 0; i < expected.Count(); ++i) {
    const corPreloadInfo& e = expected.At(i);
    const corPreloadInfo& a = actual.At(i);
    EXPECT_EQ(a.Count(), e.Count()) << what << " record " << i;
    for (const char16_t* name : {u"TS", u"TN", u"RS", u"VE", u"TM", u"X"})
      EXPECT_EQ(a.GetValue(name), e.GetValue(name)) << what << " record " << i;
    ASSERT_EQ(a.GetLinkCount(), e.GetLinkCount()) << what << " record " << i;
    // The two lists belong to different engines, so a link is compared by the index of the record
    // it leads to and not by its address.
    for (int link = 0; link < e.GetLinkCount(); ++link)
      EXPECT_EQ(a.GetLink(link)->GetIndex(), e.GetLink(link)->GetIndex()) << what << " record " << i;
  }
}

// Three engines scan the same document: one through SumCuttingTimes and PreloadScan, one through
// ScanModel with a command list, one through ScanModel without. The first is checked against the
// numbers of the case, the other two against the first, so agreement on a wrong result does not
// pass.
TEST(ScanModel, OneWalkGivesWhatTheSeparateWalksGive) {
  const std::u16string program = std::u16string(u"<PROGRAM") + kTypes + u">";
  const struct {
    const char* what;
    std::u16string xml;  // empty: a document without a root
    // The expected sum of the TM elements that sit directly below a command, whichever command
    // that is. In "cutting times only as parameters" the 7 is a command itself and the 9 lies one
    // level too deep, so only the 2 counts.
    double sg;
    // In the first case nine elements below the root are nine commands, two TP give two toolpaths,
    // and the tools A, B and A again give two tools.
    int commands, toolpaths, tools;
    // Changes the loaded document before the scans, for the case where the tree no longer matches
    // the text it was read from.
    std::function<void(qvxml::Document&)> edit = {};
  } cases[] = {
      {"as the translator writes it",
       program +
           u"<PS/><TP><TN dt:dt='i4'>1</TN><TM>1.5</TM></TP><LT><TS>A</TS></LT><LM><X dt:dt='r8'>1</X></LM>"
           u"<MS/><TP><TN dt:dt='i4'>2</TN><TM>2.25</TM></TP><LF><TS>B</TS></LF><LT><TS>A</TS></LT><PE/></PROGRAM>",
       3.75, 9, 2, 2},
      // 1e16 + 1 rounds back to 1e16: another order of additions gives another sum.
      {"order of the additions",
       program + u"<TP><TM>1e16</TM></TP><TP><TM>1</TM></TP><TP><TM>-1e16</TM></TP><LM><TM>1</TM></LM></PROGRAM>", 1, 4,
       3, 0},
      {"white space and comments",
       u"<?xml version='1.0'?>\n<!-- first -->\n" + program +
           u"\n  <!-- c -->\n  <TP>\n    <TM> 1.5 </TM>\n    <TN dt:dt='i4'>3</TN>\n  </TP>\n  "
           u"<LF>\n<TS>A</TS><!-- x --></LF>\n  <PE/>\n</PROGRAM>\n",
       1.5, 3, 1, 1},
      {"CDATA",
       program + u"<TP><TM><![CDATA[2.5]]></TM><VE><![CDATA[a <b> & c]]></VE></TP><![CDATA[top]]>"
                 u"<LT><TS><![CDATA[A]]></TS></LT><PE/></PROGRAM>",
       2.5, 3, 1, 1},
      {"empty texts and non-numbers",
       program + u"<TP><TM></TM><TN dt:dt='i4'>seven</TN><RS dt:dt='r8'/></TP><TP><TM>abc</TM><TM>3x</TM><TM/></TP>"
                 u"<LT><TS/></LT><LF/><PE/></PROGRAM>",
       3, 5, 2, 2},
      // The preload takes the local name; the sum only a TM in no namespace.
      {"names with a prefix",
       u"<PROGRAM xmlns:q='urn:q'><q:TP><TM>1</TM><q:TM>5</q:TM><q:TN>4</q:TN></q:TP>"
       u"<q:LF><q:TS>A</q:TS></q:LF><TP xmlns='urn:d'><TM>7</TM></TP><q:PE/></PROGRAM>",
       1, 4, 2, 1},
      {"processing instructions and text at the top",
       program + u"<?TP x?>text<LF><TS>A</TS></LF><?PE?><TP><TM>2</TM></TP><?LT?>tail</PROGRAM>", 2, 2, 2, 2},
      {"cutting times only as parameters",
       program + u"<TM>7</TM><TP><A><TM>9</TM></A></TP><TM><TM>2</TM></TM></PROGRAM>", 2, 3, 1, 0},
      {"a root that is no PROGRAM", u"<OTHER><TP><TM>1</TM></TP><LF><TS>A</TS></LF><PE/></OTHER>", 0, 3, 1, 1},
      {"PROGRAM in a namespace", u"<PROGRAM xmlns='urn:d'><TP><TM>1</TM></TP><PE/></PROGRAM>", 0, 2, 1, 0},
      {"a program without commands", program + u"</PROGRAM>", 0, 0, 0, 0},
      {"an empty document", u"", 0, 0, 0, 0},
      {"changed after loading", program + u"<TP><TM>1</TM></TP><LF><TS>A</TS></LF><LM/><PE/></PROGRAM>", 3, 6, 2, 2,
       [](qvxml::Document& model) {
         // Takes out the TP with time 1 and leaves LF, LM, TP, ZX, PE and LT in that order: six
         // commands, a sum of 3 from the new TP and the tools A and B. The added comment is no
         // command. LastChild is still PE at each insertion, because LT is appended last.
         const qvxml::Node root = model.DocumentElement();
         root.RemoveChild(root.FirstChild());
         const qvxml::Node toolpath = model.CreateElement(u"TP");
         toolpath.AppendNewElement(u"TM").AppendNewText(u"3");
         root.InsertBefore(toolpath, root.LastChild());
         root.InsertBefore(model.CreateComment(u"added"), toolpath);
         root.InsertBefore(model.CreateElement(u"ZX"), root.LastChild());
         root.AppendNewElement(u"LT").AppendNewElement(u"TS").AppendNewText(u"B");
       }},
  };
  for (const auto& c : cases) {
    // Runs each case with blank text between the elements kept and dropped; neither may change a
    // result. The setting is made before loading, since it governs how the text is read.
    for (const bool preserve : {true, false}) {
      const std::string what = std::string(c.what) + (preserve ? "" : ", blanks dropped");
      qvxml::Document model;
      model.SetPreserveWhiteSpace(preserve);
      // Without text the document is left unloaded, which gives a model that has no root element.
      if (!c.xml.empty()) {
        ASSERT_TRUE(model.LoadXml(c.xml)) << what;
      }
      if (c.edit) c.edit(model);

      RecordingEngine separate, combined, withoutCommands;
      for (RecordingEngine* e : {&separate, &combined, &withoutCommands}) Dirty(*e);
      separate.SumCuttingTimes(&model);
      separate.PreloadScan(&model);
      const qvxml::NodeList expectedCommands = model.DocumentElement().ChildElements();
      qvxml::NodeList commands;
      combined.ScanModel(&model, &commands);
      withoutCommands.ScanModel(&model);

      // Ties the reference engine to the written numbers before it serves as the measure for the
      // other two.
      EXPECT_EQ(SG(separate), c.sg) << what;
      EXPECT_EQ(static_cast<int>(expectedCommands.Length()), c.commands) << what;
      EXPECT_EQ(separate.ToolpathList.Count(), c.toolpaths) << what;
      EXPECT_EQ(separate.ToolList.Count(), c.tools) << what;
      for (RecordingEngine* e : {&combined, &withoutCommands}) {
        EXPECT_EQ(Bits(SG(*e)), Bits(SG(separate))) << what;
        ExpectSameList(separate.ToolList, e->ToolList, what + ", tools");
        ExpectSameList(separate.ToolpathList, e->ToolpathList, what + ", toolpaths");
        // The shared data has to point at the engine's own lists, not at copies or at another
        // engine's.
        EXPECT_EQ(e->SharedData.ToolList.get(), &e->ToolList) << what;
        EXPECT_EQ(e->SharedData.ToolpathList.get(), &e->ToolpathList) << what;
      }
      ASSERT_EQ(commands.Length(), expectedCommands.Length()) << what;
      // Compares the nodes themselves, so the list must hold the document's elements in document
      // order.
      for (std::size_t i = 0; i < commands.Length(); ++i)
        EXPECT_TRUE(commands.Item(i) == expectedCommands.Item(i)) << what << " command " << i;
    }
  }
}

// A null model has no sum to store, so SG stays at 99, yet the rows of the earlier run still have
// to go.
TEST(ScanModel, WithoutAModelSGStaysAndTheListsEmpty) {
  RecordingEngine e;
  Dirty(e);
  qvxml::NodeList commands;
  e.ScanModel(nullptr, &commands);
  EXPECT_EQ(SG(e), 99);
  EXPECT_EQ(e.ToolList.Count(), 0);
  EXPECT_EQ(e.ToolpathList.Count(), 0);
  EXPECT_EQ(e.SharedData.ToolList.get(), &e.ToolList);
  EXPECT_TRUE(commands.Empty());
}

}  // namespace
