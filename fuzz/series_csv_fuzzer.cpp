// Arbitrary bytes as the csv of `korvalumetrika plot SERIES.csv`, read as the command reads it
// (dates from date_obs, else numbers) and drawn. A csv that reads gives only finite times and Ds,
// never more points than it has records, and a picture of 1200 x 800; the date reader is held to
// its own round trip: a date it reads, written again as ISO 8601, reads back to the same second.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "analysis/series_picture.h"
#include "analysis/series_table.h"
#include "fuzz/support/fuzz_check.h"

namespace {

std::size_t RecordsIn(std::string_view text) {
  std::size_t records = 0;
  for (std::size_t at = 0; at < text.size(); ++records) CsvRecord(text, &at);
  return records;
}

void CheckDateRoundTrip(std::string_view field) {
  const std::optional<double> seconds = DateSeconds(field);
  if (!seconds) return;
  Require(std::isfinite(*seconds), "a date is a finite time");
  const auto whole = static_cast<long long>(std::floor(*seconds));
  const long long days = whole >= 0 ? whole / 86400 : -((-whole + 86399) / 86400);
  // The civil date of the day, by the inverse of the days-from-civil rule.
  long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = yoe + era * 400 + (month <= 2);
  const long long inDay = whole - days * 86400;
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld", year, month, day, inDay / 3600,
                inDay / 60 % 60, inDay % 60);
  const std::optional<double> again = DateSeconds(text);
  Require(again && *again == static_cast<double>(whole), "a date read back from its ISO text is the same second");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::size_t at = 0; at < text.size();)
    for (const std::string& field : CsvRecord(text, &at)) CheckDateRoundTrip(field);
  const Outcome<SeriesTable> table = ReadSeriesTable(text, "date_obs");
  if (!table) return 0;
  std::size_t points = 0;
  for (const SeriesCurve& curve : table->curves) {
    Require(!curve.points.empty(), "a curve has a point");
    for (const SeriesPoint& p : curve.points) {
      Require(std::isfinite(p.time) && std::isfinite(p.d), "a point has a finite time and D");
      ++points;
    }
  }
  Require(points + 1 <= RecordsIn(text), "no more points than records below the header");
  const ColourCanvas picture = DrawSeriesPicture(*table);
  Require(picture.width() == kSeriesWidth && picture.height() == kSeriesHeight, "the picture is 1200 x 800");
  return 0;
}
