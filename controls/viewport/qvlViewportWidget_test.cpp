// The preview on screen, through the GUI test harness: the control's window
// in a plain GTK window, driven by synthesised button, motion and scroll
// events, its pixels read back from the screen. The program links the
// off-screen renderer first, as the graphical program does.
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/object/dispatch.h"
#include "compat/testing/component_library.h"
#include "compat/testing/gui/gui_harness.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "controls/viewport/IqvlViewportControl.h"
#include "controls/viewport/qvlViewportControl.h"
#include "controls/viewport/qvlViewportWidget.h"
#include "controls/viewport/testing/ExampleMachineFiles.h"
#include "controls/viewport/testing/SyntheticPointer.h"
#include "controls/viewport/testing/WidgetSnapshot.h"

namespace {

namespace fs = std::filesystem;
using namespace qvtest::gui;
using qvcom::Bstr;
using qvcom::ComPtr;
using qvcom::S_OK;

constexpr Rgb kBackground{230, 230, 255};
constexpr qvcom::ControlRect kPlace{0, 0, 320, 240};

class PreviewWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* library : {QV_KINEMATICS_LIBRARY, QV_VIEWPORT_LIBRARY}) {
      ASSERT_TRUE(qvtest::LoadComponent(library));
    }
    ASSERT_EQ(qvcom::CreateInstance(u"qvlMultiaxis.mxsTrsLink2", ImxsTrsLink::iid, transformer.PutVoid()), S_OK);
  }
  void Load(const fs::path& mtd) {
    Bstr info;
    ASSERT_EQ(transformer->LoadMTDFile(Bstr(qvtext::Utf8ToUtf16(mtd.string())), &info), S_OK);
  }
  // The centre of the widget once its colour is no longer `before`.
  static Rgb CentreAfterChange(GtkWidget* widget, std::optional<Rgb> before, int timeoutMs) {
    Rgb centre{};
    WaitUntil(
        [&] {
          const auto read = ReadPixel(widget, kPlace.width / 2, kPlace.height / 2);
          if (!read) return false;
          centre = *read;
          return !before || centre != *before;
        },
        timeoutMs);
    return centre;
  }

  qvtest::TempFolder folder;
  ComPtr<ImxsTrsLink> transformer;
};

// Both components created by ProgID, as a page creates them: the machine's
// pixels on screen prove that every OpenGL call reached the off-screen renderer.
TEST_F(PreviewWindowTest, TheControlMadeByProgIdShowsTheMachine) {
  ComPtr<qvcom::IDispatch> control;
  ASSERT_EQ(qvcom::CreateInstance(u"qvlViewport.qvlViewportControl", qvcom::IDispatch::iid, control.PutVoid()), S_OK);
  qvcom::Variant result;
  ASSERT_EQ(qvcom::CallMethod(control.Get(), u"SetMultiaxisTransformerPtr",
                              {qvcom::Variant(static_cast<qvcom::IDispatch*>(transformer.Get()))}, &result),
            S_OK);
  EXPECT_EQ(result.IntegerValue(), 0);
  Load(qvtest::kExampleMachine);
  ControlWindow host(control.As<qvcom::IWindowedControl>().Get(), kPlace);
  ASSERT_TRUE(host.Active());
  const Rgb centre = CentreAfterChange(host.Widget(), kBackground, 3000);
  // The rotary table's top, lit orange.
  EXPECT_GT(centre.r, centre.g);
  EXPECT_GT(centre.g, centre.b);
  EXPECT_EQ(ReadPixel(host.Widget(), 2, 2), kBackground);
  EXPECT_EQ(ReadPixel(host.Widget(), kPlace.width - 3, kPlace.height - 3), kBackground);
}

