#include "controls/viewport/qvlOffscreenRenderer.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "controls/viewport/qvlViewportView.h"

// OSMESA_BGRA bytes read as one little-endian word are cairo's RGB24 pixel.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr int kSmallestSide = 256;

int GrownSide(int current, int needed, int largest) {
  int side = std::max(current, kSmallestSide);
  while (side < needed) side *= 2;
  return std::min(side, largest);
}

}  // namespace

qvlOffscreenRenderer& qvlOffscreenRenderer::Instance() {
  // Never destroyed: display lists compiled in its context outlive any control.
  static auto* renderer = new qvlOffscreenRenderer;
  return *renderer;
}

bool qvlOffscreenRenderer::MakeContext() {
  if (failed_) return false;
  // 32 depth bits asked; what the renderer gives is taken.
  context_ = OSMesaCreateContextExt(OSMESA_BGRA, 32, 0, 0, nullptr);
  if (!context_) failed_ = true;
  return context_ != nullptr;
}

bool qvlOffscreenRenderer::Bind(int bufferWidth, int bufferHeight) {
  auto* context = static_cast<OSMesaContext>(context_);
  if (bufferWidth == bufferWidth_ && bufferHeight == bufferHeight_) {
    // Another context (the toolkit's) may have been made current meanwhile.
    if (!OSMesaMakeCurrent(context, buffer_.data(), GL_UNSIGNED_BYTE, bufferWidth, bufferHeight)) return false;
  } else {
    // The grown buffer is bound before the old one goes, so the context
    // never holds a freed buffer.
    std::vector<std::uint32_t> grown(static_cast<std::size_t>(bufferWidth) * bufferHeight);
    if (!OSMesaMakeCurrent(context, grown.data(), GL_UNSIGNED_BYTE, bufferWidth, bufferHeight)) return false;
    buffer_.swap(grown);
    bufferWidth_ = bufferWidth;
    bufferHeight_ = bufferHeight;
    sizesBound_.emplace(bufferWidth, bufferHeight);
  }
  // Rows from the top, as images keep them.
  OSMesaPixelStore(OSMESA_Y_UP, 0);
  return true;
}

void qvlOffscreenRenderer::SetUpLighting() {
  const GLfloat specular[] = {0.6f, 0.6f, 0.6f, 0.0f};
  glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glMateriali(GL_FRONT, GL_SHININESS, 89);
  // Given under the identity model-view: the light sits on the line of
  // sight just in front of the eye and moves with it.
  const GLfloat diffuse[] = {1.0f, 1.0f, 1.0f, 0.0f};
  const GLfloat position[] = {0.0f, 0.0f, -1.0f, 0.6f};
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_NORMALIZE);
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_POLYGON_SMOOTH);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glGetIntegerv(GL_DEPTH_BITS, &depthBits_);
}

bool qvlOffscreenRenderer::Begin(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  if (!context_ && !MakeContext()) return false;
  int largestWidth = 0, largestHeight = 0;
  OSMesaGetIntegerv(OSMESA_MAX_WIDTH, &largestWidth);
  OSMesaGetIntegerv(OSMESA_MAX_HEIGHT, &largestHeight);
  if (width > largestWidth || height > largestHeight) return false;
  if (!Bind(GrownSide(bufferWidth_, width, largestWidth), GrownSide(bufferHeight_, height, largestHeight)))
    return false;
  if (!lit_) {
    SetUpLighting();
    lit_ = true;
  }
  frameWidth_ = width;
  frameHeight_ = height;
  // The buffer's first rows are the top of the picture.
  glViewport(0, bufferHeight_ - height, width, height);
  glScissor(0, bufferHeight_ - height, width, height);
  glEnable(GL_SCISSOR_TEST);
  return true;
}

void qvlOffscreenRenderer::Finish(qvlViewportImage& image) {
  glFinish();
  image.width = frameWidth_;
  image.height = frameHeight_;
  // Room for any frame the buffer holds: a window resized by a drag then
  // allocates as seldom as the buffer grows.
  image.pixels.reserve(buffer_.size());
  image.pixels.resize(static_cast<std::size_t>(frameWidth_) * frameHeight_);
  for (int row = 0; row < frameHeight_; ++row)
    std::memcpy(&image.pixels[static_cast<std::size_t>(row) * frameWidth_],
                &buffer_[static_cast<std::size_t>(row) * bufferWidth_], sizeof(std::uint32_t) * frameWidth_);
}
