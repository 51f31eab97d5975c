/*
 * Turns mouse input into camera state and renders that state off-screen. A button press picks the
 * drag mode, each move applies the step since the last position to rotation, pan or distance, and
 * the release ends the drag. The handlers only change numbers and ask for a repaint; the later
 * Draw call limits pan and distance, builds the camera and fills the image.
 */
#include "controls/viewport/qvlViewportView.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "controls/viewport/qvlOffscreenRenderer.h"
#include "controls/viewport/qvlViewportCamera.h"
#include "engine/foundation/geometry/ImxsTrsLink.h"
#include "engine/foundation/geometry/matVector3D.h"

// A mode needs an exact match, so Alt or both buttons together select nothing. Ctrl, Shift and the
// right button are 1 + 2 + 16 = 19, which splits into keys 3 and buttons 16 and turns the view.
qvlDragMode qvlMouseMode(unsigned held) {
  const unsigned buttons = held & (kHeldMiddle | kHeldRight);
  const unsigned keys = held & (kHeldCtrl | kHeldShift | kHeldAlt);
  if (buttons == kHeldMiddle && keys == 0) return kDragRotate;
  if (keys == kHeldCtrl && (buttons == kHeldMiddle || buttons == kHeldRight)) return kDragZoom;
  if (keys == kHeldShift && (buttons == kHeldMiddle || buttons == kHeldRight)) return kDragPan;
  if (keys == (kHeldCtrl | kHeldShift) && buttons == kHeldRight) return kDragRotate;
  return kDragNone;
}

std::int64_t qvlViewportView::SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

qvlViewportView::qvlViewportView(qvlViewportWindowSide* window, Clock clock)
    : window_(window), clock_(std::move(clock)) {
  // The first view: 60° about the view's z axis, then -60° about its x axis.
  const double half = 30.0 * std::numbers::pi / 180.0;
  Rotate(0.0, 0.0, std::sin(half), std::cos(half));
  Rotate(std::sin(-half), 0.0, 0.0, std::cos(-half));
}

// Multiplies from the left, column by column, so the turn is about the view's axes, not the
// machine's. With z = 0.5 and w = 0.866 (60°) the column (1, 0, 0) becomes (0.5, 0.866, 0). The
// quaternion must not be all zero, as it is divided by its length.
void qvlViewportView::Rotate(double x, double y, double z, double w) {
  const double length = std::sqrt(x * x + y * y + z * z + w * w);
  x /= length;
  y /= length;
  z /= length;
  w /= length;
  const double r[3][3] = {
      {1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * w * z, 2 * x * z + 2 * w * y},
      {2 * x * y + 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * w * x},
      {2 * x * z - 2 * w * y, 2 * y * z + 2 * w * x, 1 - 2 * x * x - 2 * y * y},
  };
  for (int column = 0; column < 3; ++column) {
    double* c = &view_[static_cast<std::size_t>(column) * 4];
    const double turned[3] = {r[0][0] * c[0] + r[0][1] * c[1] + r[0][2] * c[2],
                              r[1][0] * c[0] + r[1][1] * c[1] + r[1][2] * c[2],
                              r[2][0] * c[0] + r[2][1] * c[1] + r[2][2] * c[2]};
    std::copy(std::begin(turned), std::end(turned), c);
  }
}

void qvlViewportView::Repaint() {
  if (window_) window_->PostRepaint();
}

void qvlViewportView::OnButtonDown(int x, int y, unsigned held) {
  dragMode_ = qvlMouseMode(held);
  if (window_) window_->TakeFocus();
  if (dragMode_ == kDragNone) return;
  lastX_ = x;
  lastY_ = y;
  Repaint();
}

void qvlViewportView::OnButtonUp() {
  if (dragMode_ == kDragNone) return;
  dragMode_ = kDragNone;
  Repaint();
}

