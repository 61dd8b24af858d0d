/*
 * Composes a colour picture of a frame with its selected pixels marked, and puts axes, a compass
 * and a legend around it. PlacementOf and MarginsOf fix the layout first, and the drawing steps
 * take their coordinates from it. DrawSelectionOverlay then sizes the canvas and paints from back
 * to front: the frame in bands on several threads, the outlines over it, and last the
 * surroundings. The threads share the canvas and are joined before the outlines are drawn. A half
 * turn changes only where a pixel is written, while reading and averaging stay in the frame's own
 * order.
 */
#include "analysis/selection_overlay.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <system_error>
#include <thread>

#include "analysis/axis_ticks.h"
#include "analysis/selection_palette.h"
#include "measure/bit_rows.h"

namespace {

constexpr int kLargestShownSide = 2048;

// The text's scale: glyphs of 16 pixels on frames shown 1024 pixels or more a side.
int TextScaleOf(const OverlayPlacement& at) { return std::max(at.width, at.height) >= 1024 ? 2 : 1; }

// The room around the frame in picture pixels. It is counted in characters and lines, so it grows
// with the text scale.
struct Margins {
  int left = 0, top = 0, right = 0, bottom = 0;
  int textScale = 1;
  int LineHeight() const { return 11 * textScale; }
  int CharWidth() const { return 8 * textScale; }
};

// One line for each title, window and note, and one for the key of undefined pixels, region and
// boxes. DrawLegend must advance by the same number of lines, or its text leaves the bottom
// margin.
int LegendLines(const OverlayPicture& p) {
  return static_cast<int>(p.title.size() + p.windows.size() + p.notes.size()) + 1;
}

// The legend starts 3 lines and 2 pixels below the frame, so the 4 lines here leave most of one
// free under it. With two windows, no title, no notes and text scale 1, the bottom margin is 44 +
// 33 = 77 pixels. The right margin is wide only when north is given, to hold the compass.
Margins MarginsOf(const OverlayPicture& p, const OverlayPlacement& shown) {
  Margins m;
  m.textScale = TextScaleOf(shown);
  m.left = 10 * m.CharWidth();
  m.top = 2 * m.LineHeight();
  m.right = p.north ? 14 * m.CharWidth() : 2 * m.CharWidth();
  m.bottom = 4 * m.LineHeight() + LegendLines(p) * m.LineHeight();
  return m;
}

std::size_t LongestLegendLine(const OverlayPicture& p) {
  // With boxes shown the key line ends at character 31, so 40 covers it.
  std::size_t longest = 40;  // the key line of undefined pixels and the region
  for (const auto* lines : {&p.title, &p.notes})
    for (const std::string& line : *lines) longest = std::max(longest, line.size());
  // The text stands 2 characters in, after its colour square; the third is spare.
  for (const OverlayWindow& window : p.windows) longest = std::max(longest, window.legend.size() + 3);
  return longest;
}

// The shown position of frame pixel column (or row) `at` of a frame `size` pixels long.
int Shown(int at, int size, bool turned) { return turned ? size - 1 - at : at; }

// Adds the defined levels of a row to the sums and counts of their picture columns, `f` levels a
// column; a word of 64 pixels all defined (or none) is taken whole.
void AddRow(const std::uint8_t* levels, const std::uint64_t* defined, int width, int f, std::uint32_t* sums,
            std::uint32_t* counts) {
  // Keeps the first pixel of the next column in `next`, which saves a division for each pixel.
  // With f = 3 and from = 64 it starts in column 21 with next = 66; at x = 66 it moves on to
  // column 22 and next becomes 69.
  const auto addSpan = [&](int from, int end) {
    int column = from / f, next = (column + 1) * f;
    for (int x = from; x < end; ++x) {
      if (x == next) {
        ++column;
        next += f;
      }
      sums[column] += levels[x];
      ++counts[column];
    }
  };
  if (defined == nullptr) return addSpan(0, width);
  for (int from = 0; from < width; from += 64) {
    const int end = std::min(width, from + 64);
    const std::uint64_t word = defined[from / 64];
    if (word == 0) continue;
    // The last word of a row may cover fewer than 64 pixels and then takes the loop below,
    // whatever its bits are. Bit 0 of a word is its leftmost pixel.
    if (end - from == 64 && word == ~std::uint64_t{0}) {
      addSpan(from, end);
      continue;
    }
    for (int x = from; x < end; ++x)
      if ((word >> (x - from)) & 1) {
        sums[x / f] += levels[x];
        ++counts[x / f];
      }
  }
}

// The frame's pixels of bands firstBand..endBand - 1, each band `scale` rows of the frame.
void DrawBands(const OverlayPicture& p, const OverlayPlacement& at, int firstBand, int endBand, ColourCanvas& canvas) {
  const int f = p.scale, width = p.width, height = p.height;
  const int words = measure::WindowMask::WordsPerRowFor(width);
  const std::size_t windows = p.windows.size();
  std::vector<std::uint8_t> levels(static_cast<std::size_t>(width));
  // One sum and one count for each picture column, gathered over the rows of a band. At 255 a
  // pixel, 32 bits hold squares of up to about 4100 frame pixels a side.
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(at.width)), counts(sums.size());
  // Each window's selected pixels of the band's region rows, all rows ORed into one.
  std::vector<std::uint64_t> selected(static_cast<std::size_t>(words) * windows);
  const measure::Region& r = p.region;
  for (int band = firstBand; band < endBand; ++band) {
    std::fill(sums.begin(), sums.end(), 0);
    std::fill(counts.begin(), counts.end(), 0);
    std::fill(selected.begin(), selected.end(), 0);
    const int firstRow = band * f, endRow = std::min(height, firstRow + f);
    for (int y = firstRow; y < endRow; ++y) {
      p.greyRow(y, levels.data());
      AddRow(levels.data(), p.defined != nullptr ? p.defined->Row(y) : nullptr, width, f, sums.data(), counts.data());
      // Region rows are 1-based and y is 0-based. Rows outside the region have already added their
      // grey levels and only skip the selection.
      if (y + 1 < r.y1 || y + 1 > r.y2) continue;
      for (std::size_t k = 0; k < windows; ++k) {
        const std::uint64_t* row = p.windows[k].selection->Row(y);
        // A band becomes a single picture row, so it does not matter which of its rows held the
        // selected pixel.
        for (int w = 0; w < words; ++w) selected[k * words + w] |= row[w];
      }
    }
    // The rows were limited to the region above, and here the columns are. Doing it after the
    // ORing takes one pass for each window and band instead of one for each row.
    for (std::size_t k = 0; k < windows; ++k)
      measure::bits::KeepSpan(std::span(selected).subspan(k * words, words), r.x1 - 1, r.x2);
    const int shownRow = at.top + Shown(band, at.height, p.turnedHalf);
    for (int column = 0; column < at.width; ++column) {
      const int shownColumn = Shown(column, at.width, p.turnedHalf);
      // The last column may stand for fewer pixels: a frame 10 wide at scale 4 has the columns
      // 0..3, 4..7 and 8..9.
      const int first = column * f, last = std::min(width, first + f) - 1;
      Rgb colour;
      std::size_t k = 0;
      while (k < windows && !measure::bits::AnyInSpan(std::span(selected).subspan(k * words, words), first, last)) ++k;
      // A selected pixel decides the colour before the defined pixels are looked at. The test for
      // a count of 0 has to come before the mean, which divides by it.
      if (k < windows) {
        colour = kWindowColours[k];
      } else if (counts[column] == 0) {
        colour = UndefinedColourAt(shownColumn, Shown(band, at.height, p.turnedHalf));
      } else {
        // Half the count is added to round to the nearest level: a sum of 10 over 4 pixels is 2.5
        // and gives (10 + 2) / 4 = 3.
        const auto grey = static_cast<std::uint8_t>((sums[column] + counts[column] / 2) / counts[column]);
        colour = {grey, grey, grey};
      }
      canvas.SetInside(at.left + shownColumn, shownRow, colour);
    }
  }
}

