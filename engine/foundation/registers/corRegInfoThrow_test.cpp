/*
 * Checks what the two message registers report when a block item writes them, and that an id other
 * than EU or WU reports nothing. WriteInBlock plays the block item, so the cases depend on the
 * same pair of calls in the same order.
 */
#include "engine/foundation/registers/corRegInfoThrow.h"

#include <gtest/gtest.h>

#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"

namespace {

using qvtest::ExpectRaised;
using qvtest::RecordingOutput;

class InfoThrowTest : public ::testing::Test {
 protected:
  corSharedData shared;
  RecordingOutput output;

  // A block item's output of the register: the hook, then the formatting read.
  utlBstring WriteInBlock(corRegBase& reg) {
    // For EU this call raises, so the formatting read below is not reached.
    reg.OnOutput();
    return reg.GetStringForOutput();
  }
};

TEST_F(InfoThrowTest, UserWarningIsSentOnceAndWritesNothing) {
  corRegInfoThrow wu(u"WU", &shared, &output);
  wu.SetString(u"Check the clamp");
  EXPECT_EQ(WriteInBlock(wu), u"");
  // One message for two calls: OnOutput sends it and the formatting read must not send it again.
  ASSERT_EQ(output.messages.size(), 1u);
  EXPECT_EQ(output.messages[0].flagOrKind, 0x5800);
  EXPECT_EQ(output.messages[0].number, 7);
  EXPECT_EQ(output.messages[0].format, u"Check the clamp");
  EXPECT_EQ(wu.IsUpdated(0), 1);
}

TEST_F(InfoThrowTest, UserErrorStopsTheRun) {
  corRegInfoThrow eu(u"EU", &shared, &output);
  eu.SetString(u"Tool %1 is not allowed");
  // Leaves another category and an earlier text behind, so that the checks below can tell that EU
  // replaces both.
  output.SetMessageCategory(utlInfoOutput::kCommandProcessingError);
  output.Error(1, 5, u"earlier");
  const auto report = ExpectRaised(output, 199, [&] { WriteInBlock(eu); });
  EXPECT_EQ(report.flagOrKind, 0);
  EXPECT_EQ(report.format, u"Tool %1 is not allowed");
  // The text goes out as the format without arguments, so its %1 stays as written.
  EXPECT_TRUE(report.args.empty());
  EXPECT_EQ(output.GetMessageCategory(), utlInfoOutput::kUserError);
  EXPECT_EQ(output.LastMsgText(), u"User error!\nTool %1 is not allowed");  // the earlier text was cleared
}

TEST_F(InfoThrowTest, OtherIdsStaySilentAndOnlyTextsAreAssigned) {
  corRegInfoThrow other(u"XU", &shared, &output);
  other.SetString(u"text");
  EXPECT_EQ(WriteInBlock(other), u"");
  EXPECT_TRUE(output.messages.empty());
  ExpectRaised(output, 70, [&] { other.SetReal(1, 3, 0); });
  ExpectRaised(output, 69, [&] { other.GetLong(); });
}

}  // namespace
