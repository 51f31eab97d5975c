// The toolbar on screen under the GUI test harness: its cells compared with
// the toolbar picture, the pointer's hover, press and release, tooltips, and
// clicks reaching the page.
#include <gtest/gtest.h>

#include "compat/text/unicode.h"
#include "shell/app/cntPictures.h"
#include "shell/app/cntShellTest.h"
#include "shell/app/cntToolbarView.h"

namespace {

using namespace qvtest::gui;
using qvcom::Variant;

// Reads exactly the first two characters, so the literal needs at least two: u"SN" gives
// ActionCode('S', 'N').
constexpr cntActionCode Code(const char16_t* letters) { return ActionCode(char(letters[0]), char(letters[1])); }
constexpr int kCell = cntContainerToolbar::kButtonWidth, kHeight = cntContainerToolbar::kHeight;

// Compares real screen pixels with a copy of the toolbar picture that the fixture loads itself, so
// the expected cells do not depend on the view's drawing code.
class ToolbarViewTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // A fatal failure in the base SetUp ends only that function, so without this check the code
    // below would go on with a shell that may not be there.
    if (HasFatalFailure()) return;
    picture_ = LoadPicture(cntPicture::kToolbar);
    ASSERT_NE(picture_, nullptr);
    // The splash stands over the middle of the screen until it goes.
    ASSERT_TRUE(WaitUntil([&] { return shell_->Splash() == nullptr; }, 5000));
    Settle();
  }
  void TearDown() override {
    // TearDown also runs after a SetUp that failed early, when picture_ is still null.
    if (picture_) g_object_unref(picture_);
    ShellTest::TearDown();
  }
  GtkWidget* Area() { return shell_->ToolbarView()->Widget(); }
  // Dereferenced unchecked, so the code must belong to an entry on the toolbar.
  const cntToolbarEntry& Entry(const char16_t* code) { return *shell_->Toolbar().FindEntry(Code(code)); }
  GdkPoint Middle(const char16_t* code) {
    const cntToolbarRect& r = Entry(code).rect;
    return ScreenPointOf(Area(), (r.left + r.right) / 2, kHeight / 2);
  }
  // Whether the screen shows, at `left` of the toolbar, the picture's cell
  // (column, row) `width` pixels wide.
  ::testing::AssertionResult ShowsCell(int left, int column, int row, int width = kCell) {
    const GdkPoint at = ScreenPointOf(Area(), left, 0);
    // Taken from the root window, so it holds whatever is visible there, including any window
    // lying over the toolbar. That is why SetUp waits for the splash to go.
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), at.x, at.y, width, kHeight);
    if (!shot) return ::testing::AssertionFailure() << "no screenshot";
    GdkPixbuf* cell = gdk_pixbuf_new_subpixbuf(picture_, column * kCell, row * kHeight, width, kHeight);
    int differ = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < width; ++x) {
        // Each pixbuf is walked with its own rowstride and channel count, since the screenshot and
        // the picture may differ in row padding and alpha. Only red, green and blue are compared.
        const guchar* a =
            gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) + x * gdk_pixbuf_get_n_channels(shot);
        const guchar* b =
            gdk_pixbuf_get_pixels(cell) + y * gdk_pixbuf_get_rowstride(cell) + x * gdk_pixbuf_get_n_channels(cell);
        if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) ++differ;
      }
    g_object_unref(shot);
    g_object_unref(cell);
    if (differ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differ << " pixels differ from column " << column << " row " << row;
  }
  // The text of the tooltip window shown, empty when none shows.
  static std::string TooltipText() {
    std::string text;
    // The list is the caller's to free, but the windows in it are not. If several labels qualify,
    // the last one visited gives the text.
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
      if (gtk_widget_get_mapped(GTK_WIDGET(w->data)) &&
          gtk_window_get_window_type(GTK_WINDOW(w->data)) == GTK_WINDOW_POPUP)
        FindLabel(GTK_WIDGET(w->data), &text);
    g_list_free(windows);
    return text;
  }
  // Descends with gtk_container_forall, which also visits a container's internal children;
  // gtk_container_foreach would pass over them.
  static void FindLabel(GtkWidget* widget, std::string* text) {
    if (GTK_IS_LABEL(widget) && gtk_widget_get_visible(widget)) *text = gtk_label_get_text(GTK_LABEL(widget));
    else if (GTK_IS_CONTAINER(widget))
      gtk_container_forall(
          GTK_CONTAINER(widget),
          [](GtkWidget* child, gpointer out) { FindLabel(child, static_cast<std::string*>(out)); }, text);
  }

  GdkPixbuf* picture_ = nullptr;
};

