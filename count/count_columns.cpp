/*
 * Turns a counted image into the cells of its CSV and JSON output. Each row of one table pairs a
 * column's name and group with a function that reads a cell from the image and, where the group
 * needs it, an index into its rasters, moments or features. ColumnsOf filters that table by the
 * run's layout and keeps its order. The layout must agree with what the image holds, because some
 * of the functions read optional parts without a check. RowsOf and RowGroupOf give the index range
 * and the column group that belong together for a measure. An absent value becomes a cell of
 * nothing rather than a zero.
 */
#include "count/count_columns.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "core/program_version.h"

namespace {

// An absent real stays distinct from 0.0: the first gives the empty alternative of the cell, the
// second a number.
CountCell Cell(const std::optional<double>& value) {
  if (!value) return std::monostate{};
  return *value;
}

// A text that is present but empty still gives a text cell; an absent one gives nothing, which
// JSON shows as null.
CountCell Cell(const std::optional<std::string>& text) {
  if (!text) return std::monostate{};
  return *text;
}

// A bound of the window: a grey level as a whole number, a value or a ratio as a real.
CountCell Bound(const CountWindow& window, const std::optional<double>& bound) {
  // The absent bound must be dealt with first, since both lines below dereference it; a window
  // open on one side therefore has one empty cell.
  if (!bound) return std::monostate{};
  // Both kinds of bound arrive as a double, so the kind of window decides the cell's type: a grey
  // level of 128.0 becomes the whole number 128, while a value bound of 128.0 stays a real. The
  // cast drops a fraction.
  if (std::holds_alternative<measure::BrightnessWindow>(window)) return static_cast<std::int64_t>(*bound);
  return *bound;
}

// A raster that met no selected pixel has a count of 0, which has no logarithm; its cell is left
// empty instead of holding minus infinity. A count of 8 gives about 2.079, a count of 1 gives 0.
CountCell LogOf(std::int64_t value) {
  if (value <= 0) return std::monostate{};
  return std::log(static_cast<double>(value));
}

// The index is not checked here: k must be below RowsOf for an occupancy measurement.
const measure::RasterSeries& RasterOf(const CountedImage& image, std::size_t k) { return image.measurement.rasters[k]; }
// Dereferences the summary over the origins without a check. The columns that call it are marked
// `origins` in the table, so a layout with origins may be used only for images whose rasters carry
// that summary.
const measure::SampleSummary& SpreadOf(const CountedImage& image, std::size_t k) { return *RasterOf(image, k).overOrigins; }
const measure::SampleSummary& DimensionsOf(const CountedImage& image) { return image.measurement.dimensionOverOrigins; }
const ObservationData& SeenOf(const CountedImage& image) { return image.observation; }

// A raster's size in the sky; nothing where the observation does not give it.
CountCell SizeOf(const std::vector<std::optional<double>>& sizes, std::size_t k) {
  // The sizes run parallel to the rasters, so k is the same index in both. A list that is empty or
  // shorter than the rasters gives an empty cell here instead of a read past its end.
  return k < sizes.size() ? Cell(sizes[k]) : CountCell();
}

// Keeps the order of the warnings it is given. No warnings give an empty list, not the cell of
// nothing, so JSON shows a list with no items.
CountCell WarningCodes(const std::vector<measure::FitWarning>& warnings) {
  CountTexts codes;
  for (const measure::FitWarning& w : warnings) codes.emplace_back(measure::FitWarningName(w.code));
  return codes;
}

// The warnings of one moment of a spectrum: those of the box counts of its grids, and the
// straightness of the fit judged by R^2 of this moment's own.
CountCell SpectrumWarningCodes(const CountedImage& image, std::size_t k) {
  // Works on a copy of the codes, because the moment's own code is added and the list sorted while
  // the image, shared by the other moments, stays as it is.
  std::vector<measure::FitWarningCode> codes;
  for (const measure::FitWarning& w : image.warnings) codes.push_back(w.code);
  // A moment without an R^2 gets no straightness warning: nothing is judged from a missing value.
  // An R^2 equal to the threshold counts as straight, as the comparison is strict.
  const std::optional<double>& r2 = image.spectrum.points[k].rSquared;
  if (r2 && *r2 < measure::kStraightRSquared) codes.push_back(measure::FitWarningCode::NotStraight);
  // In the order of the codes, as the box count's warnings are.
  std::sort(codes.begin(), codes.end());
  // Names are looked up after the sort, so the list follows the order of the enumeration and not
  // the alphabet.
  CountTexts names;
  for (const measure::FitWarningCode code : codes) names.emplace_back(measure::FitWarningName(code));
  return names;
}

// The rasters at the ends of the fit's range; nothing for a measurement of no rasters.
CountCell FitEnd(const CountedImage& image, bool largest) {
  // The span covers the rasters the fit used, which can be fewer than those measured; fit_lo and
  // fit_hi come from its two ends.
  const std::span<const measure::RasterSeries> fitted = image.measurement.FittedRasters();
  if (fitted.empty()) return std::monostate{};
  // Relies on the rasters running from the largest to the smallest: with fitted rasters 64, 32, 16
  // the front gives fit_hi = 64 and the back fit_lo = 16. A list in another order would make both
  // columns wrong.
  return std::int64_t{largest ? fitted.front().raster : fitted.back().raster};
}

using G = ColumnGroup;
using I = const CountedImage&;
using K = std::size_t;

// Valid for k below the number of spectrum points, which is what RowsOf answers for the
// multifractal measure.
const measure::SpectrumPoint& PointOf(const CountedImage& image, std::size_t k) { return image.spectrum.points[k]; }
// The same k also picks the raster's size in SizeOf, so the lacunarity rasters and the
// observation's size lists must stand in the same order.
const measure::LacunarityAtRaster& LacunarityOf(const CountedImage& image, std::size_t k) {
  return image.lacunarity.rasters[k];
}

// Reads the optional features without a check. Both this and PopulationOf are reached through rows
// marked `features`, so a layout with features requires images that were counted with them. The
// index here is that of a feature, not of a raster, and RowsOf does not bound it.
const FeatureRecord& FeatureOf(const CountedImage& image, std::size_t k) { return image.features->features[k]; }
const FeaturePopulation& PopulationOf(const CountedImage& image) { return image.features->population; }

// Needed beside the overload for reals: an optional whole number converts implicitly to an
// optional double, so without this one such counts would compile and turn into real cells.
CountCell Cell(const std::optional<std::int64_t>& value) {
  if (!value) return std::monostate{};
  return *value;
}

// The numbers of a feature's inner features, separated by spaces ("3 7"; empty for none).
CountCell NumbersText(const std::optional<std::vector<std::int64_t>>& numbers) {
  // Separates two cases that would otherwise look alike in CSV: inner features that were not
  // determined give nothing, while a feature known to have none gives an empty text.
  if (!numbers) return std::monostate{};
  std::string text;
  for (const std::int64_t number : *numbers) {
    // The separator goes in front of each number but the first, so none trails: 3 and 7 build "3",
    // then "3 ", then "3 7".
    if (!text.empty()) text += ' ';
    text += std::to_string(number);
  }
  return text;
}

// Every column, in its place; `origins`, `append`, `features` and `vary` mark those of a layout
// with origins, with --append, with --features or with --vary, and `measure` the image columns of
// one measure only.
struct ColumnRow {
  // The table fills these fields by position, so their order is part of the table's meaning: a row
  // ending in false, false, false and a measure skips origins, append and features to reach
  // `measure`. A field inserted in the middle would shift the flags of the rows below.
  CountColumn column;
  bool origins = false;
  bool append = false;
  bool features = false;
  // Narrows a row further than its group does. It is needed for columns of the Image group, which
  // GroupOfMeasure admits for each measure, such as `weight`; left empty, the group alone decides.
  std::optional<MeasureKind> measure = std::nullopt;
  bool vary = false;
};

// Whether the columns of a group belong to a measure's layout.
bool GroupOfMeasure(ColumnGroup group, MeasureKind measure) {
  // Raster and LacunarityRaster are separate groups although both describe rasters, since their
  // cells come from different parts of the image; this switch keeps the two from meeting in one
  // layout.
  switch (group) {
    case ColumnGroup::Image: return true;
    case ColumnGroup::Raster:
    case ColumnGroup::Fit:
    case ColumnGroup::OverOrigins:
    case ColumnGroup::Feature:
    case ColumnGroup::Population: return measure == MeasureKind::Occupancy;
    case ColumnGroup::Spectrum: return measure == MeasureKind::Multifractal;
    case ColumnGroup::LacunarityRaster:
    case ColumnGroup::LacunarityFit: return measure == MeasureKind::Lacunarity;
  }
  // Reached only by a value outside the enumeration, whose column is then left out.
  return false;
}

// The occupancy measure has two names, depending on whether the boundary or the whole selection
// was counted; the other measures have one each and ignore `counted`.
std::string MeasureName(const CountedImage& image) {
  switch (image.measureKind) {
    case MeasureKind::Occupancy: return image.counted == CountedPixels::Boundary ? "boundary" : "area";
    case MeasureKind::Multifractal: return "multifractal";
    case MeasureKind::Lacunarity: return "lacunarity";
  }
  // Follows a switch that returns for each measure it names, so that the function ends with a
  // value for an unlisted one too.
  return "area";
}

using F = const FeatureRecord&;
// The expression sees the feature as f, the image as i and the index as k. It must hold no comma
// outside parentheses, or the preprocessor splits it into further arguments. The stated return
// type lets numbers, texts and ready cells be written alike, and the last true sets `features`.
#define KORVA_FEATURE(csv, json, expression) \
  {{csv, json, G::Feature, [](I i, K k) -> CountCell { F f = FeatureOf(i, k); return expression; }}, false, false, true}
// The index has no name here, so the expression can read the image alone: the population is one
// record per image. The row carries no separate JSON key, so its CSV name serves in both formats.
#define KORVA_POPULATION(name, expression) \
  {{name, nullptr, G::Population, [](I i, K) -> CountCell { return expression; }}, false, false, true}

// A row's place here is its place in the CSV, so moving one moves the column for readers that go
// by position. The functions capture nothing, which is what lets them be stored as plain pointers.
// Some names recur for different groups: `raster` and `r2` are filled from other fields under
// another measure. d_pair belongs to two neighbouring rasters: raster 0 has none before it and
// stays empty, raster 1 reads pair 0. A negative `hdu` and an empty `extname` or `resultFile`
// stand for none and give an empty cell.
const ColumnRow kColumns[] = {
    {{"image", nullptr, G::Image, [](I i, K) -> CountCell { return i.name; }}},
    {{"grid", nullptr, G::Image,
      [](I i, K) -> CountCell { return std::string(i.grid == measure::Grid::Seed ? "seed" : "cover"); }}},
    {{"scale", nullptr, G::Image, [](I i, K) -> CountCell { return std::int64_t{i.scale}; }}},
    {{"window_kind", nullptr, G::Image, [](I i, K) -> CountCell { return WindowKindName(i.window); }}},
    {{"window_lo", nullptr, G::Image, [](I i, K) { return Bound(i.window, WindowLow(i.window)); }}},
    {{"window_hi", nullptr, G::Image, [](I i, K) { return Bound(i.window, WindowHigh(i.window)); }}},
    {{"measure", nullptr, G::Image, [](I i, K) -> CountCell { return MeasureName(i); }}},
    {{"x1", nullptr, G::Image, [](I i, K) -> CountCell { return std::int64_t{i.region.x1}; }}},
    {{"y1", nullptr, G::Image, [](I i, K) -> CountCell { return std::int64_t{i.region.y1}; }}},
    {{"x2", nullptr, G::Image, [](I i, K) -> CountCell { return std::int64_t{i.region.x2}; }}},
    {{"y2", nullptr, G::Image, [](I i, K) -> CountCell { return std::int64_t{i.region.y2}; }}},
    {{"n_undefined", nullptr, G::Image, [](I i, K) -> CountCell { return i.undefined; }}},
    {{"date_obs", nullptr, G::Image, [](I i, K) { return Cell(SeenOf(i).dateObs); }}},
    {{"telescope", nullptr, G::Image, [](I i, K) { return Cell(SeenOf(i).telescope); }}},
    {{"instrument", nullptr, G::Image, [](I i, K) { return Cell(SeenOf(i).instrument); }}},
    {{"wavelength", nullptr, G::Image, [](I i, K) { return Cell(SeenOf(i).wavelength); }}},
    {{"bunit", nullptr, G::Image, [](I i, K) { return Cell(SeenOf(i).bunit); }}},
    {{"cdelt1", nullptr, G::Image, [](I i, K) { return Cell(SeenOf(i).cdelt1); }}},
    {{"cdelt2", nullptr, G::Image, [](I i, K) { return Cell(SeenOf(i).cdelt2); }}},
    {{"hpc_x", nullptr, G::Image, [](I i, K) { return Cell(SeenOf(i).hpcX); }}},
    {{"hpc_y", nullptr, G::Image, [](I i, K) { return Cell(SeenOf(i).hpcY); }}},
    {{"hgs_lon", nullptr, G::Image, [](I i, K) { return Cell(SeenOf(i).hgsLon); }}},
    {{"hgs_lat", nullptr, G::Image, [](I i, K) { return Cell(SeenOf(i).hgsLat); }}},
    {{"mu", nullptr, G::Image, [](I i, K) { return Cell(SeenOf(i).mu); }}},
    {{"origins", nullptr, G::Image, [](I i, K) -> CountCell { return OriginsOf(i); }}, true},
    {{"result_file", nullptr, G::Image,
      [](I i, K) -> CountCell { return i.resultFile.empty() ? CountCell() : CountCell(i.resultFile); }},
     false, true},

    {{"raster", nullptr, G::Raster, [](I i, K k) -> CountCell { return std::int64_t{RasterOf(i, k).raster}; }}},
    {{"r_arcsec", nullptr, G::Raster, [](I i, K k) { return SizeOf(SeenOf(i).rasterArcsec, k); }}},
    {{"r_mm", nullptr, G::Raster, [](I i, K k) { return SizeOf(SeenOf(i).rasterMegametres, k); }}},
    {{"ln_r", nullptr, G::Raster, [](I i, K k) { return LogOf(RasterOf(i, k).raster); }}},
    {{"n", nullptr, G::Raster, [](I i, K k) -> CountCell { return RasterOf(i, k).boxes; }}},
    {{"ln_n", nullptr, G::Raster, [](I i, K k) { return LogOf(RasterOf(i, k).boxes); }}},
    {{"n_min", nullptr, G::Raster, [](I i, K k) { return Cell(SpreadOf(i, k).minimum); }}, true},
    {{"n_mean", nullptr, G::Raster, [](I i, K k) { return Cell(SpreadOf(i, k).mean); }}, true},
    {{"n_sd", nullptr, G::Raster, [](I i, K k) { return Cell(SpreadOf(i, k).standardDeviation); }}, true},
    {{"n_max", nullptr, G::Raster, [](I i, K k) { return Cell(SpreadOf(i, k).maximum); }}, true},
    {{"d_pair", nullptr, G::Raster,
      [](I i, K k) { return k == 0 ? CountCell() : Cell(i.measurement.pairDimensions[k - 1]); }}},

    {{"fit_points", "points", G::Fit, [](I i, K) -> CountCell { return i.measurement.fit.points; }}},
    {{"d", nullptr, G::Fit, [](I i, K) { return Cell(i.measurement.fit.dimension); }}},
    {{"d_se", nullptr, G::Fit, [](I i, K) { return Cell(i.measurement.fit.dimensionError); }}},
    {{"r2", nullptr, G::Fit, [](I i, K) { return Cell(i.measurement.fit.rSquared); }}},
    {{"s", nullptr, G::Fit, [](I i, K) { return Cell(i.measurement.fit.residualDeviation); }}},
    {{"intercept", nullptr, G::Fit, [](I i, K) { return Cell(i.measurement.fit.intercept); }}},

    {{"d_origins", "origins", G::OverOrigins, [](I i, K) -> CountCell { return DimensionsOf(i).count; }}, true},
    {{"d_mean", nullptr, G::OverOrigins, [](I i, K) { return Cell(DimensionsOf(i).mean); }}, true},
    {{"d_sd", nullptr, G::OverOrigins, [](I i, K) { return Cell(DimensionsOf(i).standardDeviation); }}, true},
    {{"d_min", nullptr, G::OverOrigins, [](I i, K) { return Cell(DimensionsOf(i).minimum); }}, true},
    {{"d_max", nullptr, G::OverOrigins, [](I i, K) { return Cell(DimensionsOf(i).maximum); }}, true},

    // The version of the program that counted: the rules of a count (the covering grid's corner on
    // a FITS image, say) are those of its version.
    {{"version", nullptr, G::Image, [](I, K) -> CountCell { return std::string(ProgramVersion()); }}},
    {{"grid_corner", nullptr, G::Image, [](I i, K) -> CountCell { return std::string(GridCornerName(i.gridCorner)); }}},

    // A tracked region's centre carried to the frame's time, and the follow step's shift.
    {{"track_lon", nullptr, G::Image,
      [](I i, K) { return i.track ? CountCell(i.track->carried.longitude) : CountCell(); }}},
    {{"track_lat", nullptr, G::Image,
      [](I i, K) { return i.track ? CountCell(i.track->carried.latitude) : CountCell(); }}},
    {{"track_dx", nullptr, G::Image,
      [](I i, K) { return i.track ? CountCell(std::int64_t{i.track->dx}) : CountCell(); }}},
    {{"track_dy", nullptr, G::Image,
      [](I i, K) { return i.track ? CountCell(std::int64_t{i.track->dy}) : CountCell(); }}},

    // A feature's columns that share a name with an image column take the prefix "feature_" in
    // the CSV, where both stand on one row.
    KORVA_FEATURE("feature", nullptr, f.number),
    KORVA_FEATURE("feature_x1", "x1", std::int64_t{f.x1}),
    KORVA_FEATURE("feature_y1", "y1", std::int64_t{f.y1}),
    KORVA_FEATURE("feature_x2", "x2", std::int64_t{f.x2}),
    KORVA_FEATURE("feature_y2", "y2", std::int64_t{f.y2}),
    KORVA_FEATURE("cx", nullptr, f.cx),
    KORVA_FEATURE("cy", nullptr, f.cy),
    KORVA_FEATURE("area_px", nullptr, f.areaPx),
    KORVA_FEATURE("area_msh", nullptr, Cell(f.areaMsh)),
    KORVA_FEATURE("area_mm2", nullptr, Cell(f.areaMm2)),
    KORVA_FEATURE("feature_hpc_x", "hpc_x", Cell(f.place.hpcX)),
    KORVA_FEATURE("feature_hpc_y", "hpc_y", Cell(f.place.hpcY)),
    KORVA_FEATURE("feature_hgs_lon", "hgs_lon", Cell(f.place.hgsLon)),
    KORVA_FEATURE("feature_hgs_lat", "hgs_lat", Cell(f.place.hgsLat)),
    KORVA_FEATURE("feature_mu", "mu", Cell(f.place.mu)),
    KORVA_FEATURE("value_min", nullptr, Cell(f.valueMin)),
    KORVA_FEATURE("value_mean", nullptr, Cell(f.valueMean)),
    KORVA_FEATURE("value_max", nullptr, Cell(f.valueMax)),
    KORVA_FEATURE("value_sum", nullptr, Cell(f.valueSum)),
    KORVA_FEATURE("rel_min", nullptr, Cell(f.relMin)),
    KORVA_FEATURE("rel_mean", nullptr, Cell(f.relMean)),
    KORVA_FEATURE("flux_mx", nullptr, Cell(f.fluxMx)),
    KORVA_FEATURE("flux_abs_mx", nullptr, Cell(f.fluxAbsMx)),
    KORVA_FEATURE("perimeter_px", nullptr, f.perimeterPx),
    KORVA_FEATURE("boundary_px", nullptr, f.boundaryPx),
    KORVA_FEATURE("d", nullptr, Cell(f.d)),
    KORVA_FEATURE("d_se", nullptr, Cell(f.dSe)),
    KORVA_FEATURE("inner", nullptr, NumbersText(f.inner)),
    KORVA_FEATURE("inner_area_px", nullptr, Cell(f.innerAreaPx)),
    KORVA_FEATURE("inner_area_msh", nullptr, Cell(f.innerAreaMsh)),

    KORVA_FEATURE("feature_warnings", "warnings", WarningCodes(f.warnings)),

    KORVA_POPULATION("n_features", PopulationOf(i).features),
    KORVA_POPULATION("n_small", PopulationOf(i).small),
    KORVA_POPULATION("area_total_px", PopulationOf(i).areaTotalPx),
    KORVA_POPULATION("area_total_msh", Cell(PopulationOf(i).areaTotalMsh)),
    KORVA_POPULATION("d_pa", Cell(PopulationOf(i).dPa)),
    KORVA_POPULATION("d_pa_se", Cell(PopulationOf(i).dPaSe)),
    KORVA_POPULATION("d_pa_r2", Cell(PopulationOf(i).dPaR2)),
    KORVA_POPULATION("d_pa_n", PopulationOf(i).dPaPoints),

    {{"weight", nullptr, G::Image, [](I i, K) -> CountCell { return std::string(WeightName(i.weight)); }},
     false, false, false, MeasureKind::Multifractal},
    {{"q", nullptr, G::Spectrum, [](I i, K k) -> CountCell { return PointOf(i, k).q; }}},
    {{"tau", nullptr, G::Spectrum, [](I i, K k) { return Cell(PointOf(i, k).tau); }}},
    {{"tau_se", nullptr, G::Spectrum, [](I i, K k) { return Cell(PointOf(i, k).tauError); }}},
    {{"d_q", nullptr, G::Spectrum, [](I i, K k) { return Cell(PointOf(i, k).dq); }}},
    {{"d_q_se", nullptr, G::Spectrum, [](I i, K k) { return Cell(PointOf(i, k).dqError); }}},
    {{"alpha", nullptr, G::Spectrum, [](I i, K k) { return Cell(PointOf(i, k).alpha); }}},
    {{"alpha_se", nullptr, G::Spectrum, [](I i, K k) { return Cell(PointOf(i, k).alphaError); }}},
    {{"f_alpha", nullptr, G::Spectrum, [](I i, K k) { return Cell(PointOf(i, k).f); }}},
    {{"f_alpha_se", nullptr, G::Spectrum, [](I i, K k) { return Cell(PointOf(i, k).fError); }}},
    {{"r2", nullptr, G::Spectrum, [](I i, K k) { return Cell(PointOf(i, k).rSquared); }}},
    {{"fit_points", "points", G::Spectrum, [](I i, K k) -> CountCell { return PointOf(i, k).points; }}},
    {{"d_q_mean", nullptr, G::Spectrum, [](I i, K k) { return Cell(PointOf(i, k).dqOverOrigins.mean); }}, true},
    {{"d_q_sd", nullptr, G::Spectrum, [](I i, K k) { return Cell(PointOf(i, k).dqOverOrigins.standardDeviation); }},
     true},
    {{"d_q_min", nullptr, G::Spectrum, [](I i, K k) { return Cell(PointOf(i, k).dqOverOrigins.minimum); }}, true},
    {{"d_q_max", nullptr, G::Spectrum, [](I i, K k) { return Cell(PointOf(i, k).dqOverOrigins.maximum); }}, true},

    {{"raster", nullptr, G::LacunarityRaster,
      [](I i, K k) -> CountCell { return std::int64_t{LacunarityOf(i, k).raster}; }}},
    {{"r_arcsec", nullptr, G::LacunarityRaster, [](I i, K k) { return SizeOf(SeenOf(i).rasterArcsec, k); }}},
    {{"r_mm", nullptr, G::LacunarityRaster, [](I i, K k) { return SizeOf(SeenOf(i).rasterMegametres, k); }}},
    {{"lacunarity", nullptr, G::LacunarityRaster, [](I i, K k) { return Cell(LacunarityOf(i, k).lacunarity); }}},
    {{"lacunarity_slope", nullptr, G::LacunarityFit, [](I i, K) { return Cell(i.lacunarity.slope); }}},

    // mu of the region's centre in the image plane, beside the sphere's `mu`.
    {{"mu_plane", nullptr, G::Image, [](I i, K) { return Cell(SeenOf(i).muPlane); }}},

    {{"warnings", nullptr, G::Image, [](I i, K) { return WarningCodes(i.warnings); }}, false, false, false, MeasureKind::Occupancy},
    {{"fit_lo", nullptr, G::Fit, [](I i, K) { return FitEnd(i, false); }}},
    {{"fit_hi", nullptr, G::Fit, [](I i, K) { return FitEnd(i, true); }}},
    {{"d_ci_lo", nullptr, G::OverOrigins, [](I i, K) { return Cell(i.measurement.dimensionLow); }}, true},
    {{"d_ci_hi", nullptr, G::OverOrigins, [](I i, K) { return Cell(i.measurement.dimensionHigh); }}, true},
    {{"d_vary_min", nullptr, G::Fit, [](I i, K) { return Cell(i.varyLow); }}, false, false, false, std::nullopt, true},
    {{"d_vary_max", nullptr, G::Fit, [](I i, K) { return Cell(i.varyHigh); }}, false, false, false, std::nullopt, true},
    {{"hdu", nullptr, G::Image, [](I i, K) { return i.hdu < 0 ? CountCell() : CountCell(std::int64_t{i.hdu}); }}},
    {{"extname", nullptr, G::Image, [](I i, K) { return i.extname.empty() ? CountCell() : CountCell(i.extname); }}},
    {{"warnings", nullptr, G::Spectrum, [](I i, K k) { return SpectrumWarningCodes(i, k); }}},
};

#undef KORVA_FEATURE
#undef KORVA_POPULATION

}  // namespace