// The frame's bands on several threads at once, each writing rows of its own: a large frame is
// drawn in about the time its samples take to read.
void DrawFrame(const OverlayPicture& p, const OverlayPlacement& at, ColourCanvas& canvas) {
  constexpr int kBandsAThread = 128, kMostThreads = 8;
  // A thread is added only for each full 128 bands, so a frame shown 300 rows high gets at most 2.
  // hardware_concurrency may return 0 when the number is not known, and the clamp turns that into
  // 1.
  const int threads = std::clamp(std::min(static_cast<int>(std::thread::hardware_concurrency()), at.height / kBandsAThread),
                                 1, kMostThreads);
  std::vector<std::thread> running;
  for (int t = 1; t < threads; ++t) {
    // Each share ends where the next begins, with no gap or overlap. 1000 rows on 7 threads split
    // at 142, 285 and so on up to 1000; this thread takes rows 0 to 141 itself.
    const int first = at.height * t / threads, end = at.height * (t + 1) / threads;
    try {
      // The threads hold references to the picture, the placement and the canvas, so these must
      // outlive them. They also call greyRow at the same time, so that function has to allow
      // concurrent calls for different rows.
      running.emplace_back(DrawBands, std::cref(p), std::cref(at), first, end, std::ref(canvas));
    } catch (const std::system_error&) {
      DrawBands(p, at, first, end, canvas);  // no thread to be had: this one draws them
    }
  }
  DrawBands(p, at, 0, at.height / threads, canvas);
  // Needed before `running` goes out of scope, since destroying a thread that is still joinable
  // ends the program.
  for (std::thread& thread : running) thread.join();
}

