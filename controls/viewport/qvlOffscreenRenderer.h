#pragma once
// The one off-screen OpenGL context of the process, in which every preview
// renders: the transformer's meshes keep the names of display lists compiled
// in it, so it is made at the first need and never replaced.
//
// It draws into one pixel buffer of the process, whose sides grow by powers
// of two from 256 and never shrink: the off-screen renderer keeps colour and
// depth storage for every distinct size it was ever bound with, so binding
// each window size as it comes would grow without bound while a window is
// resized. A frame takes the buffer's top-left corner.
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

struct qvlViewportImage;

class qvlOffscreenRenderer {
 public:
  static qvlOffscreenRenderer& Instance();

  // Makes the context current on the buffer, grown to hold width × height,
  // with the viewport (and the scissor box) over that corner. False without
  // a context, or for a size the renderer cannot take.
  bool Begin(int width, int height);
  // Finishes the frame and copies the corner, rows from the top, into the
  // image, which takes its size.
  void Finish(qvlViewportImage& image);

  // Depth bits of the context (0 before it exists).
  int DepthBits() const { return depthBits_; }
  // How many distinct buffer sizes the context was ever bound with.
  std::size_t SizesBound() const { return sizesBound_.size(); }

 private:
  qvlOffscreenRenderer() = default;
  bool MakeContext();
  bool Bind(int bufferWidth, int bufferHeight);
  void SetUpLighting();

  void* context_ = nullptr;  // OSMesaContext
  bool failed_ = false;
  bool lit_ = false;  // the lighting and depth set-up, made once on the context
  int depthBits_ = 0;
  std::vector<std::uint32_t> buffer_;
  int bufferWidth_ = 0;
  int bufferHeight_ = 0;
  int frameWidth_ = 0;
  int frameHeight_ = 0;
  std::set<std::pair<int, int>> sizesBound_;
};
