// Draws the program's pictures at build time, from code rather than stored
// images: the toolbar picture (19 columns of 30 pixels by 5 rows of 33: the
// background and the separator in column 0, then the 18 buttons in toolbar
// order; rows normal, hot, pressed, pressed and hot, disabled), the picture
// of the splash and the About dialog, and the window icon.
//   cntDrawPictures <output folder>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// Renders three PNG files, toolbar.png, splash.png and icon.png, into the folder named on the
// command line. Small painters such as Page and Gear build a cairo path and hand it to FillStroke,
// which paints and clears it. The entries of kButtons layer these painters into glyphs, and
// DrawToolbar runs each glyph once per state row with the origin moved to its cell, so glyph
// coordinates are local to a 30 by 33 cell. Logo is shared by the splash and the icon. Each
// picture function owns its surface, and main stops at the first one that fails.
constexpr int kCell = 30, kRow = 33, kColumns = 19, kRows = 5;
constexpr double kPi = 3.14159265358979323846;

// Splits 0xRRGGBB into cairo's 0 to 1 channels: 0xF2A900 gives 242/255, 169/255 and 0. The colour
// stays the context's source until it is replaced or restored.
void Rgb(cairo_t* cr, unsigned rgb, double alpha = 1) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

// Paints the current path and uses it up. The fill has to preserve the path for the stroke, and
// the stroke then clears it, so the next shape starts clean. The outline is centred on the path,
// so half its width covers the fill.
void FillStroke(cairo_t* cr, unsigned fill, unsigned stroke, double width = 1.0) {
  Rgb(cr, fill);
  cairo_fill_preserve(cr);
  Rgb(cr, stroke);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// Adds one closed outline to the current path without painting it; the caller fills or strokes it
// afterwards.
void Polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points) {
  bool first = true;
  for (const auto& [x, y] : points) {
    if (first) cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
    first = false;
  }
  cairo_close_path(cr);
}

// --- the parts the buttons are made of, in a 30 x 33 cell

void Page(cairo_t* cr, double x, double y, double w, double h) {
  // The top right corner is cut off by 4 units and the triangle below is the folded flap. Page(8,
  // 6, 15, 20) cuts from (19, 6) to (23, 10), and the flap's inner corner is (19, 10).
  Polygon(cr, {{x, y}, {x + w - 4, y}, {x + w, y + 4}, {x + w, y + h}, {x, y + h}});
  FillStroke(cr, 0xFFFFFF, 0x505050);
  Polygon(cr, {{x + w - 4, y}, {x + w - 4, y + 4}, {x + w, y + 4}});
  FillStroke(cr, 0xDADADA, 0x505050);
}

void Folder(cairo_t* cr, double x, double y, double w, double h, bool open) {
  Polygon(cr, {{x, y + 2}, {x + 6, y + 2}, {x + 8, y}, {x + w - 1, y}, {x + w - 1, y + h}, {x, y + h}});
  FillStroke(cr, 0xD9A132, 0x7A5410);
  // The front is painted over the back with its tab. When open, it leans: the top edge runs 3
  // units past the back's right side and the bottom starts 1 unit left of it. Either branch leaves
  // its path for the FillStroke below.
  if (open) Polygon(cr, {{x + 3, y + 5}, {x + w + 2, y + 5}, {x + w - 2, y + h}, {x - 1, y + h}});
  else
    Polygon(cr, {{x, y + 4}, {x + w - 1, y + 4}, {x + w - 1, y + h}, {x, y + h}});
  FillStroke(cr, 0xF2C75C, 0x7A5410);
}

// Draws a square disk of side s. The label keeps fixed margins, being s - 7 wide, so s must be
// above 7; the shutter scales with s. For s = 18 the label is 11 wide and the shutter ends at y +
// 17.5, just inside the bottom edge.
void Floppy(cairo_t* cr, double x, double y, double s) {
  Polygon(cr, {{x, y}, {x + s - 3, y}, {x + s, y + 3}, {x + s, y + s}, {x, y + s}});
  FillStroke(cr, 0x33559A, 0x1B2F5A);
  cairo_rectangle(cr, x + 3, y + 1, s - 7, s * 0.38);
  FillStroke(cr, 0xFFFFFF, 0x1B2F5A, 0.8);
  cairo_rectangle(cr, x + s * 0.3, y + s * 0.64, s * 0.42, s * 0.36 - 0.5);
  FillStroke(cr, 0xB8BEC8, 0x1B2F5A, 0.8);
}