// The shown rectangle of a rectangle of frame pixels (1-based, inclusive), in picture pixels.
struct ShownBox {
  int x1, y1, x2, y2;
};

// Cuts the box to the frame, makes it 0-based and divides by the scale. Turning swaps the two
// ends, so the minimum and maximum put them back in order: in a frame 100 wide at scale 1, columns
// 11..20 become 89 and 80, and the result is 80..89.
ShownBox ShownBoxOf(const measure::Region& box, const OverlayPicture& p, const OverlayPlacement& at) {
  int c1 = (std::max(box.x1, 1) - 1) / p.scale, c2 = (std::min(box.x2, p.width) - 1) / p.scale;
  int r1 = (std::max(box.y1, 1) - 1) / p.scale, r2 = (std::min(box.y2, p.height) - 1) / p.scale;
  if (p.turnedHalf) {
    c1 = Shown(c1, at.width, true);
    c2 = Shown(c2, at.width, true);
    r1 = Shown(r1, at.height, true);
    r2 = Shown(r2, at.height, true);
  }
  return {at.left + std::min(c1, c2), at.top + std::min(r1, r2), at.left + std::max(c1, c2), at.top + std::max(r1, r2)};
}

// A line of dashes 4 pixels long, black and white in turn.
Rgb DashColour(int step) { return (step / 4) % 2 == 0 ? kPictureText : kBlack; }

// Drawn one pixel outside the box so that the region's own edge pixels stay visible. Runs of black
// and white stand out on dark and on light levels alike.
void DrawRegionOutline(const ShownBox& b, ColourCanvas& canvas) {
  const int x1 = b.x1 - 1, y1 = b.y1 - 1, x2 = b.x2 + 1, y2 = b.y2 + 1;
  for (int x = x1; x <= x2; ++x) {
    canvas.Set(x, y1, DashColour(x - x1));
    canvas.Set(x, y2, DashColour(x - x1));
  }
  for (int y = y1; y <= y2; ++y) {
    canvas.Set(x1, y, DashColour(y - y1));
    canvas.Set(x2, y, DashColour(y - y1));
  }
}

// The ticks of an axis: (picture offset along the shown frame, label).
std::vector<std::pair<int, std::string>> TicksOf(const OverlayAxis& axis, int framePixels, int scale, int most) {
  std::vector<std::pair<int, std::string>> ticks;
  // A step of 0 would divide by zero below, and a single pixel spans no range of values.
  if (axis.step == 0 || framePixels < 2) return ticks;
  // The values at the centres of the first and the last pixel. The step may be negative, so either
  // can be the larger one.
  const double a = axis.first, b = axis.first + axis.step * (framePixels - 1);
  const double step = TickStep(std::abs(b - a), most);
  for (const double v : TickValues(std::min(a, b), std::max(a, b), step)) {
    // Solves value = first + step * pixel for the pixel, which holds for negative steps too. With
    // first 10 and step -2 the value 4 lies at pixel 3, and at scale 2 that is picture offset 1.
    const double pixel = (v - axis.first) / axis.step;
    ticks.emplace_back(static_cast<int>(std::lround(pixel)) / scale, TickText(v, step));
  }
  return ticks;
}