// Expected picture rows: 0 for a button at rest, 1 under the pointer, 4 for a separator or a
// disabled button.
TEST_F(ToolbarViewTest, CellsShowThePicturesRowsAsTheButtonsStatesChange) {
  const auto& entries = shell_->Toolbar().Entries();
  ASSERT_EQ(entries.size(), 25u);
  for (const cntToolbarEntry& e : entries)
    EXPECT_TRUE(ShowsCell(e.rect.left, e.image, e.IsSeparator() ? 4 : 0, e.rect.right - e.rect.left)) << e.rect.left;
  // The background cell from the last button to the right edge.
  const int width = gtk_widget_get_allocated_width(Area());
  // The second background cell checked below starts at 610 + kCell, so the toolbar must be wider
  // than that for the check to mean anything.
  ASSERT_GT(width, 610 + kCell);
  EXPECT_TRUE(ShowsCell(610, 0, 0));
  EXPECT_TRUE(ShowsCell(610 + kCell, 0, 0));

  ASSERT_EQ(Hook(u"EnableEvent", {Variant(u"PS"), Variant(std::int32_t{0})}), qvcom::S_OK);
  Settle();
  EXPECT_TRUE(ShowsCell(Entry(u"PS").rect.left, Entry(u"PS").image, 4));

  const GdkPoint sn = Middle(u"SN");
  MovePointer(sn.x, sn.y);
  Settle();
  EXPECT_TRUE(ShowsCell(Entry(u"SN").rect.left, Entry(u"SN").image, 1));
  MovePointer(sn.x, sn.y + 200);  // off the toolbar: the look goes at once
  Settle();
  EXPECT_TRUE(ShowsCell(Entry(u"SN").rect.left, Entry(u"SN").image, 0));
}

TEST_F(ToolbarViewTest, HoveringShowsTheTooltipAndAClickFiresTheButton) {
  Call(u"handle", {Variant(u"SN"), Variant(true)});
  // SL is set up just like SN, so the zero expected of it at the end does not come from a missing
  // handler.
  Call(u"handle", {Variant(u"SL"), Variant(true)});
  const GdkPoint sn = Middle(u"SN"), sl = Middle(u"SL");
  MovePointer(sn.x - 3, sn.y);
  // A second move three pixels on gives a motion within the button, not merely an entry into it.
  MovePointer(sn.x, sn.y);
  EXPECT_TRUE(WaitUntil([&] { return TooltipText() == "New Session (Ctrl+Shift+N)"; }, 3000)) << TooltipText();
  PressButton(true);
  PressButton(false);
  EXPECT_TRUE(WaitUntil([&] { return Runs(u"SN") == 1; }));
  // Pressed over SN, released over SL: SN fires.
  PressButton(true);
  MovePointer(sl.x, sl.y);
  PressButton(false);
  EXPECT_TRUE(WaitUntil([&] { return Runs(u"SN") == 2; }));
  // Checked once SN's second run has arrived, when the release over SL has been dealt with.
  EXPECT_EQ(Runs(u"SL"), 0);
}

TEST_F(ToolbarViewTest, TooltipsFollowShortcutChanges) {
  // OA starts with no shortcut in its text, so restoring the defaults must take the suffix away
  // again.
  EXPECT_EQ(Entry(u"OA").text, u"Save Option File As...");
  EXPECT_EQ(Entry(u"HA").text, u"About Quorvel");
  // 0x41 is the virtual-key code of A. With the first two flags set and the third clear, the text
  // gains "(Ctrl+Shift+A)".
  Hook(u"AddShortcut", {Variant(u"OA"), Variant(std::int32_t{1}), Variant(std::int32_t{1}), Variant(std::int32_t{0}),
                        Variant(std::int32_t{0x41})});
  EXPECT_EQ(Entry(u"OA").text, u"Save Option File As... (Ctrl+Shift+A)");
  Hook(u"RestoreDefaultShortcuts", {Variant(u"OA")});
  EXPECT_EQ(Entry(u"OA").text, u"Save Option File As...");
}

TEST_F(ToolbarViewTest, TheHookClicksByTooltipAndReportsADisabledButton) {
  Call(u"handle", {Variant(u"SN"), Variant(true)});
  Call(u"handle", {Variant(u"GB"), Variant(true)});
  // "New" is only the start of SN's tooltip, "New Session (Ctrl+Shift+N)", and is accepted, while
  // "new" is refused: part of the text is enough, but case counts.
  const struct {
    const char16_t* text;
    const char* answer;
  } cases[] = {
      {u"New", "ok"},
      {u"new", "error: Assertion!\nUnexpected error"},
      {u"", "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(Call(u"try_hook", {Variant(u"DbgClickToolbar"), Variant(c.text)}), c.answer);
  // Posted: the handlers run after the hook returned.
  EXPECT_TRUE(WaitUntil([&] { return Runs(u"SN") == 1 && Runs(u"GB") == 1; }));
  // A disabled button is still found by its text. The answer names the button, unlike the
  // assertion reported for a text that matches nothing.
  Hook(u"EnableEvent", {Variant(u"PS"), Variant(std::int32_t{0})});
  EXPECT_EQ(Call(u"try_hook", {Variant(u"DbgClickToolbar"), Variant(u"Process")}),
            "error: Error!\nButton Process is disabled");
}

}  // namespace
