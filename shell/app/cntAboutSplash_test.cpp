// The About dialog and the splash under the GUI test harness: what the
// dialog shows and answers, and the splash over the screen's middle until
// two seconds after the page loaded.
#include <gtest/gtest.h>

#include "compat/text/unicode.h"
#include "shell/app/cntPictures.h"
#include "shell/app/cntShellTest.h"

namespace {

using namespace qvtest::gui;
using qvcom::Variant;

// Drives the About dialog and the splash through a live GTK main loop. DoModal blocks, so each
// dialog test first starts a 50 ms timer that runs inside the dialog's own loop, waits for the
// dialog to be mapped, inspects it and closes it. Results come back through a struct on the test's
// stack, which the blocked call keeps alive, and are judged after the dialog has closed. The
// picture tests compare single pixels with those of the splash picture. TextOf searches a widget
// tree depth first and gives the first text that is not empty.
std::string TextOf(GtkWidget* widget) {
  if (GTK_IS_TEXT_VIEW(widget)) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    std::string out = text;
    // gtk_text_buffer_get_text hands over a new string, which the caller frees once it is copied.
    g_free(text);
    return out;
  }
  std::string found;
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* c = children; c && found.empty(); c = c->next) found = TextOf(GTK_WIDGET(c->data));
    // Only the list is the caller's to free; the widgets in it still belong to the container.
    g_list_free(children);
  }
  return found;
}

TEST_F(ShellTest, AboutShowsTheVersionFirstAndTheLabelledLinesLast) {
  // The second case leaves out the third label: the command line keeps its place, with nothing
  // before the colon.
  const struct {
    const char16_t* labels;
    const char* end;
  } cases[] = {
      {u"System language,Program language,Command line",
       "\r\nCommand line: /x/sys/exec/quorvel /some/file.qvl\r\nSystem language: English\r\nProgram language: English"},
      {u"System language,Program language",
       "\r\n: /x/sys/exec/quorvel /some/file.qvl\r\nSystem language: English\r\nProgram language: English"},
  };
  for (const auto& c : cases) {
    // The dialog runs in a loop of its own inside the page's call: read and
    // answered from there.
    struct Seen {
      std::string text;
      bool answered = false;
    } seen;
    g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
          auto* seen = static_cast<Seen*>(data);
          GtkDialog* dialog = qvgtk::FindDialogByTitle("About Quorvel");
          // Not found or not yet on the screen: the timer stays and tries again after 50 ms.
          if (!dialog || !gtk_widget_get_mapped(GTK_WIDGET(dialog))) return G_SOURCE_CONTINUE;
          seen->text = TextOf(GTK_WIDGET(dialog));
          // Pressed after the text is read, because closing the dialog destroys its widgets.
          seen->answered = qvgtk::PressDialogButton(dialog, qvgtk::kButtonOk);
          return G_SOURCE_REMOVE;
        },
        &seen);
    // Returns only once the timer has closed the dialog, so seen is filled in by then.
    EXPECT_EQ(Call(u"about", {Variant(u"About Quorvel"), Variant(c.labels)}), "[]");
    ASSERT_TRUE(seen.answered);
    EXPECT_EQ(seen.text.rfind("Quorvel 3.002 CodeBase 00005\r\n", 0), 0u) << seen.text;
    // Keeps the subtraction below from wrapping around: a text shorter than the expected end would
    // give substr a huge start.
    ASSERT_GE(seen.text.size(), std::string(c.end).size());
    EXPECT_EQ(seen.text.substr(seen.text.size() - std::string(c.end).size()), c.end) << seen.text;
  }
}

