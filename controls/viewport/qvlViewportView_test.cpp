// The preview's view without a display: the mouse-mode table, navigation
// by drag and wheel, the camera, and the draw step's calls to the
// transformer (rendered off-screen).
#include "controls/viewport/qvlViewportView.h"

#include <array>
#include <cmath>
#include <numbers>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controls/viewport/qvlViewportCamera.h"
#include "engine/foundation/geometry/testing/MockTrsLink.h"

namespace {

using ::testing::_;
using ::testing::DoAll;
using ::testing::InSequence;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SetArgPointee;
using Matrix = std::array<double, 16>;

// Stands in for the window side that the view calls. It only counts the requests, so a test can
// tell how often the view asked for the focus or a repaint.
class CountingWindow : public qvlViewportWindowSide {
 public:
  void TakeFocus() override { ++focus; }
  void PostRepaint() override { ++repaints; }
  int focus = 0;
  int repaints = 0;
};

// A view in a 400 × 300 area, on a clock the test moves.
class ViewTest : public ::testing::Test {
 protected:
  // The fixed size gives the drag tests round numbers: 200 pixels across are half the width, 75
  // down a quarter of the height.
  ViewTest() { view.OnSize(400, 300); }
  CountingWindow window;
  std::int64_t now = 1000;
  // The lambda reads `now` at every call, so a test moves the clock by changing the field.
  // `window` and `now` are declared before the view because members are built in that order and
  // destroyed in reverse.
  qvlViewportView view{&window, [this] { return now; }};
};

// a × b of 4 × 4 matrices stored column by column, 3 × 3 blocks only.
Matrix Times(const Matrix& a, const Matrix& b) {
  // The sum below needs zeros to start from. Row and column 3 are not computed and stay 0, so the
  // result holds a rotation only and `r[15]` is 0, not 1.
  Matrix r{};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      for (int k = 0; k < 3; ++k) r[col * 4 + row] += a[k * 4 + row] * b[col * 4 + k];
  return r;
}
// For a rotation the transpose is the inverse. The drag test relies on this to separate the turn
// made from the view before it.
Matrix Transposed(const Matrix& m) {
  Matrix r{};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) r[col * 4 + row] = m[row * 4 + col];
  return r;
}

// The held set has to match as a whole: a further key or button gives no mode at all. Ctrl+Shift
// with the right button rotates, for example, while Ctrl+Shift with the middle button does
// nothing.
TEST(qvlMouseMode, EachListedCombinationAndNoOther) {
  struct Case {
    unsigned held;
    qvlDragMode mode;
  };
  const Case cases[] = {
      {kHeldMiddle, kDragRotate},
      {kHeldCtrl | kHeldMiddle, kDragZoom},
      {kHeldCtrl | kHeldRight, kDragZoom},
      {kHeldShift | kHeldRight, kDragPan},
      {kHeldShift | kHeldMiddle, kDragPan},
      {kHeldCtrl | kHeldShift | kHeldRight, kDragRotate},
      // Not listed.
      {0, kDragNone},
      {kHeldRight, kDragNone},
      {kHeldMiddle | kHeldRight, kDragNone},
      {kHeldAlt | kHeldMiddle, kDragNone},
      {kHeldCtrl | kHeldMiddle | kHeldRight, kDragNone},
      {kHeldCtrl | kHeldShift | kHeldMiddle, kDragNone},
      {kHeldCtrl | kHeldShift | kHeldAlt | kHeldRight, kDragNone},
      {kHeldShift | kHeldAlt | kHeldRight, kDragNone},
      {kHeldCtrl, kDragNone},
  };
  for (const Case& c : cases) EXPECT_EQ(qvlMouseMode(c.held), c.mode) << "held " << c.held;
}

