#include "cli/count_output.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "cli/output_text.h"

namespace {

bool WithOrigins(const CountedImage& image) { return image.measurement.origins > 0; }

std::optional<double> LogOf(std::int64_t value) {
  if (value <= 0) return std::nullopt;
  return std::log(static_cast<double>(value));
}

std::string Fixed(const std::optional<double>& value, int decimals, int width) {
  char buffer[64];
  if (!value || !std::isfinite(*value)) std::snprintf(buffer, sizeof buffer, "%*s", width, "-");
  else std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, *value);
  return buffer;
}

std::string Whole(std::int64_t value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%*lld", width, static_cast<long long>(value));
  return buffer;
}

std::string RegionText(const CountedImage& image) {
  return std::to_string(image.x1) + "," + std::to_string(image.y1) + "-" + std::to_string(image.x2) + "," +
         std::to_string(image.y2);
}

std::string FitText(const measure::LogLogFit& fit) {
  return "D = " + Fixed(fit.dimension, 5, 0) + ", SE " + Fixed(fit.dimensionError, 5, 0) + ", R^2 " +
         Fixed(fit.rSquared, 5, 0) + ", s " + Fixed(fit.residualDeviation, 5, 0);
}

std::string TextTable(const CountedImage& image) {
  const measure::SeriesMeasurement& m = image.measurement;
  const bool origins = WithOrigins(image);
  std::string text = image.name + ": window " + std::to_string(image.windowLow) + ".." +
                     std::to_string(image.windowHigh) + ", region " + RegionText(image) + ", " +
                     (origins ? std::to_string(m.origins) + (m.origins == 1 ? " origin" : " origins") : "seed grid") +
                     "\n";
  text += origins ? "  raster     n min      n mean        n sd     n max      ln R   ln n min    D pair\n"
                  : "  raster         n      ln R      ln N    D pair\n";
  for (std::size_t k = 0; k < m.rasters.size(); ++k) {
    const measure::RasterSeries& r = m.rasters[k];
    text += "  " + Whole(r.raster, 6);
    if (origins) {
      const measure::SampleSummary& spread = *r.overOrigins;
      text += Whole(r.boxes, 10) + Fixed(spread.mean, 2, 12) + Fixed(spread.standardDeviation, 2, 12) +
              Fixed(spread.maximum, 0, 10) + Fixed(LogOf(r.raster), 5, 10) + Fixed(LogOf(r.boxes), 5, 11);
    } else {
      text += Whole(r.boxes, 10) + Fixed(LogOf(r.raster), 5, 10) + Fixed(LogOf(r.boxes), 5, 10);
    }
    text += k == 0 ? "\n" : Fixed(m.pairDimensions[k - 1], 5, 10) + "\n";
  }
  text += std::string("  fit of ") + (origins ? "the minimum counts, " : "") + std::to_string(m.fit.points) +
          (m.fit.points == 1 ? " raster: " : " rasters: ") + FitText(m.fit) + "\n";
  if (origins) {
    const measure::SampleSummary& d = m.dimensionOverOrigins;
    text += "  D over " + std::to_string(d.count) + (d.count == 1 ? " origin" : " origins") + ": mean " +
            Fixed(d.mean, 5, 0) + ", sd " + Fixed(d.standardDeviation, 5, 0) + ", min " + Fixed(d.minimum, 5, 0) +
            ", max " + Fixed(d.maximum, 5, 0) + "\n";
  }
  return text;
}

