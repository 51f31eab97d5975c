/*
 * Checks the block numbers both through GetRealForOutput, as a block reads them, and through
 * direct reads, while a recording output keeps the errors and warnings. The cases cover counting
 * and wrapping, the checks of the settings, a step of zero and a change of decimals.
 */
#include "engine/foundation/registers/corRegFrameNum.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"

namespace {

using qvtest::ExpectRaised;
using qvtest::RecordingOutput;

class FrameNumTest : public ::testing::Test {
 protected:
  // shared and output stand before n because n takes pointers to both when it is constructed.
  corSharedData shared;
  RecordingOutput output;
  corRegFrameNum n{u"N", &shared, &output};

  std::vector<double> Outputs(int count) {
    std::vector<double> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(n.GetRealForOutput(0));
    return numbers;
  }
};

TEST_F(FrameNumTest, CountsUpAndWrapsAtTheEnd) {
  n.SetNumbering(1, 10, 0, 0, 5);
  EXPECT_EQ(Outputs(3), (std::vector<double>{10, 15, 20}));
  EXPECT_EQ(n.IsUpdated(0), 0);  // always written

  n.SetNumbering(1, 10, 20, 1, 5);
  EXPECT_EQ(Outputs(4), (std::vector<double>{10, 15, 20, 10}));
  EXPECT_EQ(n.GetOutputEnabled(), 1);
  EXPECT_TRUE(output.messages.empty());
}

TEST_F(FrameNumTest, SettingsAreCheckedOnlyWhenNumbersAreWritten) {
  const struct {
    double start, end;
    int endUsed;
    double step;
    int number;
  } cases[] = {{-1, 0, 0, 5, 84}, {10, 0, 0, -5, 85}, {100, 50, 1, 10, 45}};
  for (const auto& c : cases) {
    const auto report = ExpectRaised(output, c.number, [&] { n.SetNumbering(1, c.start, c.end, c.endUsed, c.step); });
    EXPECT_EQ(report.flagOrKind, 1);  // a fault of the settings: filed with the error flag
  }
  // These settings raised 45 above (100 + 10 > 50); with output off they pass, and the start is
  // set all the same.
  n.SetNumbering(0, 100, 50, 1, 10);
  EXPECT_EQ(n.GetOutputEnabled(), 0);
  EXPECT_EQ(n.GetReal(0), 100);
}

TEST_F(FrameNumTest, ZeroStepWarns) {
  n.SetNumbering(1, 7, 0, 0, 0);
  EXPECT_EQ(output.MessageNumbers(), std::vector<int>{6});
  EXPECT_EQ(Outputs(2), (std::vector<double>{7, 7}));
}

TEST_F(FrameNumTest, DecimalsRestartTheNumbers) {
  n.SetNumbering(1, 1.26, 0, 0, 1);
  // Moves the count on to 3.26, so that the 1.3 below can only come from a restart.
  Outputs(2);
  n.SetDecimals(1);
  EXPECT_DOUBLE_EQ(n.GetReal(0), 1.3);
  // The raw reference shows the number after 1.3, because GetReal has already added the step.
  EXPECT_DOUBLE_EQ(*n.GetRawRealRef(0), 2.3);
  ExpectRaised(output, 69, [&] { n.GetLong(); });
  EXPECT_EQ(output.errors.back().args[2], u"long");
}

}  // namespace