// A control of this program's own, to see its view's state as well.
class OwnControlTest : public PreviewWindowTest {
 protected:
  void SetUp() override {
    PreviewWindowTest::SetUp();
    qvcom::Variant argument(static_cast<qvcom::IDispatch*>(transformer.Get()));
    int result = -1;
    ASSERT_EQ(control->SetMultiaxisTransformerPtr(&argument, &result), S_OK);
    Load(qvtest::kExampleMachine);
    host = std::make_unique<ControlWindow>(control.Get(), kPlace);
    ASSERT_TRUE(host->Active());
    CentreAfterChange(host->Widget(), kBackground, 3000);
    Settle();
  }
  void TearDown() override { host.reset(); }

  ComPtr<qvlViewportControl> control = qvcom::MakeObject<qvlViewportControl>(&qvlMakeViewportWidget);
  std::unique_ptr<ControlWindow> host;
};

TEST_F(OwnControlTest, AMiddleDragTurnsTheViewAndChangesTheImage) {
  GtkWidget* area = host->Widget();
  const Snapshot before(area);
  const auto viewBefore = control->View().ViewMatrix();
  Button(area, GDK_BUTTON_PRESS, 2, 100, 120, 0);
  EXPECT_EQ(control->View().DragMode(), kDragRotate);
  EXPECT_TRUE(gtk_widget_is_focus(area));
  for (int x = 110; x <= 220; x += 10) Motion(area, x, 120, GDK_BUTTON2_MASK);
  Button(area, GDK_BUTTON_RELEASE, 2, 220, 120, GDK_BUTTON2_MASK);
  EXPECT_EQ(control->View().DragMode(), kDragNone);
  Settle();
  // Turned about the screen's vertical axis: the view's second row stays.
  const auto& view = control->View().ViewMatrix();
  for (int column = 0; column < 3; ++column) EXPECT_NEAR(view[column * 4 + 1], viewBefore[column * 4 + 1], 1e-9);
  EXPECT_NE(view, viewBefore);
  EXPECT_GT(Snapshot(area).DifferentFrom(before), 1000);
}

TEST_F(OwnControlTest, TheWheelChangesHowMuchOfTheAreaTheMachineCovers) {
  GtkWidget* area = host->Widget();
  const int coveredBefore = Snapshot(area).Covered(kBackground);
  for (int notch = 0; notch < 10; ++notch) Scroll(area, GDK_SCROLL_DOWN, 160, 120);  // away: one model size further
  EXPECT_DOUBLE_EQ(control->View().Distance(), 5.0);
  Settle();
  const int coveredFurther = Snapshot(area).Covered(kBackground);
  EXPECT_LT(coveredFurther, coveredBefore * 0.8);
  for (int notch = 0; notch < 20; ++notch) Scroll(area, GDK_SCROLL_UP, 160, 120);
  EXPECT_DOUBLE_EQ(control->View().Distance(), 3.0);
  Settle();
  EXPECT_GT(Snapshot(area).Covered(kBackground), coveredBefore);
}

TEST_F(OwnControlTest, TheTimerShowsADefinitionLoadedThroughTheTransformer) {
  const Rgb orange = *ReadPixel(host->Widget(), kPlace.width / 2, kPlace.height / 2);
  ASSERT_GT(orange.r, orange.b);
  const fs::path blue = folder.Path() / "blue.mtd";
  std::ofstream(blue) << qvtest::RecolouredExampleMachine();
  Load(blue);
  const Rgb shown = CentreAfterChange(host->Widget(), orange, 3000);
  EXPECT_GT(shown.b, shown.r);
  EXPECT_GT(shown.b, shown.g);
}

TEST_F(OwnControlTest, AHiddenWindowRendersNothingUntilShownAgain) {
  gtk_widget_hide(host->Window());
  ASSERT_TRUE(WaitUntil([&] { return !control->View().Visible(); }, 3000));
  EXPECT_EQ(control->View().Draw(transformer.Get()), qvlDrawOutcome::kSkipped);
  gtk_widget_show(host->Window());
  ASSERT_TRUE(WaitUntil([&] { return control->View().Visible(); }, 3000));
}

}  // namespace