void DrawAxes(const OverlayPicture& p, const OverlayPlacement& at, const Margins& m, ColourCanvas& canvas) {
  const int ts = m.textScale, tick = 4 * ts;
  const int bottom = at.top + at.height, right = at.left + at.width - 1;
  // Leaves one pixel free between frame and axis line, where the outline of a region that reaches
  // the frame's edge runs.
  canvas.Frame(at.left - 2, at.top - 2, right + 2, bottom + 1, kPictureText);
  // Allows 9 characters for each label: 1024 pixels at text scale 2 hold 1024 / 144 = 7. At least
  // 2 are asked for on a small frame.
  const int mostAcross = std::max(2, at.width / (9 * m.CharWidth()));
  for (const auto& [offset, label] : TicksOf(p.across, p.width, p.scale, mostAcross)) {
    const int x = at.left + offset;
    canvas.Line(x, bottom + 2, x, bottom + 1 + tick, kPictureText);
    canvas.Text(x - ColourCanvas::TextWidth(label, ts) / 2, bottom + 3 + tick, label, kPictureText, ts);
  }
  const std::string acrossUnit = p.across.unit;
  canvas.Text(right - ColourCanvas::TextWidth(acrossUnit, ts), bottom + 3 + tick + m.LineHeight(), acrossUnit,
              kPictureText, ts);
  const int mostDown = std::max(2, at.height / (4 * m.LineHeight()));
  for (const auto& [offset, label] : TicksOf(p.down, p.height, p.scale, mostDown)) {
    const int y = at.top + offset;
    canvas.Line(at.left - 2 - tick, y, at.left - 3, y, kPictureText);
    canvas.Text(at.left - 4 - tick - ColourCanvas::TextWidth(label, ts), y - 4 * ts, label, kPictureText, ts);
  }
  canvas.Text(at.left - 4 - tick - ColourCanvas::TextWidth(p.down.unit, ts), at.top - m.LineHeight() - 2, p.down.unit,
              kPictureText, ts);
}

void DrawArrow(int x, int y, const PictureDirection& d, int length, const char* label, int ts, ColourCanvas& canvas) {
  const double norm = std::hypot(d.x, d.y);
  // A zero vector has no direction, and dividing by its length would give NaN.
  if (norm == 0) return;
  const double ux = d.x / norm, uy = d.y / norm;
  const int tipX = x + static_cast<int>(std::lround(ux * length)), tipY = y + static_cast<int>(std::lround(uy * length));
  // Thickens the shaft with the text: one line at scale 1, three side by side at scale 2.
  for (int w = -ts / 2; w <= ts / 2; ++w) canvas.Line(x + w, y, tipX + w, tipY, kPictureText);
  // The head: two strokes back from the tip, 30 degrees off the shaft.
  for (const double turn : {2.618, -2.618}) {
    const double hx = ux * std::cos(turn) - uy * std::sin(turn), hy = ux * std::sin(turn) + uy * std::cos(turn);
    canvas.Line(tipX, tipY, tipX + static_cast<int>(std::lround(hx * length / 3)),
                tipY + static_cast<int>(std::lround(hy * length / 3)), kPictureText);
  }
  // Centres the letter 8 * ts pixels beyond the tip. A glyph is 8 * ts pixels square, so half of
  // it is taken off.
  const int lx = x + static_cast<int>(std::lround(ux * (length + 8 * ts))) - 4 * ts;
  const int ly = y + static_cast<int>(std::lround(uy * (length + 8 * ts))) - 4 * ts;
  canvas.Text(lx, ly, label, kPictureText, ts);
}

void DrawCompass(const OverlayPicture& p, const OverlayPlacement& at, const Margins& m, ColourCanvas& canvas) {
  if (!p.north || !p.east) return;
  const int ts = m.textScale, length = 3 * m.CharWidth();
  // The label of an arrow pointing straight up reaches one and a half characters beyond its
  // length, and the 2 characters added here keep it below the frame's top.
  const int x = at.left + at.width + m.right / 2, y = at.top + length + 2 * m.CharWidth();
  DrawArrow(x, y, *p.north, length, "N", ts, canvas);
  DrawArrow(x, y, *p.east, length, "E", ts, canvas);
}

