// The reduced model: everything but moves, arcs, splines and drilling
// cycles, read from a whole program.
#include "pathinput/trdXMLWriterSAXplusDOMHybrid.h"

#include <gtest/gtest.h>

#include "compat/file/mapped_file.h"
#include "pathinput/testing/AsciiRun.h"

namespace {

TEST(HybridWriter, LeavesOutMovesAndCyclesWithTheirParameters) {
  const qvfile::MappedFile input(std::string(QV_TEST_DATA_DIR) + "/golden/program_3axis/input.cut");
  ASSERT_TRUE(input.IsMapped());
  trdtest::AsciiRunner runner;
  trdXMLWriterDOM document;
  trdXMLWriterSAXplusDOMHybrid hybrid(document);
  const auto run = runner.ReadInto(input.Bytes(), hybrid);
  ASSERT_TRUE(run.completed);
  const qvxml::Document& model = document.GetDocument();
  EXPECT_EQ(trdtest::CommandCodes(model), "PS LF ON CO TP OW FR MS MM FE MM MM CR OF PE");
  // The toolpath start keeps what later records addressed to it...
  EXPECT_EQ(trdtest::TextAt(model, u"/PROGRAM/TP/ZO"), "10");
  EXPECT_EQ(trdtest::TextAt(model, u"/PROGRAM/TP/SZ"), "5");
  // ...and the root its attributes, counting every command read.
  EXPECT_EQ(trdtest::TextAt(model, u"/PROGRAM/@commtotal"), "26");
  EXPECT_EQ(trdtest::TextAt(model, u"/PROGRAM/@name"), "BRACKET 12");
  EXPECT_EQ(hybrid.rootAttributes.at(u"units"), u"MM");
  // No parameter of a left-out command lands elsewhere.
  EXPECT_EQ(trdtest::TextAt(model, u"//X"), "(none)");
  EXPECT_EQ(trdtest::TextAt(model, u"//SJ"), "(none)");
}

TEST(HybridWriter, AWithdrawnCommandCountsAsWithdrawnWhateverTheDocumentKeeps) {
  trdXMLWriterDOM document;
  trdXMLWriterSAXplusDOMHybrid hybrid(document);
  hybrid.Reset();
  hybrid.StartCommand(u"PS");
  hybrid.StartCommand(u"TP");
  EXPECT_EQ(hybrid.CancelCommand(), qvcom::S_OK);  // the document keeps its TP
  hybrid.StartCommand(u"LM");
  EXPECT_EQ(hybrid.AddString(u"", u"x", {}), qvcom::S_OK);
  hybrid.StartCommand(u"CC");
  hybrid.AddString(u"CU", u"ON", {});
  EXPECT_EQ(trdtest::CommandCodes(document.GetDocument()), "PS TP CC");
  for (const char16_t* code : {u"BR", u"LM", u"EC", u"SY", u"EY", u"CS", u"CB", u"SL"})
    EXPECT_TRUE(trdXMLWriterSAXplusDOMHybrid::IsSkipped(code));
  for (const char16_t* code : {u"PS", u"TP", u"MS", u"OW", u"FE", u"LF", u"DT"})
    EXPECT_FALSE(trdXMLWriterSAXplusDOMHybrid::IsSkipped(code));
}

}  // namespace