TEST(AboutDialog, OkAnswersOneAndEscapeOrTheCloseBoxTwo) {
  const struct {
    const char* how;
    int result;
  } cases[] = {{"ok", 1}, {"escape", 2}, {"close", 2}};
  for (const auto& c : cases) {
    cntAboutDialog about;
    about.SetTexts(u"About it", u"A,B,C");
    // The callback is a C function pointer and cannot capture, so the way to close comes in
    // through the data pointer. It points to a string literal that is only read.
    g_timeout_add(
        50,
        [](gpointer how) -> gboolean {
          GtkDialog* dialog = qvgtk::FindDialogByTitle("About it");
          if (!dialog || !gtk_widget_get_mapped(GTK_WIDGET(dialog))) return G_SOURCE_CONTINUE;
          const std::string h = static_cast<const char*>(how);
          if (h == "ok") qvgtk::PressDialogButton(dialog, qvgtk::kButtonOk);
          else if (h == "close")
            gtk_window_close(GTK_WINDOW(dialog));
          else {
            // A key press goes to the window that has the focus, so the dialog must have it before
            // Escape is sent.
            FocusWindow(GTK_WIDGET(dialog));
            PressKey(GDK_KEY_Escape);
          }
          return G_SOURCE_REMOVE;
        },
        const_cast<char*>(c.how));
    EXPECT_EQ(about.DoModal(nullptr, cntAboutTexts{}), c.result) << c.how;
  }
}

TEST(AboutDialog, ACommandLineWrapsBetweenWordsNotInsideASwitch) {
  // Command lines of every length around the width of a line: wherever the
  // line ends, -Debug stays whole.
  cntAboutTexts texts;
  // The lengths 20 to 109 make 90 lines with one hyphen each, the number of hyphens expected
  // below.
  for (int n = 20; n < 110; ++n) texts.commandLine += u"/" + std::u16string(n, u'x') + u" -Debug\r\n";
  cntAboutDialog about;
  about.SetTexts(u"About wrap", u"A,B,C");
  struct Seen {
    int hyphens = 0, brokenAfter = 0;
  } seen;
  g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        GtkDialog* dialog = qvgtk::FindDialogByTitle("About wrap");
        if (!dialog || !gtk_widget_get_mapped(GTK_WIDGET(dialog))) return G_SOURCE_CONTINUE;
        auto* seen = static_cast<Seen*>(data);
        GtkWidget* view = FindDescendant(GTK_WIDGET(dialog), GTK_TYPE_TEXT_VIEW);
        // Where a display line starts is known only once the view has been laid out, so pending
        // work comes first.
        Settle();
        GtkTextIter iter;
        gtk_text_buffer_get_start_iter(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), &iter);
        // The search begins after the iterator's position, so going on from a found hyphen leads
        // to the next one and not to the same again.
        while (gtk_text_iter_forward_find_char(
            &iter, [](gunichar c, gpointer) -> gboolean { return c == '-'; }, nullptr, nullptr)) {
          ++seen->hyphens;
          GtkTextIter after = iter;
          gtk_text_iter_forward_char(&after);
          // The position right after the hyphen starts a display line only when the text was
          // wrapped there, between "-" and "Debug".
          if (gtk_text_view_starts_display_line(GTK_TEXT_VIEW(view), &after)) ++seen->brokenAfter;
        }
        qvgtk::PressDialogButton(dialog, qvgtk::kButtonOk);
        return G_SOURCE_REMOVE;
      },
      &seen);
  about.DoModal(nullptr, texts);
  // Shows that the walk met every switch; with no hyphens found, the zero below would prove
  // nothing.
  EXPECT_EQ(seen.hyphens, 90);
  EXPECT_EQ(seen.brokenAfter, 0);
}