std::string CsvRows(const CountedImage& image) {
  const measure::SeriesMeasurement& m = image.measurement;
  const bool origins = WithOrigins(image);
  const std::string head = CsvField(image.name) + "," + std::to_string(image.windowLow) + "," +
                           std::to_string(image.windowHigh) + "," + std::to_string(image.x1) + "," +
                           std::to_string(image.y1) + "," + std::to_string(image.x2) + "," + std::to_string(image.y2);
  std::string fit = RoundTripText(m.fit.dimension) + "," + RoundTripText(m.fit.dimensionError) + "," +
                    RoundTripText(m.fit.rSquared) + "," + RoundTripText(m.fit.residualDeviation);
  if (origins) {
    const measure::SampleSummary& d = m.dimensionOverOrigins;
    fit += "," + RoundTripText(d.mean) + "," + RoundTripText(d.standardDeviation) + "," + RoundTripText(d.minimum) +
           "," + RoundTripText(d.maximum);
  }
  std::string rows;
  for (const measure::RasterSeries& r : m.rasters) {
    rows += head + "," + std::to_string(r.raster) + "," + RoundTripText(LogOf(r.raster)) + "," +
            std::to_string(r.boxes) + "," + RoundTripText(LogOf(r.boxes)) + ",";
    if (origins) {
      const measure::SampleSummary& spread = *r.overOrigins;
      rows += RoundTripText(spread.minimum) + "," + RoundTripText(spread.mean) + "," +
              RoundTripText(spread.standardDeviation) + "," + RoundTripText(spread.maximum) + "," +
              std::to_string(spread.count) + ",";
    }
    rows += fit + "\n";
  }
  return rows;
}

std::string JsonSummary(const measure::SampleSummary& s, const char* prefix) {
  const std::string p = prefix;
  return "\"" + p + "min\": " + JsonNumber(s.minimum) + ", \"" + p + "mean\": " + JsonNumber(s.mean) + ", \"" + p +
         "sd\": " + JsonNumber(s.standardDeviation) + ", \"" + p + "max\": " + JsonNumber(s.maximum);
}

std::string JsonObject(const CountedImage& image) {
  const measure::SeriesMeasurement& m = image.measurement;
  const bool origins = WithOrigins(image);
  std::string json = "{\"image\": " + JsonString(image.name) + ", \"window_lo\": " + std::to_string(image.windowLow) +
                     ", \"window_hi\": " + std::to_string(image.windowHigh) + ", \"x1\": " + std::to_string(image.x1) +
                     ", \"y1\": " + std::to_string(image.y1) + ", \"x2\": " + std::to_string(image.x2) +
                     ", \"y2\": " + std::to_string(image.y2) + ", \"origins\": " +
                     (origins ? std::to_string(m.origins) : std::string("\"seed\"")) + ",\n \"rasters\": [";
  for (std::size_t k = 0; k < m.rasters.size(); ++k) {
    const measure::RasterSeries& r = m.rasters[k];
    json += std::string(k == 0 ? "\n" : ",\n") + "  {\"raster\": " + std::to_string(r.raster) +
            ", \"ln_r\": " + JsonNumber(LogOf(r.raster)) + ", \"n\": " + std::to_string(r.boxes) +
            ", \"ln_n\": " + JsonNumber(LogOf(r.boxes));
    if (origins) json += ", " + JsonSummary(*r.overOrigins, "n_");
    json += ", \"d_pair\": " + (k == 0 ? std::string("null") : JsonNumber(m.pairDimensions[k - 1])) + "}";
  }
  json += "],\n \"fit\": {\"points\": " + std::to_string(m.fit.points) + ", \"d\": " + JsonNumber(m.fit.dimension) +
          ", \"d_se\": " + JsonNumber(m.fit.dimensionError) + ", \"r2\": " + JsonNumber(m.fit.rSquared) +
          ", \"s\": " + JsonNumber(m.fit.residualDeviation) + ", \"intercept\": " + JsonNumber(m.fit.intercept) + "}";
  if (origins)
    json += ",\n \"d_over_origins\": {\"origins\": " + std::to_string(m.dimensionOverOrigins.count) + ", " +
            JsonSummary(m.dimensionOverOrigins, "d_") + "}";
  return json + "}\n";
}

}  // namespace

std::string CsvHeader(bool withOrigins) {
  return std::string("image,window_lo,window_hi,x1,y1,x2,y2,raster,ln_r,n,ln_n,") +
         (withOrigins ? "n_min,n_mean,n_sd,n_max,origins," : "") + "d,d_se,r2,s" +
         (withOrigins ? ",d_mean,d_sd,d_min,d_max" : "") + "\n";
}

std::string FormatCountedImage(const CountedImage& image, OutputFormat format) {
  switch (format) {
    case OutputFormat::Text: return TextTable(image);
    case OutputFormat::Csv: return CsvRows(image);
    case OutputFormat::Json: return JsonObject(image);
  }
  return {};
}
