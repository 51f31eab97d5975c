#pragma once
// The kinematics preview's view, free of any toolkit: the camera around the
// machine, the mouse navigation (a virtual trackball for turning, panning
// and zooming by drag and wheel) and the draw step, which renders the
// transformer's machine off-screen into an image of the view's own. The
// window that shows the image calls the handlers below and paints the image.
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

struct ImxsTrsLink;

// Keys and buttons held at a mouse event.
enum qvlMouseHeld : unsigned {
  kHeldCtrl = 1,
  kHeldShift = 2,
  kHeldAlt = 4,
  kHeldMiddle = 8,
  kHeldRight = 16,
};

enum qvlDragMode : int { kDragNone = 0, kDragZoom = 1, kDragPan = 2, kDragRotate = 3 };

// The drag mode that the keys and buttons held select; kDragNone for any
// combination that selects none.
qvlDragMode qvlMouseMode(unsigned held);

// What the view asks of the window that shows it.
class qvlViewportWindowSide {
 public:
  virtual void TakeFocus() = 0;
  // The window draws again soon (the view's Draw is called).
  virtual void PostRepaint() = 0;

 protected:
  ~qvlViewportWindowSide() = default;
};

// 32-bit pixels 0xXXRRGGBB (the top byte unused), rows from the top, packed
// without gaps: the layout of cairo's RGB24 images.
struct qvlViewportImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

enum class qvlDrawOutcome {
  kRendered,   // the image holds a new frame
  kSkipped,    // nothing rendered; the image holds the last frame, if any
  kNoContext,  // no rendering context: the image is empty
};

class qvlViewportView {
 public:
  // Milliseconds of a monotonic clock.
  using Clock = std::function<std::int64_t()>;
  static std::int64_t SteadyMilliseconds();

  explicit qvlViewportView(qvlViewportWindowSide* window = nullptr, Clock clock = &SteadyMilliseconds);

  void SetWindowSide(qvlViewportWindowSide* window) { window_ = window; }
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  // Mouse handlers; positions in the client area's pixels.
  void OnButtonDown(int x, int y, unsigned held);
  void OnButtonUp();
  void OnMouseMove(int x, int y, unsigned held);
  // A signed wheel delta: 120 a notch away from the user.
  void OnWheel(int delta);
  // The client area's size; the image has that size times `scale`.
  void OnSize(int width, int height, int scale = 1);
  // Cleared while the window is minimised or hidden: draws render nothing.
  void SetVisible(bool visible) { visible_ = visible; }

  // Renders the transformer's machine (only the background without one) into
  // the image: at most once per clock tick, never while not visible.
  qvlDrawOutcome Draw(ImxsTrsLink* transformer);
  const qvlViewportImage& Image() const { return image_; }

  qvlDragMode DragMode() const { return dragMode_; }
  double PanX() const { return panX_; }
  double PanY() const { return panY_; }
  double Distance() const { return distance_; }
  bool Visible() const { return visible_; }
  int ClientWidth() const { return width_; }
  int ClientHeight() const { return height_; }
  // Column by column; the upper-left 3 × 3 block is the view rotation.
  const std::array<double, 16>& ViewMatrix() const { return view_; }

  // Turns the view by the quaternion (x, y, z, w), normalised first.
  void Rotate(double x, double y, double z, double w);

  static constexpr std::array<double, 3> kBackground = {0.9, 0.9, 1.0};

 private:
  // One frame into the current context; whether the machine had a box before it.
  bool RenderFrame(ImxsTrsLink* transformer);
  void Repaint();

  qvlViewportWindowSide* window_ = nullptr;
  Clock clock_;
  int width_ = 0;
  int height_ = 0;
  int scale_ = 1;
  bool visible_ = true;
  qvlDragMode dragMode_ = kDragNone;
  int lastX_ = 0;
  int lastY_ = 0;
  double panX_ = 0.0;
  double panY_ = 0.0;
  double distance_ = 4.0;
  std::array<double, 16> view_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool rendered_ = false;
  std::int64_t lastTick_ = 0;
  qvlViewportImage image_;
};
