#include "core/imported_name.h"

#include <algorithm>

#include "core/image_name_characters.h"

namespace {

constexpr std::size_t kHashDigits = 6;
constexpr std::size_t kKeptStemBytes = kImportedNameLength - kHashDigits - 1;
constexpr std::size_t kLeadLetters = 3;

bool IsDigit(char c) { return '0' <= c && c <= '9'; }
bool IsLetter(char c) { return ('a' <= c && c <= 'z') || ('A' <= c && c <= 'Z'); }

// Reads the text of a stem from a place on, each step failing once it goes astray.
class StemReader {
 public:
  StemReader(std::string_view stem, std::size_t at) : stem_(stem), at_(at) {}

  // Two digits forming a number within low..high.
  bool Number(int low, int high, std::string* out) {
    if (at_ + 2 > stem_.size() || !IsDigit(stem_[at_]) || !IsDigit(stem_[at_ + 1])) return false;
    const int value = (stem_[at_] - '0') * 10 + (stem_[at_ + 1] - '0');
    if (value < low || value > high) return false;
    out->append(stem_.substr(at_, 2));
    at_ += 2;
    return true;
  }

  // One of `separators` when it is there; the empty separator otherwise.
  char Separator(std::string_view separators) {
    if (at_ < stem_.size() && separators.find(stem_[at_]) != std::string_view::npos) return stem_[at_++];
    return '\0';
  }

  // Exactly the separator read before (or none, when none was).
  bool Same(char separator) {
    if (separator == '\0') return true;
    return at_ < stem_.size() && stem_[at_] == separator && (++at_, true);
  }

  std::size_t At() const { return at_; }
  void Back(std::size_t to) { at_ = to; }

 private:
  std::string_view stem_;
  std::size_t at_;
};

// A date and a time starting at `at`.
std::optional<StemTime> TimeAt(std::string_view stem, std::size_t at) {
  StemReader read(stem, at);
  std::string ignored, digits;
  if (!read.Number(19, 20, &ignored) || !read.Number(0, 99, &ignored)) return std::nullopt;
  const char dateSeparator = read.Separator("-_.");
  if (!read.Number(1, 12, &ignored) || !read.Same(dateSeparator) || !read.Number(1, 31, &ignored)) return std::nullopt;
  if (read.Separator("-_.Tt ") == '\0') return std::nullopt;
  read.Separator("-_.Tt ");
  if (!read.Number(0, 23, &digits)) return std::nullopt;
  const char timeSeparator = read.Separator("-_.:");
  if (!read.Number(0, 59, &digits)) return std::nullopt;
  const std::size_t afterMinutes = read.At();
  if (!read.Same(timeSeparator) || !read.Number(0, 60, &digits)) read.Back(afterMinutes);
  return StemTime{digits, at, read.At() - at};
}

// The first run of at least two letters of the stem outside the date and time (an instrument's
// name rather than the Z of a UTC time), its first kLeadLetters letters.
std::string LeadLetters(std::string_view stem, const StemTime& time) {
  std::size_t k = 0;
  while (k < stem.size()) {
    const std::size_t start = k;
    while (k < stem.size() && IsLetter(stem[k]) && !(k >= time.at && k < time.at + time.length)) ++k;
    if (k - start >= 2) return InCapitals(stem.substr(start, std::min(k - start, kLeadLetters)));
    k = std::max(k, start + 1);
  }
  return {};
}

}  // namespace

std::optional<StemTime> TimeInStem(std::string_view stem) {
  for (std::size_t at = 0; at < stem.size(); ++at) {
    if (at > 0 && IsDigit(stem[at - 1])) continue;
    if (std::optional<StemTime> time = TimeAt(stem, at)) return time;
  }
  return std::nullopt;
}

std::string StemHash(std::string_view stem) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const char c : stem) hash = (hash ^ static_cast<std::uint8_t>(c)) * 0x100000001B3u;
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string digits(kHashDigits, '0');
  for (std::size_t k = kHashDigits; k-- > 0;) {
    digits[k] = kDigits[hash % 36];
    hash /= 36;
  }
  return digits;
}

std::string ImportedNameOfStem(std::string_view stem) {
  const std::string capitals = InCapitals(stem);
  if (stem.empty() || (IsValidImageName(capitals) && capitals.size() <= kImportedNameLength)) return capitals;
  if (const std::optional<StemTime> time = TimeInStem(stem)) {
    const std::string lead = LeadLetters(stem, *time);
    return (lead.empty() ? "" : lead + "_") + time->digits + StemHash(stem);
  }
  std::string name = capitals.substr(0, kKeptStemBytes);
  std::replace_if(name.begin(), name.end(), [](char c) { return !IsImageNameCharacter(c); }, '_');
  return name + "_" + StemHash(stem);
}
