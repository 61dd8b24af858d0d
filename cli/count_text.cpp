/*
 * Turns one measured image into the aligned plain text of the count command. The three table
 * functions open alike, with HeadLine and then ObservationLine, and append their rows and closing
 * lines to one string that they return. Figures pass through small formatters: a missing value
 * travels as an empty optional and ends as a dash, so the columns after it keep their place. Apart
 * from logarithms taken for display nothing is computed here, and no state but a constant table of
 * words outlives a call. The layout has to match the image, since some columns are read on its
 * word alone.
 */
#include "cli/count_text.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "cli/output_text.h"

namespace {

// The natural logarithm for the ln columns. A count of 0 or less gives an empty result, which
// Fixed shows as a dash where std::log would give -inf or nan; a count of 1 gives 0.
std::optional<double> LogOf(std::int64_t value) {
  if (value <= 0) return std::nullopt;
  return std::log(static_cast<double>(value));
}

// Right-aligned in `width` characters; width 0 adds no padding and serves the figures inside
// sentences. An empty, infinite or NaN value becomes a dash padded to the same width. Fixed(1.5,
// 5, 10) gives three spaces and 1.50000.
std::string Fixed(const std::optional<double>& value, int decimals, int width) {
  char buffer[64];
  if (!value || !std::isfinite(*value)) std::snprintf(buffer, sizeof buffer, "%*s", width, "-");
  else std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, *value);
  return buffer;
}

// The width is a minimum: a longer number is written whole and shifts the rest of its row. The
// cast matches %lld on platforms where std::int64_t is a plain long.
std::string Whole(std::int64_t value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%*lld", width, static_cast<long long>(value));
  return buffer;
}

// Both nouns bring their own leading space. Only exactly 1 takes the singular, so 0 reads "0
// origins".
std::string Counted(std::int64_t count, const char* one, const char* many) {
  std::string text = std::to_string(count);
  text += count == 1 ? one : many;
  return text;
}

// A bound as the user wrote it: the shortest text that reads back as the number.
std::string BoundText(const std::optional<double>& bound) { return bound ? RoundTripText(*bound) : std::string(); }

// "window 0..60", "values 50..", "|values| 50..", "relative 0..0.65".
std::string WindowText(const CountWindow& window) {
  // The keys must cover the names WindowKindName returns: at() throws std::out_of_range for a name
  // that has no entry here.
  static const std::map<std::string, std::string> kWords = {
      {"grey", "window "}, {"values", "values "}, {"abs", "|values| "}, {"relative", "relative "}};
  return kWords.at(WindowKindName(window)) + BoundText(WindowLow(window)) + ".." + BoundText(WindowHigh(window));
}

// Where and when, as far as the header says: "  2014-01-01T00:00:45, centre -120.41,205.90 arcsec,
// Stonyhurst 8.12,12.50 degrees, mu 0.9512"; empty when it says nothing of it.
std::string ObservationLine(const ObservationData& o) {
  std::string line;
  // The first part to arrive gets the indent and the later ones a comma, so the line begins
  // correctly whichever of the facts are missing.
  const auto add = [&line](const std::string& part) { AppendTo(line, line.empty() ? "  " : ", ", part); };
  if (o.dateObs) add(*o.dateObs);
  // Coordinates are shown as pairs: with one half missing the whole pair is left out.
  if (o.hpcX && o.hpcY) add("centre " + Fixed(o.hpcX, 2, 0) + "," + Fixed(o.hpcY, 2, 0) + " arcsec");
  if (o.hgsLon && o.hgsLat) add("Stonyhurst " + Fixed(o.hgsLon, 2, 0) + "," + Fixed(o.hgsLat, 2, 0) + " degrees");
  if (o.mu) add("mu " + Fixed(o.mu, 4, 0));
  // An empty line gets no line break, so an image without these facts leaves no blank line above
  // its table.
  if (!line.empty()) line += '\n';
  return line;
}

