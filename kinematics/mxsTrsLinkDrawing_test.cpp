// The transformer component draws a machine into an off-screen context and
// boxes its meshes. This program links the off-screen renderer ahead of
// everything else, so the component's OpenGL calls reach it: the pixels
// asserted here come out right only when they do. No display is needed.
#include <GL/osmesa.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/testing/component_library.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "engine/foundation/geometry/ImxsTrsLink.h"
#include "engine/foundation/geometry/mtkKinematicChain.h"
#include "kinematics/testing/KbfWriter.h"

namespace {

namespace fs = std::filesystem;
using qvcom::Bstr;
using qvcom::S_OK;
using Rgb = std::array<int, 3>;

// A current off-screen context drawing into a buffer of its own; x to the
// right and y upwards from the lower left pixel. It shows world x and y from
// −10 to 10, two pixels to the unit.
class OffscreenContext {
 public:
  static constexpr int kSize = 40;
  static constexpr Rgb kBackground = {20, 40, 60};

  OffscreenContext() : pixels_(kSize * kSize * 4) {
    context_ = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
    EXPECT_TRUE(context_);
    EXPECT_TRUE(OSMesaMakeCurrent(context_, pixels_.data(), GL_UNSIGNED_BYTE, kSize, kSize));
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  ~OffscreenContext() { OSMesaDestroyContext(context_); }
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  void Clear() {
    glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  Rgb Pixel(int x, int y) const {
    const GLubyte* p = &pixels_[static_cast<std::size_t>((y * kSize + x) * 4)];
    return {p[0], p[1], p[2]};
  }
  // The world point at the centre of a pixel.
  static double World(int pixel) { return (pixel + 0.5) / 2.0 - 10.0; }

 private:
  OSMesaContext context_ = nullptr;
  std::vector<GLubyte> pixels_;
};

// A flat rectangle at z = 0 as two triangles.
qvtest::KbfBlock Rectangle(double x0, double x1, double y0, double y1, bool withNormals) {
  qvtest::KbfBlock block{{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}, {}, {{0, 1, 2}, {0, 2, 3}}, {}};
  if (withNormals) block.normals.assign(4, matVector3D(0, 0, 1));
  return block;
}

qvtest::KbfFile OneBlock(qvtest::KbfBlock block) {
  qvtest::KbfFile file;
  file.blocks.push_back(std::move(block));
  return file;
}

std::string LastText(ImxsTrsLink& link) {
  Bstr text;
  link.get_LastMsgText(&text);
  return text.ToUtf8();
}

std::array<double, 6> BoundBox(ImxsTrsLink& link) {
  std::array<double, 6> box;
  box.fill(-1);
  EXPECT_EQ(link.GetBoundBox(&box[0], &box[1], &box[2], &box[3], &box[4], &box[5]), S_OK);
  return box;
}

class MachineDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qvtest::LoadComponent(QV_KINEMATICS_LIBRARY));
    ASSERT_EQ(qvcom::CreateInstance(u"qvlMultiaxis.mxsTrsLink2", ImxsTrsLink::iid, link.PutVoid()), S_OK);
  }

  qvtest::TempUserSettings settings;
  qvtest::TempFolder folder;
  qvcom::ComPtr<ImxsTrsLink> link;
};