TEST_F(ViewTest, TheFirstViewIsTurned60DegreesAboutZThenMinus60AboutX) {
  // These are the cosine and sine of 60°. The signs of the two turns are written into the entries
  // below, so the first column comes to (0.5, 0.433, -0.75), which has length 1.
  const double c = 0.5, s = std::sqrt(3.0) / 2.0;
  // Rx(-60°) · Rz(60°), column by column.
  const Matrix expected{c, c * s, -s * s, 0, -s, c * c, -c * s, 0, 0, s, c, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(view.ViewMatrix()[i], expected[i], 1e-12) << i;
}

TEST_F(ViewTest, AMiddleDragToTheRightTurnsAboutTheScreensVerticalAxis) {
  const Matrix before = view.ViewMatrix();
  view.OnButtonDown(150, 150, kHeldMiddle);
  EXPECT_EQ(view.DragMode(), kDragRotate);
  view.OnMouseMove(250, 150, kHeldMiddle);
  // The turn made: after = turn · before.
  const Matrix turn = Times(view.ViewMatrix(), Transposed(before));
  // Entries 1, 5 and 9 are the second row of a matrix stored by columns. With (0, 1, 0) there, no
  // point changes its height on the screen.
  EXPECT_NEAR(turn[5], 1.0, 1e-12);  // the vertical axis stays
  EXPECT_NEAR(turn[1], 0.0, 1e-12);
  EXPECT_NEAR(turn[9], 0.0, 1e-12);
  // What faced the viewer moves to the right.
  EXPECT_GT(turn[8], 0.1);
  // One press and one move must add up to exactly two repaint requests and one request for the
  // focus.
  EXPECT_EQ(window.repaints, 2);
  EXPECT_EQ(window.focus, 1);
}

TEST_F(ViewTest, DragsZoomAndPanByTheirSteps) {
  view.OnButtonDown(200, 150, kHeldCtrl | kHeldMiddle);
  view.OnMouseMove(200, 110, kHeldCtrl | kHeldMiddle);  // 40 pixels up
  // The view starts at distance 4, so 40 pixels up bring the eye nearer by 1.
  EXPECT_DOUBLE_EQ(view.Distance(), 3.0);
  view.OnButtonUp();
  EXPECT_EQ(view.DragMode(), kDragNone);

  view.OnButtonDown(100, 150, kHeldShift | kHeldRight);
  view.OnMouseMove(300, 150, kHeldShift | kHeldRight);  // half the width to the right
  // 200 of 400 pixels make 0.5: pan counts in fractions of the area, not in pixels.
  EXPECT_DOUBLE_EQ(view.PanX(), 0.5);
  EXPECT_DOUBLE_EQ(view.PanY(), 0.0);
  view.OnMouseMove(300, 225, kHeldShift | kHeldRight);  // a quarter of the height down
  // 75 of 300 pixels make a quarter. The sign turns because window positions grow downwards while
  // pan grows upwards.
  EXPECT_DOUBLE_EQ(view.PanY(), -0.25);
  // Positions outside the area count as its edge.
  view.OnButtonUp();
  view.OnButtonDown(0, 0, kHeldShift | kHeldMiddle);
  view.OnMouseMove(5000, -70, kHeldShift | kHeldMiddle);
  // 5000 counts as 399, the last column, and -70 as 0, where the drag began. The new drag adds to
  // the 0.5 left by the one before, and the sum of 1.4975 stands because no draw has limited it
  // yet.
  EXPECT_DOUBLE_EQ(view.PanX(), 0.5 + 399.0 / 400.0);
  EXPECT_DOUBLE_EQ(view.PanY(), -0.25);
}

TEST_F(ViewTest, ShiftPressedDuringARotationEndsTheDragAtTheNextMove) {
  view.OnButtonDown(100, 100, kHeldMiddle);
  const Matrix before = view.ViewMatrix();
  // Shift with the middle button is the combination for panning. The drag must neither go on
  // rotating nor turn into a pan.
  view.OnMouseMove(140, 100, kHeldMiddle | kHeldShift);
  EXPECT_EQ(view.DragMode(), kDragNone);
  // An exact comparison is right here, because a move that ends the drag must not touch the matrix
  // at all.
  EXPECT_EQ(view.ViewMatrix(), before);
  view.OnMouseMove(200, 100, kHeldMiddle);  // the drag does not come back
  EXPECT_EQ(view.ViewMatrix(), before);
  EXPECT_DOUBLE_EQ(view.PanX(), 0.0);
}

TEST_F(ViewTest, TheRightButtonAloneOnlyTakesTheFocus) {
  const Matrix before = view.ViewMatrix();
  view.OnButtonDown(100, 100, kHeldRight);
  view.OnMouseMove(300, 200, kHeldRight);
  view.OnButtonUp();
  EXPECT_EQ(window.focus, 1);
  EXPECT_EQ(window.repaints, 0);
  EXPECT_EQ(view.ViewMatrix(), before);
  // 4 is the distance a new view starts with, so neither the press nor the move has zoomed.
  EXPECT_DOUBLE_EQ(view.Distance(), 4.0);
  EXPECT_DOUBLE_EQ(view.PanX(), 0.0);
}

TEST_F(ViewTest, WheelNotchesMoveTheEyeByATenthAndDrawsKeepTheDistanceIn1To100) {
  // A notch is 120 units and a negative one moves away: ten steps of 0.1 take the distance from 4
  // to 5.
  for (int notch = 0; notch < 10; ++notch) view.OnWheel(-120);
  EXPECT_DOUBLE_EQ(view.Distance(), 5.0);
  EXPECT_EQ(window.repaints, 10);

  for (int notch = 0; notch < 1000; ++notch) view.OnWheel(-120);
  // 5 + 1000 × 0.1 is 105, beyond the limit of 100: the wheel itself does not limit the distance,
  // the next draw does. The tolerance allows for the rounding of a thousand additions.
  EXPECT_NEAR(view.Distance(), 105.0, 1e-9);
  ASSERT_EQ(view.Draw(nullptr), qvlDrawOutcome::kRendered);
  EXPECT_DOUBLE_EQ(view.Distance(), 100.0);
  // These notches take the distance from 100 to about 0, below the lower limit of 1, for the
  // second draw to correct.
  for (int notch = 0; notch < 1000; ++notch) view.OnWheel(120);
  view.OnButtonDown(0, 0, kHeldShift | kHeldRight);  // and pan beyond its range
  view.OnMouseMove(399, 0, kHeldShift | kHeldRight);
  view.OnButtonUp();
  // One drag covers at most 399 of 400 pixels and so stays under the pan limit of 1. The second
  // brings the sum to 1.995.
  view.OnButtonDown(0, 0, kHeldShift | kHeldRight);
  view.OnMouseMove(399, 0, kHeldShift | kHeldRight);
  EXPECT_GT(view.PanX(), 1.9);
  // Without a new tick the draw would be skipped and the limits would not be applied.
  ++now;
  ASSERT_EQ(view.Draw(nullptr), qvlDrawOutcome::kRendered);
  EXPECT_DOUBLE_EQ(view.Distance(), 1.0);
  EXPECT_DOUBLE_EQ(view.PanX(), 1.0);
}

TEST_F(ViewTest, ADrawRendersOncePerTickAndNotWhileHidden) {
  NiceMock<qvtest::MockTrsLink> link;
  // The two calls belong to the first draw and the one after the restore. None of the three
  // skipped draws may reach the transformer.
  EXPECT_CALL(link, DrawToGLContext()).Times(2);
  EXPECT_EQ(view.Draw(&link), qvlDrawOutcome::kRendered);  // the first draw is never skipped
  EXPECT_EQ(view.Draw(&link), qvlDrawOutcome::kSkipped);   // same tick
  view.SetVisible(false);                                  // minimised
  // The clock moves on while the view is hidden, so these skips come from the visibility and not
  // from a repeated tick.
  now += 5;
  EXPECT_EQ(view.Draw(&link), qvlDrawOutcome::kSkipped);
  now += 5;
  EXPECT_EQ(view.Draw(&link), qvlDrawOutcome::kSkipped);
  view.SetVisible(true);  // restored
  // The clock still stands where the last hidden draw was skipped. That this draw renders shows
  // that a skipped draw does not use up its tick.
  EXPECT_EQ(view.Draw(&link), qvlDrawOutcome::kRendered);
}

TEST(qvlViewportViewTicks, EachViewKeepsItsOwnTick) {
  std::int64_t now = 7;
  // Both views read the same clock and draw at tick 7. If they shared the record of the last tick,
  // the second draw would be skipped.
  qvlViewportView first(nullptr, [&] { return now; }), second(nullptr, [&] { return now; });
  first.OnSize(20, 10);
  second.OnSize(20, 10);
  EXPECT_EQ(first.Draw(nullptr), qvlDrawOutcome::kRendered);
  EXPECT_EQ(second.Draw(nullptr), qvlDrawOutcome::kRendered);
}

TEST_F(ViewTest, EveryDrawAsksForTheBoxBeforeTheTransformerDraws) {
  NiceMock<qvtest::MockTrsLink> link;
  {
    // The sequence demands box, draw, box, draw. A view that kept the first box for the second
    // frame would fail, as would one that drew before asking.
    InSequence order;
    for (int draw = 0; draw < 2; ++draw) {
      EXPECT_CALL(link, GetBoundBox(_, _, _, _, _, _))
          .WillOnce(DoAll(SetArgPointee<0>(-1.0), SetArgPointee<3>(1.0), Return(qvcom::S_OK)));
      EXPECT_CALL(link, DrawToGLContext());
    }
  }
  EXPECT_EQ(view.Draw(&link), qvlDrawOutcome::kRendered);
  ++now;
  EXPECT_EQ(view.Draw(&link), qvlDrawOutcome::kRendered);
}

TEST_F(ViewTest, AMachineBoxedOnlyByItsFirstDrawIsDrawnAgainAroundItsBox) {
  NiceMock<qvtest::MockTrsLink> link;
  {
    // All four steps belong to a single `Draw`: the first box is empty, the transformer draws, the
    // box is then asked for twice more and spans -5 to 5 in z, and the transformer draws again.
    InSequence order;
    EXPECT_CALL(link, GetBoundBox(_, _, _, _, _, _)).WillOnce(Return(qvcom::S_OK));  // six zeros: no box yet
    EXPECT_CALL(link, DrawToGLContext());
    EXPECT_CALL(link, GetBoundBox(_, _, _, _, _, _))
        .Times(2)
        .WillRepeatedly(DoAll(SetArgPointee<2>(-5.0), SetArgPointee<5>(5.0), Return(qvcom::S_OK)));
    EXPECT_CALL(link, DrawToGLContext());
  }
  EXPECT_EQ(view.Draw(&link), qvlDrawOutcome::kRendered);
}

TEST_F(ViewTest, WithoutATransformerADrawShowsOnlyTheBackground) {
  // A small area keeps the check of each pixel short.
  view.OnSize(16, 12);
  ASSERT_EQ(view.Draw(nullptr), qvlDrawOutcome::kRendered);
  const qvlViewportImage& image = view.Image();
  ASSERT_EQ(image.width, 16);
  ASSERT_EQ(image.height, 12);
  // The mask drops the top byte, so only the colour is compared: E6, E6, FF is 230, 230, 255.
  for (std::uint32_t pixel : image.pixels) ASSERT_EQ(pixel & 0xFFFFFF, 0xE6E6FFu);
}

TEST(qvlViewportCamera, FramesTheBoxTurnedByTheView) {
  const qvlBoundBox box{0, 0, 0, 20, 10, 4};  // centre (10, 5, 2), half-extents 10, 5, 2
  // This is the sine of 15°, about 0.2588, which scales pan into model units in the expected
  // values below.
  const double s15 = std::sin(std::numbers::pi / 12.0);
  struct Case {
    const char* what;
    Matrix view;
    double panX, panY, distance;
    int width, height;
    double aspect;
    matVector3D centre;
  };
  const Matrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The turn takes (x, y) to (-y, x), so the box's centre (10, 5, 2) lands on (-5, 10, 2), as the
  // second case expects.
  const Matrix quarterTurn{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // 90° about z
  const Case cases[] = {
      {"straight", identity, 0, 0, 4, 300, 300, 1.0, {10, 5, 2}},
      {"turned and panned", quarterTurn, 0.5, -0.25, 2, 400, 200, 2.0, {-5, 10, 2}},
      {"no height", identity, 1, 1, 1, 300, 0, 1.0, {10, 5, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const qvlViewportCamera camera = qvlMakeCamera(c.view, c.panX, c.panY, c.distance, c.width, c.height, box);
    EXPECT_DOUBLE_EQ(camera.aspect, c.aspect);
    // The model size is the largest half-extent, here 10 along x, and the turn of the view does
    // not change it. The two planes also stay the same for the distances 4, 2 and 1.
    EXPECT_DOUBLE_EQ(camera.modelSize, 10.0);
    EXPECT_DOUBLE_EQ(camera.nearPlane, 1.0);
    EXPECT_DOUBLE_EQ(camera.farPlane, 1011.0);
    EXPECT_NEAR(camera.centre.x, c.centre.x, 1e-12);
    EXPECT_NEAR(camera.centre.y, c.centre.y, 1e-12);
    EXPECT_NEAR(camera.centre.z, c.centre.z, 1e-12);
    // Only the horizontal shift is multiplied by the aspect. In the turned case it is 0.2588 × 10
    // × 0.5 × 2 × 2 + 5, about 10.18.
    EXPECT_NEAR(camera.modelView[12], s15 * 10 * c.panX * c.distance * c.aspect - c.centre.x, 1e-12);
    EXPECT_NEAR(camera.modelView[13], s15 * 10 * c.panY * c.distance - c.centre.y, 1e-12);
    // The distance counts in model sizes: at 2 the eye stands 20 units back, and with the centre
    // at z = 2 the entry is -22.
    EXPECT_NEAR(camera.modelView[14], -c.centre.z - 10 * c.distance, 1e-12);
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_EQ(camera.modelView[i], c.view[i]);
  }
}

TEST(qvlViewportCamera, WithoutAUsableBoxTheCameraLooksAtTheOrigin) {
  // Three ways a box can come back: a failed call that still wrote a value, a single point away
  // from the origin, and a box with extent along x only.
  NiceMock<qvtest::MockTrsLink> failing, empty, flat;
  ON_CALL(failing, GetBoundBox(_, _, _, _, _, _)).WillByDefault(DoAll(SetArgPointee<3>(9.0), Return(qvcom::E_FAIL)));
  ON_CALL(empty, GetBoundBox(_, _, _, _, _, _))
      .WillByDefault(DoAll(SetArgPointee<0>(3.0), SetArgPointee<1>(3.0), SetArgPointee<2>(3.0), SetArgPointee<3>(3.0),
                           SetArgPointee<4>(3.0), SetArgPointee<5>(3.0), Return(qvcom::S_OK)));
  // A flat box has extent: a plane is still framed.
  ON_CALL(flat, GetBoundBox(_, _, _, _, _, _))
      .WillByDefault(DoAll(SetArgPointee<0>(-2.0), SetArgPointee<3>(2.0), Return(qvcom::S_OK)));
  EXPECT_FALSE(qvlReadBoundBox(nullptr));
  EXPECT_FALSE(qvlReadBoundBox(&failing));
  EXPECT_FALSE(qvlReadBoundBox(&empty));
  // The six outputs are the lower corner and then the upper one, so arguments 0 and 3 are the two
  // ends along x.
  EXPECT_EQ(qvlReadBoundBox(&flat), (qvlBoundBox{-2, 0, 0, 2, 0, 0}));

  const Matrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const qvlViewportCamera camera = qvlMakeCamera(identity, 0, 0, 4, 200, 100, std::nullopt);
  // Without a box a fixed model size of 10001 applies. At distance 4 the eye is 4 × 10001 = 40004
  // units away, and the centre adds nothing.
  EXPECT_DOUBLE_EQ(camera.modelSize, 10001.0);
  EXPECT_DOUBLE_EQ(camera.farPlane, 1000000.0);
  EXPECT_DOUBLE_EQ(camera.modelView[12], 0.0);
  EXPECT_DOUBLE_EQ(camera.modelView[14], -40004.0);
}

}  // namespace