// Names what was counted. Scale, undefined pixels and the like are added only where they differ
// from the ordinary case, for example "SUN: window 0..60, region 1,1-512,510, covering grid, scale
// 2".
std::string HeadLine(const CountedImage& image, const CountLayout& layout) {
  const measure::Region& r = image.region;
  std::string line;
  AppendTo(line, image.name, ": ", WindowText(image.window),
           image.counted == CountedPixels::Boundary && image.measureKind == MeasureKind::Occupancy ? " boundary" : "",
           ", region ", std::to_string(r.x1), ",", std::to_string(r.y1), "-", std::to_string(r.x2), ",",
           std::to_string(r.y2), image.grid == measure::Grid::Seed ? ", seed grid" : ", covering grid");
  if (image.gridCorner == GridCorner::BottomLeft) line += " from the bottom-left";
  if (layout.origins) AppendTo(line, ", ", Counted(OriginsOf(image), " origin", " origins"));
  if (image.scale != 1) AppendTo(line, ", scale ", std::to_string(image.scale));
  if (image.undefined > 0) AppendTo(line, ", ", Counted(image.undefined, " undefined pixel", " undefined pixels"));
  line += '\n';
  return line;
}

// With origins the line says that the fitted numbers are the minimum counts, the same ones the
// table shows as n min. A figure that could not be found reads as a dash, as in "D = -".
std::string FitLine(const measure::LogLogFit& fit, bool origins) {
  std::string line = "  fit of ";
  if (origins) line += "the minimum counts, ";
  AppendTo(line, Counted(fit.points, " raster: ", " rasters: "), "D = ", Fixed(fit.dimension, 5, 0), ", SE ",
           Fixed(fit.dimensionError, 5, 0), ", R^2 ", Fixed(fit.rSquared, 5, 0), ", s ",
           Fixed(fit.residualDeviation, 5, 0), "\n");
  return line;
}

std::string OverOriginsLine(const measure::SampleSummary& d) {
  std::string line = "  D over ";
  AppendTo(line, Counted(d.count, " origin", " origins"), ": mean ", Fixed(d.mean, 5, 0), ", sd ",
           Fixed(d.standardDeviation, 5, 0), ", min ", Fixed(d.minimum, 5, 0), ", max ", Fixed(d.maximum, 5, 0), "\n");
  return line;
}

// The population of the features; their records are in the CSV and JSON outputs.
std::string PopulationLine(const FeaturePopulation& p) {
  // Features left out as too small are counted in the brackets, apart from the first number. The
  // area in MSH appears only where it is known.
  std::string line = "  ";
  AppendTo(line, Counted(p.features, " feature", " features"), " (", std::to_string(p.small), " smaller left out), ",
           std::to_string(p.areaTotalPx), " px");
  if (p.areaTotalMsh) AppendTo(line, ", ", Fixed(p.areaTotalMsh, 1, 0), " MSH");
  AppendTo(line, "; perimeter-area D = ", Fixed(p.dPa, 5, 0), ", SE ", Fixed(p.dPaSe, 5, 0), ", R^2 ",
           Fixed(p.dPaR2, 5, 0), " over ", Counted(p.dPaPoints, " feature", " features"), "\n");
  return line;
}

}  // namespace

std::string TextTable(const CountedImage& image, const CountLayout& layout) {
  const measure::SeriesMeasurement& m = image.measurement;
  const bool origins = layout.origins;
  std::string text = HeadLine(image, layout) + ObservationLine(image.observation);
  // The headings are spaced by hand to the widths used in the rows, so the two change together:
  // without origins 2 + 6 characters for the raster, then four columns of 10.
  text += origins ? "  raster     n min      n mean        n sd     n max      ln R   ln n min    D pair\n"
                  : "  raster         n      ln R      ln N    D pair\n";
  for (std::size_t k = 0; k < m.rasters.size(); ++k) {
    const measure::RasterSeries& r = m.rasters[k];
    AppendTo(text, "  ", Whole(r.raster, 6), Whole(r.boxes, 10));
    if (origins) {
      // Dereferenced without a test: layout.origins may be set only for a measurement whose
      // rasters all carry their figures over origins.
      const measure::SampleSummary& spread = *r.overOrigins;
      AppendTo(text, Fixed(spread.mean, 2, 12), Fixed(spread.standardDeviation, 2, 12), Fixed(spread.maximum, 0, 10),
               Fixed(LogOf(r.raster), 5, 10), Fixed(LogOf(r.boxes), 5, 11));
    } else {
      AppendTo(text, Fixed(LogOf(r.raster), 5, 10), Fixed(LogOf(r.boxes), 5, 10));
    }
    // A pair dimension belongs to two neighbouring rasters and stands in the row of the second.
    // The first row therefore has none, and row 3 shows pairDimensions[2].
    if (k > 0) text += Fixed(m.pairDimensions[k - 1], 5, 10);
    text += '\n';
  }
  text += FitLine(m.fit, origins);
  // fitBegin and fitEnd bound a half-open range. The line appears only when the fit used some but
  // not all rasters; with 10 rasters and the range 2 to 8 it names rasters[2] and rasters[7]. The
  // second test keeps an empty range from indexing fitEnd - 1.
  if (m.fitEnd - m.fitBegin != m.rasters.size() && m.fitEnd > m.fitBegin)
    AppendTo(text, "  fit range: rasters ", std::to_string(m.rasters[m.fitBegin].raster), "..",
             std::to_string(m.rasters[m.fitEnd - 1].raster), "\n");
  if (origins) text += OverOriginsLine(m.dimensionOverOrigins);
  if (image.features) text += PopulationLine(image.features->population);
  if (!image.resultFile.empty()) AppendTo(text, "  records appended to ", image.resultFile, "\n");
  if (m.dimensionLow && m.dimensionHigh)
    AppendTo(text, "  D over origins, 2.5 to 97.5 percentile: ", Fixed(m.dimensionLow, 5, 0), " .. ",
             Fixed(m.dimensionHigh, 5, 0), "\n");
  if (layout.vary)
    AppendTo(text, "  D with the window's bounds moved: ", Fixed(image.varyLow, 5, 0), " .. ", Fixed(image.varyHigh, 5, 0),
             "\n");
  for (const measure::FitWarning& w : image.warnings)
    AppendTo(text, "  warning: ", measure::FitWarningName(w.code), " (", w.detail, ")\n");
  return text;
}

