/*
 * Parses a UTC text into a two-part TT date and subtracts such dates. The fields are taken from
 * left to right through one shared position, and ERFA then converts UTC to TAI and TAI to TT. Each
 * refusal carries the same message, quoting the text as it was given.
 */
#include "image/observation_time.h"

#include <erfa.h>

#include <cctype>
#include <charconv>

namespace {

// Reads `digits` decimal digits at `text[at]`, advancing `at`.
bool ReadDigits(std::string_view text, std::size_t& at, std::size_t digits, int* value) {
  if (at + digits > text.size()) return false;
  const char* first = text.data() + at;
  const auto [end, error] = std::from_chars(first, first + digits, *value);
  // from_chars stops at the first character that is no digit, so the end is compared too: "1:" is
  // no two-digit field.
  if (error != std::errc() || end != first + digits) return false;
  at += digits;
  return true;
}

bool Expect(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

}  // namespace

Outcome<ObservationTime> UtcTimeOf(std::string_view text) {
  const Failure bad{"not a UTC time of the form YYYY-MM-DDThh:mm:ss: " + std::string(text)};
  if (!text.empty() && (text.back() == 'Z' || text.back() == 'z')) text.remove_suffix(1);
  std::size_t at = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double second = 0;
  if (!ReadDigits(text, at, 4, &year) || !Expect(text, at, '-') || !ReadDigits(text, at, 2, &month) ||
      !Expect(text, at, '-') || !ReadDigits(text, at, 2, &day))
    return bad;
  // A date alone stands for 00:00:00 of that day.
  if (at < text.size()) {
    if (text[at] != 'T' && text[at] != ' ') return bad;
    ++at;
    if (!ReadDigits(text, at, 2, &hour) || !Expect(text, at, ':') || !ReadDigits(text, at, 2, &minute)) return bad;
    if (at < text.size()) {
      if (!Expect(text, at, ':')) return bad;
      // Two digits of whole seconds, then any decimals.
      const std::string_view rest = text.substr(at);
      // Checked by hand because from_chars on a double would also take forms such as "1e1".
      const bool wellFormed = rest.size() >= 2 && std::isdigit(static_cast<unsigned char>(rest[0])) &&
                              std::isdigit(static_cast<unsigned char>(rest[1])) &&
                              (rest.size() == 2 || (rest[2] == '.' && rest.find_first_not_of("0123456789", 3) == std::string_view::npos));
      if (!wellFormed) return bad;
      std::from_chars(rest.data(), rest.data() + rest.size(), second);
    }
  }
  // Seconds from 60 up to 61 are let through for a leap second, as in 23:59:60.
  if (hour > 23 || minute > 59 || !(second < 61)) return bad;
  double utc1 = 0, utc2 = 0, tai1 = 0, tai2 = 0;
  ObservationTime tt;
  // eraDtf2d refuses impossible dates and warns (status 1) of times before the leap-second table
  // is reliable or after it ends, which are still converted.
  if (eraDtf2d("UTC", year, month, day, hour, minute, second, &utc1, &utc2) < 0 ||
      eraUtctai(utc1, utc2, &tai1, &tai2) < 0 || eraTaitt(tai1, tai2, &tt.day, &tt.fraction) != 0)
    return bad;
  return tt;
}

double DaysBetween(const ObservationTime& from, const ObservationTime& to) {
  // Like parts are subtracted first: the large day numbers cancel before the small fractions come
  // in, which keeps the precision.
  return (to.day - from.day) + (to.fraction - from.fraction);
}