void DrawLegend(const OverlayPicture& p, const OverlayPlacement& at, const Margins& m, ColourCanvas& canvas) {
  const int ts = m.textScale, lineHeight = m.LineHeight(), charWidth = m.CharWidth();
  const int x = at.left;
  // Starts below the tick labels and the axis unit, which take up the first lines under the frame.
  int y = at.top + at.height + 3 * lineHeight + 2;
  for (const std::string& line : p.title) {
    canvas.Text(x, y, line, kPictureText, ts);
    y += lineHeight;
  }
  for (std::size_t k = 0; k < p.windows.size(); ++k) {
    // The index needs at most kMostColouredWindows windows.
    canvas.Fill(x, y, x + charWidth - 1, y + charWidth - 1, kWindowColours[k]);
    canvas.Text(x + 2 * charWidth, y, p.windows[k].legend, kPictureText, ts);
    y += lineHeight;
  }
  for (int dy = 0; dy < charWidth; ++dy)
    for (int dx = 0; dx < charWidth; ++dx) canvas.Set(x + dx, y + dy, UndefinedColourAt(x + dx, y + dy));
  canvas.Text(x + 2 * charWidth, y, "undefined", kPictureText, ts);
  const int regionX = x + 14 * charWidth;
  // The box is given one pixel smaller on each side because the outline is drawn outside it; the
  // sample then fills exactly one character square.
  DrawRegionOutline({regionX + 1, y + 1, regionX + charWidth - 2, y + charWidth - 2}, canvas);
  canvas.Text(regionX + 2 * charWidth, y, "region", kPictureText, ts);
  if (!p.boxes.empty()) {
    const int boxX = x + 24 * charWidth;
    canvas.Frame(boxX, y, boxX + charWidth - 1, y + charWidth - 1, kPictureText);
    canvas.Text(boxX + 2 * charWidth, y, "boxes", kPictureText, ts);
  }
  y += lineHeight;
  for (const std::string& line : p.notes) {
    canvas.Text(x, y, line, kPictureText, ts);
    y += lineHeight;
  }
}

}  // namespace

int DefaultOverlayScale(int width, int height) {
  const int longer = std::max(width, height);
  // Rounds the division up: 5000 gives 7047 / 2048 = 3, and 2049 gives 2. The first branch also
  // keeps an empty frame at scale 1, where the formula would give 0.
  return longer <= kLargestShownSide ? 1 : (longer + kLargestShownSide - 1) / kLargestShownSide;
}

// Sizes are rounded up so that a partial last square gets its own pixel: 10 pixels at scale 4 show
// as 3. The shown size comes first because the margins depend on the text scale, which depends on
// it.
OverlayPlacement PlacementOf(const OverlayPicture& p) {
  OverlayPlacement at;
  at.width = (p.width + p.scale - 1) / p.scale;
  at.height = (p.height + p.scale - 1) / p.scale;
  const Margins m = MarginsOf(p, at);
  at.left = m.left;
  at.top = m.top;
  return at;
}

ColourCanvas DrawSelectionOverlay(const OverlayPicture& p) {
  const OverlayPlacement at = PlacementOf(p);
  const Margins m = MarginsOf(p, at);
  const int legendWidth = static_cast<int>(LongestLegendLine(p)) * m.CharWidth();
  // A small frame with a long legend widens the picture to the legend's length plus one character.
  const int width = std::max(at.left + at.width + m.right, at.left + legendWidth + m.CharWidth());
  ColourCanvas canvas(width, at.top + at.height + m.bottom, kPictureBackground);
  // Fills all the pixels of the shown frame, so the outlines have to come after it. The region
  // follows the boxes and stays whole where they touch its line.
  DrawFrame(p, at, canvas);
  for (const measure::Region& box : p.boxes) {
    const ShownBox b = ShownBoxOf(box, p, at);
    canvas.Frame(b.x1, b.y1, b.x2, b.y2, kPictureText);
  }
  DrawRegionOutline(ShownBoxOf(p.region, p, at), canvas);
  DrawAxes(p, at, m, canvas);
  DrawCompass(p, at, m, canvas);
  DrawLegend(p, at, m, canvas);
  return canvas;
}