// The filter is what makes the unchecked reads of SpreadOf, FeatureOf and PopulationOf valid:
// their columns are absent from a layout without origins or features.
std::vector<CountColumn> ColumnsOf(const CountLayout& layout) {
  std::vector<CountColumn> columns;
  // A row must pass each test, and an unset mark passes by itself. For `warnings` under the
  // multifractal measure, the Image row passes its group but fails on its own measure, while the
  // Spectrum row passes both, so one column of that name remains.
  for (const ColumnRow& row : kColumns)
    if ((!row.origins || layout.origins) && (!row.append || layout.append) && (!row.features || layout.features) &&
        GroupOfMeasure(row.column.group, layout.measure) && (!row.measure || *row.measure == layout.measure) &&
        (!row.vary || layout.vary))
      columns.push_back(row.column);
  // The columns are copies, but their names and functions live as long as the program, so the list
  // may be kept freely.
  return columns;
}

// The result bounds the index handed to the columns of RowGroupOf for the same measure. Rows for
// features and their population are not included.
std::size_t RowsOf(const CountedImage& image) {
  switch (image.measureKind) {
    case MeasureKind::Occupancy: return image.measurement.rasters.size();
    case MeasureKind::Multifractal: return image.spectrum.points.size();
    case MeasureKind::Lacunarity: return image.lacunarity.rasters.size();
  }
  // An unlisted measure has no rows, so no index is valid for it.
  return 0;
}

// Must name the group whose functions index the very list that RowsOf counts; a new measure needs
// a matching case in both, and in GroupOfMeasure.
ColumnGroup RowGroupOf(MeasureKind measure) {
  switch (measure) {
    case MeasureKind::Occupancy: return ColumnGroup::Raster;
    case MeasureKind::Multifractal: return ColumnGroup::Spectrum;
    case MeasureKind::Lacunarity: return ColumnGroup::LacunarityRaster;
  }
  // The fallback is the group of the occupancy measure, as it is in FitGroupOf.
  return ColumnGroup::Raster;
}

// For the multifractal measure each moment has its own fit, whose points and R^2 stand in the
// Spectrum columns; no separate group is left, which the answer Image tells the caller.
ColumnGroup FitGroupOf(MeasureKind measure) {
  switch (measure) {
    case MeasureKind::Occupancy: return ColumnGroup::Fit;
    case MeasureKind::Multifractal: return ColumnGroup::Image;
    case MeasureKind::Lacunarity: return ColumnGroup::LacunarityFit;
  }
  // Pairs with the Raster fallback of RowGroupOf, so both answers describe the same measure.
  return ColumnGroup::Fit;
}