void Gear(cairo_t* cr, double cx, double cy, double r) {
  const int teeth = 8;
  // Sixteen steps of 22.5 degrees alternate between the full radius (tooth) and 0.72 of it (gap).
  // Each step starts at the angle where the last one ended but at the other radius, and that jump
  // draws the tooth's flank.
  for (int i = 0; i < teeth * 2; ++i) {
    const double a0 = i * kPi / teeth, a1 = (i + 1) * kPi / teeth;
    const double radius = i % 2 ? r * 0.72 : r;
    if (i == 0) cairo_move_to(cr, cx + radius * std::cos(a0), cy + radius * std::sin(a0));
    cairo_line_to(cr, cx + radius * std::cos(a0), cy + radius * std::sin(a0));
    cairo_line_to(cr, cx + radius * std::cos(a1), cy + radius * std::sin(a1));
  }
  cairo_close_path(cr);
  FillStroke(cr, 0x8A8F98, 0x3C4048, 0.8);
  // The hub is painted white rather than cut out, so whatever lies beneath the gear does not show
  // through.
  cairo_arc(cr, cx, cy, r * 0.3, 0, 2 * kPi);
  FillStroke(cr, 0xFFFFFF, 0x3C4048, 0.8);
}

void Arrow(cairo_t* cr, bool left) {
  // m mirrors the outline about x = 15: the tip is at x = 6 for left and at x = 24 for right.
  const double m = left ? 1 : -1, c = 15;
  Polygon(cr, {{c - m * 9, 16},
               {c - m * 1, 8},
               {c - m * 1, 12.5},
               {c + m * 9, 12.5},
               {c + m * 9, 19.5},
               {c - m * 1, 19.5},
               {c - m * 1, 24}});
  FillStroke(cr, 0x3E9A3E, 0x1F5A1F);
}

void Plus(cairo_t* cr, double cx, double cy) {
  Polygon(cr, {{cx - 1.5, cy - 5},
               {cx + 1.5, cy - 5},
               {cx + 1.5, cy - 1.5},
               {cx + 5, cy - 1.5},
               {cx + 5, cy + 1.5},
               {cx + 1.5, cy + 1.5},
               {cx + 1.5, cy + 5},
               {cx - 1.5, cy + 5},
               {cx - 1.5, cy + 1.5},
               {cx - 5, cy + 1.5},
               {cx - 5, cy - 1.5},
               {cx - 1.5, cy - 1.5}});
  FillStroke(cr, 0x3E9A3E, 0x1F5A1F, 0.8);
}

// A plane seen at a slant, with arrows coming down onto it.
void Surface(cairo_t* cr) {
  Polygon(cr, {{4, 26}, {10, 20}, {27, 20}, {21, 26}});
  FillStroke(cr, 0xC9D6E3, 0x44556A);
}

// tip is the y of the point. The head takes the last 4 units, so top must lie above tip - 4: with
// 5 and 19 the shaft runs from 5 to 15 and the head from 15 to 19.
void DownArrow(cairo_t* cr, double x, double top, double tip, unsigned colour) {
  Polygon(cr, {{x - 1.5, top},
               {x + 1.5, top},
               {x + 1.5, tip - 4},
               {x + 4, tip - 4},
               {x, tip},
               {x - 4, tip - 4},
               {x - 1.5, tip - 4}});
  FillStroke(cr, colour, 0x202020, 0.8);
}

