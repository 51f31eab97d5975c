// Frames rendered off-screen through the control, with the real transformer
// component created by ProgID, as a page does: what the first frame shows,
// what a new definition shows without a call to the control, what many
// sizes cost, and two controls side by side. No display is needed; this
// program links the off-screen renderer first, so that the component's
// OpenGL calls reach it.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/testing/component_library.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "controls/viewport/qvlOffscreenRenderer.h"
#include "controls/viewport/qvlViewportControl.h"
#include "controls/viewport/testing/ExampleMachineFiles.h"

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed memory in a quarantine of 256 MB by default,
// which a hundred frames of the renderer's own allocations fill: resident
// memory would grow by that and show nothing of what is measured here.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
#endif

namespace {

namespace fs = std::filesystem;
using qvcom::Bstr;
using qvcom::ComPtr;
using qvcom::S_OK;

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) { return out << c.r << ' ' << c.g << ' ' << c.b; }

constexpr Rgb kBackground{230, 230, 255};

Rgb Pixel(const qvlViewportImage& image, int x, int y) {
  const std::uint32_t p = image.At(x, y);
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}
Rgb Centre(const qvlViewportImage& image) { return Pixel(image, image.width / 2, image.height / 2); }
bool OnlyBackground(const qvlViewportImage& image) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (Pixel(image, x, y) != kBackground) return false;
  return image.width > 0;
}
std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The example machine's kinematics alone.
std::string ExampleWithoutModels() {
  return std::regex_replace(qvtest::ExampleMachineText(), std::regex("<model_list>[^]*?</model_list>"), "");
}

class FramesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(qvtest::LoadComponent(QV_KINEMATICS_LIBRARY)); }

  ComPtr<ImxsTrsLink> NewTransformer() {
    ComPtr<ImxsTrsLink> link;
    EXPECT_EQ(qvcom::CreateInstance(u"qvlMultiaxis.mxsTrsLink2", ImxsTrsLink::iid, link.PutVoid()), S_OK);
    return link;
  }
  static void Load(ImxsTrsLink& link, const fs::path& mtd) {
    Bstr info;
    ASSERT_EQ(link.LoadMTDFile(Bstr(qvtext::Utf8ToUtf16(mtd.string())), &info), S_OK);
  }
  // A control of the given size linked to the transformer, on a clock that
  // moves on at every draw.
  ComPtr<qvlViewportControl> NewControl(ImxsTrsLink* link, int width, int height) {
    auto control = qvcom::MakeObject<qvlViewportControl>();
    control->View().SetClock([this] { return ++now; });
    control->View().OnSize(width, height);
    if (link) {
      qvcom::Variant argument(static_cast<qvcom::IDispatch*>(link));
      int result = -1;
      EXPECT_EQ(control->SetMultiaxisTransformerPtr(&argument, &result), S_OK);
    }
    return control;
  }
  static const qvlViewportImage& Frame(qvlViewportControl& control) {
    EXPECT_EQ(control.View().Draw(control.Transformer()), qvlDrawOutcome::kRendered);
    return control.View().Image();
  }

  qvtest::TempUserSettings settings;
  qvtest::TempFolder folder;
  std::int64_t now = 0;
};

TEST_F(FramesTest, NoTransformerAndAMachineWithoutMeshesShowOnlyTheBackground) {
  EXPECT_TRUE(OnlyBackground(Frame(*NewControl(nullptr, 64, 48))));

  auto link = NewTransformer();
  ASSERT_EQ(link->LoadMTDListing(Bstr(qvtext::Utf8ToUtf16(ExampleWithoutModels())), nullptr), S_OK);
  auto control = NewControl(link.Get(), 64, 48);
  EXPECT_TRUE(OnlyBackground(Frame(*control)));
  EXPECT_TRUE(OnlyBackground(Frame(*control)));
}

TEST_F(FramesTest, TheExampleMachineShowsOnItsVeryFirstFrame) {
  auto link = NewTransformer();
  Load(*link, qvtest::kExampleMachine);
  auto control = NewControl(link.Get(), 320, 240);
  const qvlViewportImage& image = Frame(*control);
  for (const auto& [x, y] : {std::pair{0, 0}, {319, 0}, {0, 239}, {319, 239}})
    EXPECT_EQ(Pixel(image, x, y), kBackground) << x << ", " << y;
  // The middle of the rotary table's top, orange lit from the eye.
  const Rgb centre = Centre(image);
  EXPECT_GT(centre.r, centre.g) << centre;
  EXPECT_GT(centre.g, centre.b) << centre;
  EXPECT_GT(centre.r, 100) << centre;
}

TEST_F(FramesTest, ADefinitionLoadedThroughTheTransformerShowsInTheNextFrame) {
  auto link = NewTransformer();
  Load(*link, qvtest::kExampleMachine);
  auto control = NewControl(link.Get(), 160, 120);
  const Rgb orange = Centre(Frame(*control));
  ASSERT_GT(orange.r, orange.b) << orange;

  std::ofstream(folder.Path() / "blue.mtd") << qvtest::RecolouredExampleMachine();
  Load(*link, folder.Path() / "blue.mtd");
  const Rgb blue = Centre(Frame(*control));
  EXPECT_GT(blue.b, blue.g) << blue;
  EXPECT_GT(blue.g, blue.r) << blue;
}

TEST_F(FramesTest, TwoControlsEachShowTheirOwnFrame) {
  auto orangeLink = NewTransformer(), blueLink = NewTransformer();
  Load(*orangeLink, qvtest::kExampleMachine);
  std::ofstream(folder.Path() / "blue.mtd") << qvtest::RecolouredExampleMachine();
  Load(*blueLink, folder.Path() / "blue.mtd");
  auto orange = NewControl(orangeLink.Get(), 200, 150), blue = NewControl(blueLink.Get(), 120, 160);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const Rgb o = Centre(Frame(*orange));
    const Rgb b = Centre(Frame(*blue));
    EXPECT_GT(o.r, o.b) << o;
    EXPECT_GT(b.b, b.r) << b;
    EXPECT_EQ(orange->View().Image().width, 200);
    EXPECT_EQ(blue->View().Image().height, 160);
  }
}

TEST_F(FramesTest, AHundredSizesBindTheRendererToAFewAndKeepMemoryFlat) {
  auto link = NewTransformer();
  Load(*link, qvtest::kExampleMachine);
  auto control = NewControl(link.Get(), 600, 400);
  Frame(*control);
  qvlOffscreenRenderer& renderer = qvlOffscreenRenderer::Instance();
  const std::size_t sizesBefore = renderer.SizesBound();
  const std::size_t residentBefore = ResidentBytes();
  for (int step = 0; step < 100; ++step) {
    control->View().OnSize(600 + 3 * step, 400 + 3 * step);
    const qvlViewportImage& image = Frame(*control);
    ASSERT_EQ(image.width, 600 + 3 * step);
    ASSERT_EQ(Pixel(image, 0, 0), kBackground);
  }
  EXPECT_LE(renderer.SizesBound() - sizesBefore, 2u);
  // Binding each size would keep several megabytes per size.
  EXPECT_LT(ResidentBytes(), residentBefore + 64u * 1024 * 1024);
}

}  // namespace
