// Splines: the spline start chooses spline or linear motion, each point is
// collected, one line goes out per complete segment, and a cubic segment's
// coefficients describe the curve through its points.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/commands/corBlockSpline.h"
#include "engine/processing/commands/corBlockSplineStart.h"
#include "engine/processing/testing/MachineBlockEngine.h"

namespace {

using qvtest::MachineBlockEngine;

class SplineTest : public testing::Test {
 protected:
  SplineTest() {
    e.Register(u"SO")->SetLong(3);
    e.Register(u"SM")->SetLong(1);
    e.Block(u"SM", {e.Text(u"SPL")});
    e.Block(u"LM", {e.Text(u"G1")});
  }
  // x = 1 + 2t + 3t² + 4t³ at t = i / 3, y = i, z = 0.
  utlBstring Point(int i) {
    const double t = i / 3.0;
    e.Set(u"X", 1 + 2 * t + 3 * t * t + 4 * t * t * t);
    e.Set(u"Y", i);
    e.Set(u"Z", 0);
    return e.Run(u"SM");
  }
  corBlockSpline& Spline() { return dynamic_cast<corBlockSpline&>(*e.blocks.Find(u"SM")); }

  MachineBlockEngine e;
};

TEST_F(SplineTest, FourthPointWritesTheFirstLineThenEveryThird) {
  e.Run(u"SB");
  EXPECT_EQ(e.Label(u"MM"), u"SPL");
  utlBstring written;
  for (int i = 0; i < 10; ++i) written += Point(i).empty() ? u"-" : u"L";
  EXPECT_EQ(written, u"---L--L--L");
  // The last point of a segment starts the next one.
  EXPECT_EQ(Spline().GetSplineCount(), 1);
  EXPECT_EQ(Spline().GetSplinePoint(0).y, 9);
}

TEST_F(SplineTest, CubicCoefficientsDescribeTheCurveThroughTheSegment) {
  e.Run(u"SB");
  for (int i = 0; i < 4; ++i) Point(i);
  EXPECT_NEAR(e.Get(u"FI"), 1, 1e-9);
  EXPECT_NEAR(e.Get(u"GI"), 2, 1e-9);
  EXPECT_NEAR(e.Get(u"HI"), 3, 1e-9);
  EXPECT_NEAR(e.Get(u"II"), 4, 1e-9);
  // y = 3t: linear.
  EXPECT_NEAR(e.Get(u"FJ"), 0, 1e-9);
  EXPECT_NEAR(e.Get(u"GJ"), 3, 1e-9);
  EXPECT_NEAR(e.Get(u"HJ"), 0, 1e-9);
  EXPECT_NEAR(e.Get(u"IJ"), 0, 1e-9);
}

TEST_F(SplineTest, OtherOrdersWriteWithoutCoefficients) {
  e.Register(u"SO")->SetLong(2);
  e.Set(u"FI", 99);
  e.Run(u"SB");
  utlBstring written;
  for (int i = 0; i < 5; ++i) written += Point(i).empty() ? u"-" : u"L";
  EXPECT_EQ(written, u"--L-L");
  EXPECT_EQ(e.Get(u"FI"), 99);
}

TEST_F(SplineTest, DisabledSplinesBecomeLinearMovesWithANote) {
  e.Register(u"SM")->SetLong(0);
  e.shared.ProcessingMode = corProcessingMode::kPreview;
  e.Run(u"SB");
  EXPECT_EQ(e.Label(u"MM"), u"LIN");
  EXPECT_FALSE(e.shared.SplineStarted);
  EXPECT_EQ(Point(0), u"G1;");
  EXPECT_NE(e.blocks.RedirectNotes.find(u"Splines output is disabled in this option file."), std::u16string::npos);
}

TEST_F(SplineTest, TiltedToolAxisWarnsAndMovesLinearly) {
  e.Control().SetMachiningMode(3);
  e.Run(u"SB");
  EXPECT_EQ(e.Label(u"MM"), u"LIN");
  EXPECT_THAT(e.output.MessageNumbers(), testing::Contains(2));
  EXPECT_EQ(Point(0), u"G1;");
}

TEST_F(SplineTest, OrderOutsideThePointStoreIsAnError) {
  for (int order : {-1, 11}) {
    MachineBlockEngine engine;
    engine.Register(u"SO")->SetLong(order);
    engine.Register(u"SM")->SetLong(1);
    engine.Run(u"SB");
    EXPECT_THROW(engine.Run(u"SM"), utlReportedError) << order;
    EXPECT_EQ(engine.LastErrorNumber(), 114) << order;
  }
  // Ten is the highest order: eleven points, one line.
  e.Register(u"SO")->SetLong(10);
  e.Run(u"SB");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Point(i), u"");
  EXPECT_EQ(Point(10), u"SPL;");
}

TEST_F(SplineTest, LoweredOrderInsideASegmentNeverOverrunsTheStore) {
  e.Register(u"SO")->SetLong(10);
  e.Run(u"SB");
  for (int i = 0; i < 5; ++i) Point(i);
  e.Register(u"SO")->SetLong(2);
  int i = 5;
  // The segment can no longer be completed; the store fills and then refuses.
  try {
    for (; i < 40; ++i) Point(i);
  } catch (const utlReportedError&) {
  }
  EXPECT_EQ(i, 11);
  EXPECT_EQ(e.LastErrorNumber(), 114);
}

}  // namespace