TEST_F(MachineDrawingTest, EachPartIsDrawnInItsColourOverTheBackground) {
  // A fixed bed on the left, the X slide on the right; the slide's file
  // carries normals and is big-endian with single-precision numbers.
  const fs::path bed = folder.Path() / "bed.kbf", slide = folder.Path() / "slide.kbf";
  OneBlock(Rectangle(-8, -2, -8, 8, false)).Write(bed);
  qvtest::KbfFile slideFile = OneBlock(Rectangle(2, 8, -8, 8, true));
  slideFile.bigEndian = true;
  slideFile.precision = 1;
  slideFile.Write(slide);
  std::ostringstream listing;
  listing << R"(<machine>
  <table_attach_point PART="table" X="0" Y="0" Z="0"/>
  <head_attach_point PART="head" X="0" Y="0" Z="0" I="0" J="0" K="1"/>
  <machine_part NAME="table"/>
  <machine_part NAME="bed">
    <model_list><kbf_file><path FILE=")"
          << bed.string() << R"("/><rgb R="255" G="128" B="0"/></kbf_file></model_list>
  </machine_part>
  <machine_part NAME="X slide">
    <axis><control_info ADDRESS="X" MIN="-100" MAX="100"/><simple_linear I="1" J="0" K="0"/></axis>
    <model_list><kbf_file><path FILE=")"
          << slide.string() << R"("/><rgb R="0" G="0" B="255"/></kbf_file></model_list>
    <machine_part NAME="Y slide">
      <axis><control_info ADDRESS="Y" MIN="-100" MAX="100"/><simple_linear I="0" J="1" K="0"/></axis>
      <machine_part NAME="Z slide">
        <axis><control_info ADDRESS="Z" MIN="-100" MAX="100"/><simple_linear I="0" J="0" K="1"/></axis>
        <machine_part NAME="head"/>
      </machine_part>
    </machine_part>
  </machine_part>
</machine>)";
  ASSERT_EQ(link->LoadMTDListing(Bstr(qvtext::Utf8ToUtf16(listing.str())), nullptr), S_OK) << LastText(*link);

  OffscreenContext context;
  // The second draw replays the display lists the first one made.
  for (int draw = 1; draw <= 2; ++draw) {
    SCOPED_TRACE(draw);
    context.Clear();
    ASSERT_EQ(link->DrawToGLContext(), S_OK) << LastText(*link);
    glFinish();
    int wrong = 0;
    for (int y = 0; y < OffscreenContext::kSize; ++y)
      for (int x = 0; x < OffscreenContext::kSize; ++x) {
        const double wx = OffscreenContext::World(x), wy = OffscreenContext::World(y);
        Rgb expected = OffscreenContext::kBackground;
        if (std::abs(wy) < 8 && wx > -8 && wx < -2) expected = {255, 128, 0};
        if (std::abs(wy) < 8 && wx > 2 && wx < 8) expected = {0, 0, 255};
        if (context.Pixel(x, y) != expected && ++wrong <= 5)
          ADD_FAILURE() << "pixel " << x << ", " << y << ": " << context.Pixel(x, y)[0] << ' ' << context.Pixel(x, y)[1]
                        << ' ' << context.Pixel(x, y)[2];
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(MachineDrawingTest, TheExampleMachinesBoxHoldsTheMeshesReadAtItsFirstDraw) {
  // The example's bed and Y slide, named relative to the definition; its
  // other models are nowhere to be found and add nothing.
  fs::copy_file(QV_TEST_DATA_DIR "/mtd/example.mtd", folder.Path() / "example.mtd");
  fs::create_directory(folder.Path() / "models");
  qvtest::KbfFile bed;
  bed.blocks.push_back({{{-400, -300, -100}, {400, 300, 0}, {0, 0, -50}}, {}, {{0, 1, 2}}, {}});
  bed.Write(folder.Path() / "bed.kbf");
  qvtest::KbfFile y;
  y.blocks.push_back({{{-100, -50, 0}, {100, -50, 0}, {0, 50, 20}}, {}, {{0, 1, 2}}, {}});
  y.blocks.push_back({{{0, 0, 0}, {50, 450, 10}, {10, 10, 120}}, {}, {{0, 1, 2}}, {}});
  y.Write(folder.Path() / "models" / "y.kbf");
  ASSERT_EQ(link->LoadMTDFile(Bstr(qvtext::Utf8ToUtf16((folder.Path() / "example.mtd").string())), nullptr), S_OK)
      << LastText(*link);

  EXPECT_EQ(BoundBox(*link), (std::array<double, 6>{0, 0, 0, 0, 0, 0}));  // nothing read yet: an empty box
  mtkKinematicChain* chain = nullptr;
  ASSERT_EQ(link->GetKinematicChain(&chain), S_OK);
  EXPECT_EQ(chain->bounds.empty, 1);

  OffscreenContext context;
  context.Clear();
  ASSERT_EQ(link->DrawToGLContext(), S_OK);
  // x from the bed (±400), y from the bed's −300 to the slide's 450, z from
  // the bed's −100 to the slide's 120.
  EXPECT_EQ(BoundBox(*link), (std::array<double, 6>{-400, -300, -100, 400, 450, 120}));
  const mtkBoundBox& slide = chain->FindJoint(u"Y")->bounds;
  EXPECT_EQ((std::array{slide.minX, slide.minY, slide.minZ, slide.maxX, slide.maxY, slide.maxZ}),
            (std::array<double, 6>{-100, -50, 0, 100, 450, 120}));
  EXPECT_EQ(chain->FindJoint(u"C")->bounds.empty, 1);  // its file is not installed
}

}  // namespace