void CurvedArrow(cairo_t* cr, bool left) {
  cairo_save(cr);
  // The arrow is described once, for the left. Moving by 30 and then flipping maps x to 30 - x, so
  // the head's corner at 4 lands at 26. The save and restore keep the flip from reaching later
  // drawing.
  if (!left) {
    cairo_translate(cr, 30, 0);
    cairo_scale(cr, -1, 1);
  }
  cairo_new_path(cr);
  // Angles grow clockwise because y points down: the arc runs from 189 degrees, just above the
  // left end, over the top to 45 degrees below the right. It starts near (8.1, 17.9), inside the
  // head triangle, which hides the blunt end.
  cairo_arc(cr, 15, 19, 7, kPi * 1.05, kPi * 2.25);
  cairo_set_line_width(cr, 3.2);
  Rgb(cr, 0x2A5FA8);
  cairo_stroke(cr);
  Polygon(cr, {{4, 14}, {12, 15}, {6, 22}});
  Rgb(cr, 0x2A5FA8);
  cairo_fill(cr);
  cairo_restore(cr);
}

void Check(cairo_t* cr) {
  Polygon(cr, {{5, 15}, {9, 12}, {12, 17}, {21, 6}, {25, 9}, {12, 24}});
  FillStroke(cr, 0x3E9A3E, 0x1F5A1F);
}

void HammerAndWrench(cairo_t* cr) {
  cairo_save(cr);
  cairo_translate(cr, 15, 16);
  // Both tools are drawn upright about the origin and then turned. The hammer's head points to the
  // upper left here; the quarter turn further down brings the total to +45 degrees, so the wrench
  // points to the upper right and crosses over the handle.
  cairo_rotate(cr, -kPi / 4);
  cairo_rectangle(cr, -1.5, -5, 3, 15);  // the hammer's handle
  FillStroke(cr, 0xA66B2C, 0x5A3510, 0.8);
  cairo_rectangle(cr, -6, -10, 12, 5);  // its head
  FillStroke(cr, 0x6E737C, 0x2A2D33, 0.8);
  cairo_rotate(cr, kPi / 2);
  cairo_rectangle(cr, -1.5, -4, 3, 13);  // the wrench's shank
  FillStroke(cr, 0xB8BEC8, 0x3C4048, 0.8);
  cairo_new_path(cr);
  // The arc goes clockwise from -54 to 234 degrees, leaving a 72 degree gap at the top, away from
  // the shank.
  cairo_arc(cr, 0, -7, 3.4, -0.3 * kPi, 1.3 * kPi);  // its open jaw
  cairo_set_line_width(cr, 3.4);
  Rgb(cr, 0x3C4048);
  // The path is kept and stroked again thinner: 1.8 of light over 3.4 of dark leaves an outline
  // 0.8 wide on each side.
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 1.8);
  Rgb(cr, 0xB8BEC8);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void Book(cairo_t* cr) {
  Polygon(cr, {{7, 6}, {23, 6}, {23, 24}, {9, 24}, {7, 26}});
  FillStroke(cr, 0x2A5FA8, 0x163463);
  Polygon(cr, {{9, 24}, {23, 24}, {23, 26}, {7, 26}});
  FillStroke(cr, 0xF4F4F0, 0x163463, 0.8);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 13);
  Rgb(cr, 0xFFFFFF);
  cairo_move_to(cr, 11.5, 20);
  cairo_show_text(cr, "?");
}