void qvlViewportView::OnMouseMove(int x, int y, unsigned held) {
  if (dragMode_ == kDragNone) return;
  // The inner min comes first, so that an area of width 0 gives 0 and not -1.
  x = std::max(0, std::min(x, width_ - 1));
  y = std::max(0, std::min(y, height_ - 1));
  const qvlDragMode mode = qvlMouseMode(held);
  // A key or button changed during a drag ends it; it takes another button press to start a new
  // one.
  if (mode != dragMode_) {
    dragMode_ = kDragNone;
  } else if (mode == kDragZoom) {
    distance_ -= (lastY_ - y) / 40.0;
  } else if (mode == kDragPan) {
    // An area without extent moves nothing (and divides by nothing).
    if (width_ > 0) panX_ -= static_cast<double>(lastX_ - x) / width_;
    // Y grows downwards, hence the opposite sign: in an area 240 wide and high, 60 pixels to the
    // right or up add 0.25 to panX_ or panY_.
    if (height_ > 0) panY_ += static_cast<double>(lastY_ - y) / height_;
  } else {
    // Both positions lifted onto a sphere around the area's centre that
    // reaches its corners; the view turns from the one to the other.
    const int cx = (width_ + 1) / 2, cy = (height_ + 1) / 2;
    // In an area of 320 by 240 this is 160² + 120² = 40000: the centre lifts to 200 and the corner
    // (0, 0) to 0.
    const double r2 = static_cast<double>(cx) * cx + static_cast<double>(cy) * cy;
    auto lift = [&](int px, int py) {
      const double dx = px - cx, dy = cy - py;
      matVector3D v(dx, dy, std::sqrt(std::max(0.0, r2 - dx * dx - dy * dy)));
      v.Normalize();
      return v;
    };
    const matVector3D p = lift(lastX_, lastY_), q = lift(x, y);
    const matVector3D axis = p.Cross(q);
    const double a = p.Dot(q) / 2.0;
    Rotate(axis.x * std::sin(a), axis.y * std::sin(a), axis.z * std::sin(a), std::cos(a));
  }
  lastX_ = x;
  lastY_ = y;
  Repaint();
}

void qvlViewportView::OnWheel(int delta) {
  distance_ -= delta / 1200.0;
  Repaint();
}

void qvlViewportView::OnSize(int width, int height, int scale) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  scale_ = std::max(1, scale);
}

bool qvlViewportView::RenderFrame(ImxsTrsLink* transformer) {
  glClearColor(static_cast<GLclampf>(kBackground[0]), static_cast<GLclampf>(kBackground[1]),
               static_cast<GLclampf>(kBackground[2]), 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const std::optional<qvlBoundBox> box = qvlReadBoundBox(transformer);
  // Limited here and not in the handlers, so the getters can show values out of range until the
  // next frame.
  distance_ = std::clamp(distance_, 1.0, 100.0);
  panX_ = std::clamp(panX_, -1.0, 1.0);
  panY_ = std::clamp(panY_, -1.0, 1.0);
  qvlApplyCamera(qvlMakeCamera(view_, panX_, panY_, distance_, width_, height_, box));
  if (transformer) transformer->DrawToGLContext();
  return box.has_value();
}

qvlDrawOutcome qvlViewportView::Draw(ImxsTrsLink* transformer) {
  if (!visible_) return qvlDrawOutcome::kSkipped;
  const std::int64_t now = clock_();
  // Without rendered_, a clock that starts at 0 would match the initial lastTick_ and the first
  // frame would be skipped.
  if (rendered_ && now == lastTick_) return qvlDrawOutcome::kSkipped;
  qvlOffscreenRenderer& renderer = qvlOffscreenRenderer::Instance();
  if (!renderer.Begin(width_ * scale_, height_ * scale_)) {
    image_ = {};
    return qvlDrawOutcome::kNoContext;
  }
  // Meshes are read at their first draw: a machine first boxed by this
  // frame is framed again around that box at once.
  if (!RenderFrame(transformer) && qvlReadBoundBox(transformer)) RenderFrame(transformer);
  // Read back once, after the last pass. Each pass clears colour and depth first, so nothing of an
  // earlier one remains.
  renderer.Finish(image_);
  rendered_ = true;
  lastTick_ = now;
  return qvlDrawOutcome::kRendered;
}