std::string SpectrumTextTable(const CountedImage& image, const CountLayout& layout) {
  std::string text = HeadLine(image, layout) + ObservationLine(image.observation);
  AppendTo(text, "  multifractal spectrum, weight ", WeightName(image.weight),
           layout.origins ? ", at each raster's minimum-cover origin\n" : "\n");
  text += "       q        tau     tau SE        D_q     D_q SE      alpha   alpha SE   f(alpha)      f SE      R^2";
  text += layout.origins ? "   D_q mean     D_q sd\n" : "\n";
  for (const measure::SpectrumPoint& p : image.spectrum.points) {
    AppendTo(text, "  ", Fixed(p.q, 3, 6), Fixed(p.tau, 5, 11), Fixed(p.tauError, 5, 11), Fixed(p.dq, 5, 11),
             Fixed(p.dqError, 5, 11), Fixed(p.alpha, 5, 11), Fixed(p.alphaError, 5, 11), Fixed(p.f, 5, 11),
             Fixed(p.fError, 5, 10), Fixed(p.rSquared, 5, 9));
    if (layout.origins) AppendTo(text, Fixed(p.dqOverOrigins.mean, 5, 11), Fixed(p.dqOverOrigins.standardDeviation, 5, 11));
    text += '\n';
  }
  // Labelled as belonging to the box counts, to keep them apart from the warning about the
  // spectrum's own fits below.
  for (const measure::FitWarning& w : image.warnings)
    AppendTo(text, "  warning of the box counts: ", measure::FitWarningName(w.code), " (", w.detail, ")\n");
  // One poor fit among the moments is enough for a single warning under the table. A point without
  // an R^2 does not count as poor.
  bool crooked = false;
  for (const measure::SpectrumPoint& p : image.spectrum.points) crooked = crooked || (p.rSquared && *p.rSquared < measure::kStraightRSquared);
  if (crooked)
    AppendTo(text, "  warning: ", measure::FitWarningName(measure::FitWarningCode::NotStraight), " (R^2 below ",
             RoundTripText(measure::kStraightRSquared), " at some q; the csv and json name them)\n");
  return text;
}

// The default layout given to HeadLine keeps the number of origins out of the first line, as this
// table has no columns for them.
std::string LacunarityTextTable(const CountedImage& image) {
  std::string text = HeadLine(image, {}) + ObservationLine(image.observation);
  text += "  raster   lacunarity      ln r   ln lacunarity\n";
  for (const measure::LacunarityAtRaster& r : image.lacunarity.rasters) {
    // LogOf takes whole numbers only, so the logarithm is taken here. A lacunarity of 0 would give
    // -inf, which Fixed turns into a dash.
    const std::optional<double> ln = r.lacunarity ? std::optional(std::log(*r.lacunarity)) : std::nullopt;
    AppendTo(text, "  ", Whole(r.raster, 6), Fixed(r.lacunarity, 6, 13), Fixed(LogOf(r.raster), 5, 10), Fixed(ln, 6, 16),
             "\n");
  }
  AppendTo(text, "  slope of ln lacunarity on ln r: ", Fixed(image.lacunarity.slope, 5, 0), "\n");
  return text;
}