void Information(cairo_t* cr) {
  cairo_arc(cr, 15, 16, 9.5, 0, 2 * kPi);
  FillStroke(cr, 0x2A6FC8, 0x163463);
  Rgb(cr, 0xFFFFFF);
  cairo_arc(cr, 15, 11, 1.8, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_rectangle(cr, 13.4, 14, 3.2, 8);
  cairo_fill(cr);
}

// The 18 buttons in toolbar order.
const std::function<void(cairo_t*)> kButtons[] = {
    [](cairo_t* cr) { Arrow(cr, true); },                 // back
    [](cairo_t* cr) { Arrow(cr, false); },                // forward
    [](cairo_t* cr) { Page(cr, 8, 6, 15, 20); },          // new session
    [](cairo_t* cr) { Folder(cr, 5, 8, 19, 16, true); },  // open session
    [](cairo_t* cr) { Floppy(cr, 6, 7, 18); },            // save session
    [](cairo_t* cr) {                                     // new option file
      Page(cr, 6, 5, 14, 19);
      // Later parts cover earlier ones, so the gear goes last. It reaches x = 26 and y = 28, which
      // still fits the cell when a pressed button shifts it by 1.
      Gear(cr, 20, 22, 6);
    },
    [](cairo_t* cr) {  // load option file
      Folder(cr, 4, 7, 18, 15, true);
      Gear(cr, 21, 22, 6);
    },
    [](cairo_t* cr) {  // save option file
      Page(cr, 12, 4, 13, 16);
      Floppy(cr, 4, 12, 13);
      Gear(cr, 22, 23, 5.5);
    },
    [](cairo_t* cr) {  // save option file as
      Floppy(cr, 5, 6, 16);
      Gear(cr, 21, 22, 6);
    },
    [](cairo_t* cr) {  // load CLDATA file
      Folder(cr, 4, 8, 18, 15, false);
      Plus(cr, 21, 21);
    },
    [](cairo_t* cr) {  // process
      Surface(cr);
      DownArrow(cr, 11, 5, 19, 0xE0A020);
      DownArrow(cr, 19, 5, 19, 0xE0A020);
    },
    [](cairo_t* cr) {  // process all
      Surface(cr);
      DownArrow(cr, 9, 7, 19, 0xE0A020);
      DownArrow(cr, 16, 7, 19, 0xE0A020);
      DownArrow(cr, 23, 4, 17, 0xD04040);
    },
    [](cairo_t* cr) { HammerAndWrench(cr); },  // options
    [](cairo_t* cr) {                          // integrity checks
      Gear(cr, 20, 21, 7);
      Check(cr);
    },
    [](cairo_t* cr) { CurvedArrow(cr, true); },   // undo
    [](cairo_t* cr) { CurvedArrow(cr, false); },  // redo
    [](cairo_t* cr) { Book(cr); },                // help
    [](cairo_t* cr) { Information(cr); },         // about
};

void Background(cairo_t* cr, double x, double y, double w) {
  // The gradient is in the picture's coordinates, so it must start at the row's own y for each row
  // to get the same shading from top to bottom.
  cairo_pattern_t* shade = cairo_pattern_create_linear(0, y, 0, y + kRow);
  cairo_pattern_add_color_stop_rgb(shade, 0, 0.965, 0.965, 0.955);
  cairo_pattern_add_color_stop_rgb(shade, 1, 0.875, 0.875, 0.86);
  cairo_rectangle(cr, x, y, w, kRow);
  cairo_set_source(cr, shade);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
  cairo_rectangle(cr, x, y + kRow - 1, w, 1);  // the line under the toolbar
  Rgb(cr, 0xA8A8A0);
  cairo_fill(cr);
}

// Hot, pressed, pressed and hot: a framed, shaded cell.
void Frame(cairo_t* cr, int row) {
  // The tables are indexed by toolbar row, so row must be 1 to 3; entry 0 is a filler, as the
  // normal row has no frame.
  const unsigned fill[] = {0, 0xDCE8F6, 0xB4CBE6, 0xC4D7EE};
  const unsigned edge[] = {0, 0x6F95C4, 0x3F6A9E, 0x4F79AE};
  // The half-unit offsets put a stroke 1 wide exactly on whole pixels, so the edge stays sharp.
  cairo_rectangle(cr, 1.5, 2.5, kCell - 3, kRow - 5);
  FillStroke(cr, fill[row], edge[row]);
  if (row >= 2) {  // the sunken edge of a pressed button
    cairo_move_to(cr, 2.5, kRow - 3.5);
    cairo_line_to(cr, 2.5, 3.5);
    cairo_line_to(cr, kCell - 2.5, 3.5);
    Rgb(cr, 0x7C9CC4);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
}

// The glyph greyed: its light, desaturated copy.
void Greyed(cairo_t* cr, const std::function<void(cairo_t*)>& glyph) {
  // The glyph is drawn alone on a transparent layer, so that greying leaves the toolbar's
  // background untouched.
  cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCell, kRow);
  cairo_t* lc = cairo_create(layer);
  glyph(lc);
  cairo_destroy(lc);
  // Cairo must finish its pending drawing before the pixels are touched directly, and must be told
  // of the change by the mark_dirty call below.
  cairo_surface_flush(layer);
  unsigned char* data = cairo_image_surface_get_data(layer);
  const int stride = cairo_image_surface_get_stride(layer);
  for (int y = 0; y < kRow; ++y) {
    // The stride is in bytes, so the row is found before the cast. Pixels are native 32-bit words
    // with alpha on top, hence shifts instead of byte access.
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < kCell; ++x) {
      const std::uint32_t p = row[x];
      const unsigned a = p >> 24;
      if (!a) continue;
      // Premultiplied: lighten towards a mid grey in proportion to coverage.
      const unsigned lum = (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
      // Opaque black becomes 110 and opaque white 95 + 110 = 205, so the glyph keeps a narrow
      // range of greys. A premultiplied channel may not exceed its alpha, which the min upholds.
      const unsigned grey = std::min(a, (lum * 3 / 8) + a * 110 / 255);
      row[x] = (a << 24) | (grey << 16) | (grey << 8) | grey;
    }
  }
  cairo_surface_mark_dirty(layer);
  cairo_set_source_surface(cr, layer, 0, 0);
  cairo_paint_with_alpha(cr, 0.8);
  cairo_surface_destroy(layer);
}

// Reports a failure and leaves the surface to the caller. A surface that could not be created also
// ends up here, since cairo hands its error on to the write.
bool Write(cairo_surface_t* surface, const std::string& file) {
  if (cairo_surface_write_to_png(surface, file.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "cntDrawPictures: cannot write %s\n", file.c_str());
    return false;
  }
  return true;
}

bool DrawToolbar(const std::string& file) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kCell * kColumns, kRow * kRows);
  cairo_t* cr = cairo_create(surface);
  for (int row = 0; row < kRows; ++row) Background(cr, 0, row * kRow, kCell * kColumns);
  // The separator: an etched vertical line in the left 10 pixels.
  cairo_rectangle(cr, 4, 4 * kRow + 4, 1, kRow - 8);
  Rgb(cr, 0x9A9A92);
  cairo_fill(cr);
  // The separator is in the fifth row alone, from y = 136 to 161; column 0 is plain background in
  // the other rows. The light line right of the dark one gives the etched look.
  cairo_rectangle(cr, 5, 4 * kRow + 4, 1, kRow - 8);
  Rgb(cr, 0xFFFFFF);
  cairo_fill(cr);
  for (int column = 1; column < kColumns; ++column) {
    // Column 0 has no glyph, hence the - 1. kButtons must hold kColumns - 1 entries, or this reads
    // past its end.
    const auto& glyph = kButtons[column - 1];
    for (int row = 0; row < kRows; ++row) {
      cairo_save(cr);
      cairo_translate(cr, column * kCell, row * kRow);
      cairo_rectangle(cr, 0, 0, kCell, kRow);
      // Besides confining the glyph to its cell, the clip empties the path. That drops the current
      // point Book's text leaves behind, from which the arc in Information would otherwise draw a
      // line.
      cairo_clip(cr);
      if (row == 4) {
        Greyed(cr, glyph);
      } else {
        // The frame is drawn before the shift, so it stays in place while the pressed glyph moves.
        if (row > 0) Frame(cr, row);
        if (row >= 2) cairo_translate(cr, 1, 1);  // pressed: the picture moves in
        glyph(cr);
      }
      cairo_restore(cr);
    }
  }
  cairo_destroy(cr);
  const bool ok = Write(surface, file);
  cairo_surface_destroy(surface);
  return ok;
}

