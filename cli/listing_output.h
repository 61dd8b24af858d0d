#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string_view>

// Writing a listing of millions of lines at the speed of the disk: the lines are built in one
// buffer and written in large pieces, and the texts of a value are formed once for the values
// that come again and again (the few rasters of a result file, the counts its pairs share).

class ListingOutput {
 public:
  explicit ListingOutput(std::ostream& out);
  // Writes what is left in the buffer.
  ~ListingOutput();
  ListingOutput(const ListingOutput&) = delete;
  ListingOutput& operator=(const ListingOutput&) = delete;

  void Text(std::string_view text);
  // The text right-aligned in `width` characters.
  void Padded(std::string_view text, std::size_t width);
  // Ends a line; the buffer is written out when it is full.
  void EndLine();
  // Writes the buffer out when it is full, between two pieces of a long line.
  void FlushIfFull();
  void Flush();

 private:
  std::ostream& out_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

// The texts of one value of a record: the shortest decimal text that reads back as the same
// double, and exp(value) rounded to the nearest whole number (halves away from zero), in full,
// or empty where no double holds it (a logarithm above about 709, of a file of another origin).
struct ValueTexts {
  std::string_view roundTrip;
  std::string_view whole;
};

// Forms the texts of values, keeping those of recently seen values. The texts answered stay
// valid until the next call of Of(); those of Whole() until its next call.
class ValueTextCache {
 public:
  ValueTexts Of(double value);
  // The text of a whole number.
  std::string_view Whole(std::int64_t value);

 private:
  struct Entry {
    std::uint64_t bits = 0;
    bool filled = false;
    std::uint8_t roundTripLength = 0;
    bool large = false;  // the whole text is longer than `whole` holds: formed each time, in `large_`
    std::uint8_t wholeLength = 0;  // 0 where no double holds the exponential
    char roundTrip[32] = {};
    char whole[24] = {};  // the whole numbers below 2^62
  };
  static constexpr std::size_t kEntries = 256;
  Entry entries_[kEntries];
  char large_[320] = {};  // the whole text of the largest double has 309 digits
  char number_[24] = {};
};
