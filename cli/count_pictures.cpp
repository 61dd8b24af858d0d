#include "cli/count_pictures.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "analysis/selection_overlay.h"
#include "cli/picture_paths.h"
#include "count/grid_corner.h"
#include "count/mask_file.h"
#include "count/selection_mask.h"
#include "image/grey_mapping.h"
#include "measure/boundary_mask.h"
#include "measure/occupied_boxes.h"

namespace {

// How far from north-up a frame may be turned and still be shown north up, in degrees.
constexpr double kNorthUpTolerance = 2.0;

std::string FigureText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

std::string WindowLegend(const CountedImage& counted) {
  std::string legend = WindowText(counted.window) + "  D = ";
  const measure::LogLogFit& fit = counted.measurement.fit;
  legend += fit.dimension ? FigureText(*fit.dimension) : std::string("-");
  if (fit.dimensionError) legend += " +- " + FigureText(*fit.dimensionError);
  return legend;
}

// Where a world direction (dTx, dTy) points in the picture (x right, y down) at the frame's
// centre, from the world coordinates' steps along the FITS axes there.
struct WorldSteps {
  double xx = 0, xy = 0, yx = 0, yy = 0;  // dTx/dx, dTx/dy, dTy/dx, dTy/dy
  PictureDirection Towards(double tx, double ty) const {
    const double determinant = xx * yy - xy * yx;
    const double dx = (yy * tx - xy * ty) / determinant, dy = (-yx * tx + xx * ty) / determinant;
    return {dx, -dy};  // FITS y runs up, the picture's rows down
  }
};

std::optional<WorldSteps> StepsOf(const SolarCoordinates& c, int width, int height) {
  const FitsPixel centre{(width + 1) / 2.0, (height + 1) / 2.0};
  const auto at = [&](double dx, double dy) { return c.PixelToHelioprojective({centre.x + dx, centre.y + dy}); };
  const std::optional<Helioprojective> h = at(0, 0), hx = at(1, 0), hy = at(0, 1);
  if (!h || !hx || !hy) return std::nullopt;
  WorldSteps s{hx->x - h->x, hy->x - h->x, hx->y - h->y, hy->y - h->y};
  if (s.xx * s.yy - s.xy * s.yx == 0) return std::nullopt;
  return s;
}

// The angle of a direction from `reference`, in degrees, -180..180.
double AngleBetween(const PictureDirection& d, const PictureDirection& reference) {
  const double angle = std::atan2(d.x, -d.y) - std::atan2(reference.x, -reference.y);
  return std::remainder(angle * 180 / std::numbers::pi, 360.0);
}

// The helioprojective value of a FITS pixel along one axis.
std::optional<double> WorldAt(const SolarCoordinates& c, double x, double y, bool across) {
  const std::optional<Helioprojective> h = c.PixelToHelioprojective({x, y});
  if (!h) return std::nullopt;
  return across ? h->x : h->y;
}

// The axes and the turn of the frame: arcsec when the header's world coordinates put north up
// (as stored, or turned half round), else the source's pixel numbers and a compass.
void OrientationOf(const CountSource& source, OverlayPicture* p) {
  const int w = source.width, h = source.height;
  p->across = {1, 1, "px"};
  p->down = source.rowsFromBottom ? OverlayAxis{static_cast<double>(h), -1, "px"} : OverlayAxis{1, 1, "px"};
  const SolarCoordinates& c = source.coordinates;
  const std::optional<WorldSteps> steps = source.rowsFromBottom ? StepsOf(c, w, h) : std::nullopt;
  if (!steps) return;
  const PictureDirection north = steps->Towards(0, 1), east = steps->Towards(-1, 0);
  const double northTurn = AngleBetween(north, {0, -1}), eastTurn = AngleBetween(east, {-1, 0});
  const bool up = std::abs(northTurn) <= kNorthUpTolerance && std::abs(eastTurn) <= kNorthUpTolerance;
  const bool down = std::abs(std::abs(northTurn) - 180) <= kNorthUpTolerance &&
                    std::abs(std::abs(eastTurn) - 180) <= kNorthUpTolerance;
  if (!up && !down) {
    p->north = north;
    p->east = east;
    return;
  }
  p->turnedHalf = down;
  const double midX = (w + 1) / 2.0, midY = (h + 1) / 2.0;
  const std::optional<double> left = WorldAt(c, 1, midY, true), right = WorldAt(c, w, midY, true);
  const std::optional<double> top = WorldAt(c, midX, h, false), bottom = WorldAt(c, midX, 1, false);
  if (!left || !right || !top || !bottom || w < 2 || h < 2) return;
  const double acrossStep = (*right - *left) / (w - 1), downStep = (*bottom - *top) / (h - 1);
  p->across = down ? OverlayAxis{*right, -acrossStep, "arcsec"} : OverlayAxis{*left, acrossStep, "arcsec"};
  p->down = down ? OverlayAxis{*bottom, -downStep, "arcsec"} : OverlayAxis{*top, downStep, "arcsec"};
}

// The pixels counted of all windows together: the selections, or their outlines.
measure::WindowMask CountedPixelsOf(const std::vector<CountedImage>& windows) {
  const measure::WindowMask& first = *windows.front().selection;
  std::vector<std::uint64_t> words(static_cast<std::size_t>(first.WordsPerRow()) * first.height(), 0);
  for (const CountedImage& window : windows) {
    std::optional<measure::WindowMask> outline;
    if (window.counted == CountedPixels::Boundary) outline = measure::BoundaryMask(*window.selection);
    const measure::WindowMask& counted = outline ? *outline : *window.selection;
    for (int y = 0; y < counted.height(); ++y)
      for (int w = 0; w < counted.WordsPerRow(); ++w) words[static_cast<std::size_t>(y) * counted.WordsPerRow() + w] |= counted.Row(y)[w];
  }
  return measure::WindowMask::FromRowWords(first.width(), first.height(), std::move(words));
}

// The occupied boxes of the grid the count laid, from the corner it laid it from, in the picture's
// numbering (rows from the top).
std::vector<measure::Region> BoxesFromGridCorner(const measure::WindowMask& counted, const CountSource& source,
                                                 const measure::Region& region, int raster, const CountedImage& first) {
  if (first.gridCorner == GridCorner::TopLeft) return measure::OccupiedBoxes(counted, region, raster, first.grid);
  // Laid on the rows turned upside down, as the count lays it, and turned back.
  std::vector<measure::Region> boxes =
      measure::OccupiedBoxes(counted.UpsideDown(), RegionInSource(region, source), raster, first.grid);
  for (measure::Region& box : boxes) box = RegionInSource(box, source);
  return boxes;
}

std::string RastersText(const measure::SeriesMeasurement& m) {
  if (m.rasters.empty()) return "no raster";
  std::string text = "rasters " + std::to_string(m.rasters.front().raster);
  if (m.rasters.size() > 1) text += ".." + std::to_string(m.rasters.back().raster);
  return text;
}

Outcome<void> DrawOverlay(const CountOptions& options, const std::string& path, const CountSource& source,
                          const std::vector<CountedImage>& windows) {
  const CountedImage& first = windows.front();
  const PlaneLevels levels(source.Samples(), options.request.mapping,
                           source.statistics ? *source.statistics : StatisticsOf(source.Samples()));
  const std::optional<measure::WindowMask> defined = DefinedPixelsOf(source);
  OverlayPicture p;
  p.width = source.width;
  p.height = source.height;
  p.greyRow = [&levels](int row, std::uint8_t* out) { levels.MapRow(row, out); };
  p.defined = defined ? &*defined : nullptr;
  p.region = RegionInSource(first.region, source);
  for (const CountedImage& window : windows) p.windows.push_back({window.selection.get(), WindowLegend(window)});
  p.scale = options.overlayScale ? *options.overlayScale : DefaultOverlayScale(p.width, p.height);
  OrientationOf(source, &p);
  p.title.push_back(first.name + "  " + first.observation.dateObs.value_or("(no date)"));
  p.notes.push_back(RastersText(first.measurement) + ", " +
                    (first.counted == CountedPixels::Boundary ? "outline" : "area") + " counted, scale 1:" +
                    std::to_string(p.scale));
  p.notes.push_back("grey " + levels.Text());
  if (options.overlayGrid) {
    p.boxes = BoxesFromGridCorner(CountedPixelsOf(windows), source, p.region, *options.overlayGrid, first);
    p.notes.push_back("boxes of raster " + std::to_string(*options.overlayGrid) + ": " + std::to_string(p.boxes.size()) +
                      " hold a counted pixel");
  }
  if (const Outcome<void> written = DrawSelectionOverlay(p).Write(path); !written)
    return Failure{path + ": " + written.reason()};
  return {};
}

}  // namespace

Outcome<void> MakeCountPictures(const CountOptions& options, const std::string& image, const CountSource& source,
                                const MeasuredImage& measured) {
  if (measured.counted.empty()) return {};
  if (!options.overlayFile.empty()) {
    const Outcome<void> drawn =
        DrawOverlay(options, PicturePathFor(options.overlayFile, image, kOverlaySuffix), source, measured.counted);
    if (!drawn) return drawn;
  }
  if (!options.maskFile.empty()) {
    const Outcome<std::string> written = WriteSelectionMask(PicturePathFor(options.maskFile, image, kMaskSuffix), source,
                                                            measured.counted, options.request);
    if (!written) return Failure{written.reason()};
  }
  return {};
}