void Logo(cairo_t* cr, double x, double y, double s) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // The logo is laid out on a 64 unit grid and line widths scale with it: at s = 84 the factor is
  // 1.3125.
  cairo_scale(cr, s / 64, s / 64);
  cairo_new_sub_path(cr);
  // Four quarter circles make the rounded square from 2 to 62; cairo joins each arc to the last
  // with a straight edge.
  cairo_arc(cr, 12, 12, 10, kPi, 1.5 * kPi);
  cairo_arc(cr, 52, 12, 10, 1.5 * kPi, 2 * kPi);
  cairo_arc(cr, 52, 52, 10, 0, 0.5 * kPi);
  cairo_arc(cr, 12, 52, 10, 0.5 * kPi, kPi);
  cairo_close_path(cr);
  Rgb(cr, 0x1F4E79);
  cairo_fill(cr);
  cairo_arc(cr, 30, 30, 16, 0, 2 * kPi);
  cairo_set_line_width(cr, 7);
  Rgb(cr, 0xFFFFFF);
  cairo_stroke(cr);
  cairo_move_to(cr, 38, 38);
  cairo_line_to(cr, 52, 52);
  cairo_set_line_width(cr, 8);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  Rgb(cr, 0xF2A900);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Picture 210: the splash and the About dialog. The lower band is light,
