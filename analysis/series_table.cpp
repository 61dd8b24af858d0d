/*
 * Turns CSV text into points grouped by window, ready to be drawn against time. ReadSeriesTable
 * takes the header first, then pulls one record at a time through CsvRecord, both moving the same
 * offset through the text. Each time field is tried as a date and as a plain number, and the first
 * readable one settles which of the two the whole table uses. Rows that give no time or no D are
 * counted as skipped; a missing column or a table without points is a Failure.
 */
#include "analysis/series_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

namespace {

// Days from 1970-01-01 to the civil date (the proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // The year is counted from March, so a leap day falls at its end: January and February belong to
  // the year before.
  y -= m <= 2;
  // Division truncates towards zero, so a negative year is shifted first: -1 gives era -1 and year
  // 399 of it.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Days since 1 March; five months from March hold 153 days. 29 March gives 0 + 28, 1 April gives
  // 31.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 2014-03-29 has era 5 and doe 5141: 730485 + 5141 - 719468 = 16158 days.
  return era * 146097 + doe - 719468;
}

// Reads `digits` decimal digits at `at`.
bool Digits(std::string_view text, std::size_t at, std::size_t digits, int* value) {
  // On failure `value` keeps what it held.
  if (at + digits > text.size()) return false;
  int v = 0;
  for (std::size_t k = 0; k < digits; ++k) {
    const char c = text[at + k];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

std::optional<double> NumberOf(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text, so an empty field, a trailing blank or a unit gives
  // nothing; "nan" and "inf" parse but are refused here.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::size_t> ColumnIndex(const std::vector<std::string>& header, std::string_view name) {
  const auto found = std::find(header.begin(), header.end(), name);
  if (found == header.end()) return std::nullopt;
  return static_cast<std::size_t>(found - header.begin());
}

}  // namespace

std::vector<std::string> CsvRecord(std::string_view text, std::size_t* at) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  std::size_t k = *at;
  // An unclosed quote runs to the end of the text. Any call that starts before the end takes at
  // least one character, which lets the caller's loop finish.
  for (; k < text.size(); ++k) {
    const char c = text[k];
    if (quoted) {
      if (c != '"') fields.back() += c;
      else if (k + 1 < text.size() && text[k + 1] == '"') fields.back() += text[++k];
      else quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '\n' || c == '\r') {
      // CR LF counts as one line end; otherwise a blank record would follow each line.
      if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
      ++k;
      break;
    } else {
      fields.back() += c;
    }
  }
  *at = k;
  return fields;
}

std::optional<double> DateSeconds(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The length check comes first because text[4] and text[7] are read below.
  if (text.size() < 10 || !Digits(text, 0, 4, &year) || !Digits(text, 5, 2, &month) || !Digits(text, 8, 2, &day))
    return std::nullopt;
  const char dateSeparator = text[4];
  if ((dateSeparator != '-' && dateSeparator != '.') || text[7] != dateSeparator) return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  double fraction = 0;
  std::size_t at = 10;
  if (at < text.size() && (text[at] == 'T' || text[at] == ' ' || text[at] == '_')) {
    if (!Digits(text, at + 1, 2, &hour) || text.size() < at + 9 || text[at + 3] != ':' ||
        !Digits(text, at + 4, 2, &minute) || text[at + 6] != ':' || !Digits(text, at + 7, 2, &second))
      return std::nullopt;
    // Second 60 admits a leap second; it equals second 0 of the next minute.
    if (hour > 23 || minute > 59 || second > 60) return std::nullopt;
    at += 9;
    if (at < text.size() && text[at] == '.') {
      std::size_t end = at + 1;
      while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
      if (end == at + 1) return std::nullopt;
      fraction = *NumberOf(std::string("0") + std::string(text.substr(at, end - at)));
      at = end;
    }
  }
  const std::string_view rest = text.substr(at);
  // A suffix such as "_TAI" is accepted but does not shift the result.
  if (!rest.empty() && rest != "Z" && !(rest.size() > 1 && rest[0] == '_')) return std::nullopt;
  // 2014-03-29T23:59:59.81 gives 16158 * 86400 + 86399 + 0.81 = 1396137599.81.
  return static_cast<double>(DaysFromCivil(year, month, day)) * 86400.0 + hour * 3600.0 + minute * 60.0 + second + fraction;
}

Outcome<SeriesTable> ReadSeriesTable(std::string_view text, const std::string& timeColumn) {
  std::size_t at = 0;
  const std::vector<std::string> header = CsvRecord(text, &at);
  const auto need = [&](std::string_view name) { return ColumnIndex(header, name); };
  const std::optional<std::size_t> image = need("image"), kind = need("window_kind"), low = need("window_lo"),
                                   high = need("window_hi"), time = need(timeColumn), d = need("d");
  if (!image || !kind || !low || !high || !d)
    return Failure{"not a csv of korvalumetrika count: its header lacks image, window_kind, window_lo, window_hi or d"};
  if (!time) return Failure{"the csv has no column " + timeColumn + " (choose the time's column with --time)"};
  const std::optional<std::size_t> dError = need("d_se"), mu = need("mu");
  SeriesTable table;
  table.timeColumn = timeColumn;
  std::map<std::string, std::size_t> curveOf;
  std::set<std::string> seen;
  // Whether the times are dates is decided by the first time that reads as either.
  std::optional<bool> dates;
  while (at < text.size()) {
    const std::vector<std::string> fields = CsvRecord(text, &at);
    // Equal lengths make every header index valid in `fields`. A blank line reads as one empty
    // field and is not counted as skipped.
    if (fields.size() != header.size()) {
      if (!(fields.size() == 1 && fields[0].empty())) ++table.skipped;
      continue;
    }
    // Bounds are compared as text, so 0.65 and 0.650 would make two curves.
    const std::string window = fields[*kind] + " " + fields[*low] + ".." + fields[*high];
    // The fit repeats on every raster's row of an image and window: its first row stands for all.
    if (!seen.insert(fields[*image] + '\n' + window).second) continue;
    const std::optional<double> dateTime = DateSeconds(fields[*time]), plainTime = NumberOf(fields[*time]);
    // Once set this stays: in a table of dates, a later plain number is skipped.
    if (!dates && (dateTime || plainTime)) dates = dateTime.has_value();
    const std::optional<double> t = dates.value_or(true) ? dateTime : plainTime;
    const std::optional<double> dimension = NumberOf(fields[*d]);
    if (!t || !dimension) {
      ++table.skipped;
      continue;
    }
    // An unreadable error or mu is left empty and the point is kept.
    SeriesPoint point{*t, *dimension, dError ? NumberOf(fields[*dError]) : std::nullopt, mu ? NumberOf(fields[*mu]) : std::nullopt};
    // A new window gets the index of the curve about to be added; a known one keeps its own.
    // Curves thus stand in order of their first usable point, and none is empty.
    const auto [curve, added] = curveOf.emplace(window, table.curves.size());
    if (added) table.curves.push_back({window, {}});
    table.curves[curve->second].points.push_back(point);
  }
  table.dates = dates.value_or(true);
  if (table.curves.empty())
    return Failure{"the csv holds no image with a " + timeColumn + " and a D to draw"};
  return table;
}