TEST(AboutDialog, ThePictureEndsAtItsLineWithoutTheSplashsEmptyBand) {
  GdkPixbuf* splash = LoadPicture(cntPicture::kSplash);
  ASSERT_NE(splash, nullptr);
  // Rows can be padded and a pixel can have three or four bytes, so the offset uses the picture's
  // own rowstride and channel count.
  const auto pixel = [](GdkPixbuf* p, int x, int y) {
    const guchar* q = gdk_pixbuf_get_pixels(p) + y * gdk_pixbuf_get_rowstride(p) + x * gdk_pixbuf_get_n_channels(p);
    return Rgb{q[0], q[1], q[2]};
  };
  // The band's colour, taken near the left edge two rows above the full picture's bottom; the
  // timer looks for it in the same column of the dialog's picture.
  const Rgb band = pixel(splash, 2, gdk_pixbuf_get_height(splash) - 2);
  g_object_unref(splash);
  cntAboutDialog about;
  about.SetTexts(u"About picture", u"A,B,C");
  struct Seen {
    bool found = false;
    int bandRows = 0;
    Rgb band;
  } seen;
  seen.band = band;
  g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        GtkDialog* dialog = qvgtk::FindDialogByTitle("About picture");
        if (!dialog || !gtk_widget_get_mapped(GTK_WIDGET(dialog))) return G_SOURCE_CONTINUE;
        auto* seen = static_cast<Seen*>(data);
        GtkWidget* image = FindDescendant(GTK_WIDGET(dialog), GTK_TYPE_IMAGE);
        if (GdkPixbuf* shown = image ? gtk_image_get_pixbuf(GTK_IMAGE(image)) : nullptr) {
          // Tells a picture without band rows from no picture at all, as both leave bandRows at 0.
          seen->found = true;
          const guchar* base = gdk_pixbuf_get_pixels(shown);
          for (int y = 0; y < gdk_pixbuf_get_height(shown); ++y) {
            // A picture cut out of another shares its pixels and row length, so the rowstride must
            // be that of the shown picture and not be worked out from its width.
            const guchar* q = base + y * gdk_pixbuf_get_rowstride(shown) + 2 * gdk_pixbuf_get_n_channels(shown);
            if (Rgb{q[0], q[1], q[2]} == seen->band) ++seen->bandRows;
          }
        }
        qvgtk::PressDialogButton(dialog, qvgtk::kButtonOk);
        return G_SOURCE_REMOVE;
      },
      &seen);
  about.DoModal(nullptr, cntAboutTexts{});
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.bandRows, 0);
}

TEST_F(ShellTest, TheSplashStandsInTheScreensMiddleUntilTwoSecondsAfterTheLoad) {
  GtkWidget* splash = shell_->Splash();
  ASSERT_NE(splash, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return gtk_widget_get_mapped(splash); }));
  Settle();
  GdkPixbuf* picture = LoadPicture(cntPicture::kSplash);
  ASSERT_NE(picture, nullptr);
  const int w = gdk_pixbuf_get_width(picture), h = gdk_pixbuf_get_height(picture);
  GdkRectangle screen;
  gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &screen);
  // A point of the picture above the version lines, at the screen's middle.
  const int px = w / 4, py = h / 4;
  // The centred picture's corner plus the point inside it: a 400 by 300 picture on a 1024 by 768
  // screen gives 312 + 100 = 412 and 234 + 75 = 309.
  const int sx = (screen.width - w) / 2 + px, sy = (screen.height - h) / 2 + py;
  const guchar* p =
      gdk_pixbuf_get_pixels(picture) + py * gdk_pixbuf_get_rowstride(picture) + px * gdk_pixbuf_get_n_channels(picture);
  const Rgb expected{p[0], p[1], p[2]};
  // p points into the picture's pixels, so the colour is copied out before the reference is
  // dropped.
  g_object_unref(picture);
  EXPECT_EQ(ReadScreenPixel(sx, sy), expected);
  ASSERT_TRUE(WaitUntil([&] { return shell_->Splash() == nullptr; }, 5000));
  Settle();
  // The null pointer alone would not show that the picture has left the screen, so the same point
  // is read again and must have changed.
  EXPECT_NE(ReadScreenPixel(sx, sy), expected);
  EXPECT_NE(shell_->MainWindow(), nullptr);
}

}  // namespace