// for the splash's version lines written on it.
bool DrawSplash(const std::string& file) {
  const int w = 426, h = 322, band = 240;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, band);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.16, 0.38, 0.60);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.06, 0.18, 0.31);
  cairo_rectangle(cr, 0, 0, w, band);
  cairo_set_source(cr, sky);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);
  // A toolpath across the picture, as a machine would cut it.
  Rgb(cr, 0xF2A900, 0.55);
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, 20, 210);
  // Each of the eight steps spans 50 pixels, from x = 20 to 420. The upper level cycles through
  // 185, 177 and 169.
  for (int i = 0; i < 8; ++i) {
    const double x = 20 + i * 50;
    cairo_line_to(cr, x + 25, 210);
    cairo_line_to(cr, x + 25, 185 - (i % 3) * 8);
    cairo_line_to(cr, x + 50, 185 - (i % 3) * 8);
    cairo_line_to(cr, x + 50, 210);
  }
  cairo_stroke(cr);
  cairo_rectangle(cr, 26, 32, 88, 88);  // a lighter mount, so the logo stands out
  Rgb(cr, 0x3F6E9E);
  cairo_fill(cr);
  Logo(cr, 28, 34, 84);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 46);
  Rgb(cr, 0xFFFFFF);
  // This is the left end of the baseline, not a top corner. The text is not measured, so a longer
  // name or a wider font could run off the right edge.
  cairo_move_to(cr, 132, 92);
  cairo_show_text(cr, "Quorvel");
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 15);
  Rgb(cr, 0xCFE0F0);
  cairo_move_to(cr, 134, 120);
  cairo_show_text(cr, "Post-processor for NC machine tools");
  cairo_rectangle(cr, 0, band, w, h - band);
  Rgb(cr, 0xF4F4F0);
  cairo_fill(cr);
  // Has to follow the light band, which would otherwise paint over this line.
  cairo_rectangle(cr, 0, band, w, 3);
  Rgb(cr, 0xF2A900);
  cairo_fill(cr);
  cairo_destroy(cr);
  const bool ok = Write(surface, file);
  cairo_surface_destroy(surface);
  return ok;
}

bool DrawIcon(const std::string& file) {
  // Unlike the other two pictures this one has alpha, so the area outside the logo's rounded
  // corners stays transparent.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
  cairo_t* cr = cairo_create(surface);
  Logo(cr, 0, 0, 64);
  cairo_destroy(cr);
  const bool ok = Write(surface, file);
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cntDrawPictures <output folder>\n");
    return 2;
  }
  // The folder must already exist, as writing a PNG does not create it.
  const std::string folder = argv[1];
  // A failure skips the remaining pictures, but files already written stay in the folder.
  const bool ok =
      DrawToolbar(folder + "/toolbar.png") && DrawSplash(folder + "/splash.png") && DrawIcon(folder + "/icon.png");
  // Frees cairo's global caches. This is valid only once no cairo object is in use, which holds
  // here because each picture function destroys its own.
  cairo_debug_reset_static_data();
  return ok ? 0 : 1;
}
