#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "core/result_records.h"
#include "core/result_scan.h"

// Writing a listing of millions of records at the speed of the disk: the lines of each block of
// records are formed in one piece of memory and written at once; the texts of a value are formed
// once for the values that come again and again (the few rasters of a result file, the counts
// its pairs share).

// A growing piece of text, appended to at the speed of a copy: the lines of many records.
class TextPiece {
 public:
  void Clear() { size_ = 0; }
  std::string_view View() const { return {data_.get(), size_}; }

  TextPiece& Append(std::string_view text) {
    Reserve(text.size());
    std::memcpy(data_.get() + size_, text.data(), text.size());
    size_ += text.size();
    return *this;
  }
  TextPiece& Append(char c) {
    Reserve(1);
    data_[size_++] = c;
    return *this;
  }
  // The text right-aligned in `width` characters, and after at least one blank: a longer text
  // (a real of a damaged record in all its digits) widens its column rather than running into
  // the one before it, where "4" and "2.69e-08" would read as 42.69e-08.
  TextPiece& Padded(std::string_view text, std::size_t width) {
    const std::size_t blanks = text.size() < width ? width - text.size() : 1;
    Reserve(blanks + text.size());
    std::memset(data_.get() + size_, ' ', blanks);
    std::memcpy(data_.get() + size_ + blanks, text.data(), text.size());
    size_ += blanks + text.size();
    return *this;
  }

 private:
  void Reserve(std::size_t more) {
    if (more > capacity_ - size_) Grow(more);
  }
  void Grow(std::size_t more);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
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
    bool large = false;  // the whole text is longer than `whole` holds: formed each time, in `large_`
    std::uint8_t wholeLength = 0;  // 0 where no double holds the exponential
    std::uint8_t roundTripLength = 0;
    char roundTrip[32] = {};
    char whole[24] = {};  // the whole numbers below 2^62
  };
  static constexpr std::size_t kEntries = 256;
  Entry entries_[kEntries];
  char large_[320] = {};  // the whole text of the largest double has 309 digits
  char number_[24] = {};
};

// One cache a column, so that the texts of a record's two values stand side by side.
struct RecordTexts {
  ValueTextCache rasters, counts;
};

// Appends the lines of the record numbered `number` (from 0, in the file) to `text`.
using RecordLineWriter =
    std::function<void(TextPiece& text, const ResultRecord& record, std::int64_t number, RecordTexts& texts)>;

// Hands the blocks of records in file order to the visitor (a scan of a result file).
using RecordBlockScan = std::function<void(const ResultRecordBlockVisitor& visit)>;

// Writes the lines of every record of the scan to `out`, in file order, a block at a time.
void WriteRecordLines(const RecordBlockScan& scan, const RecordLineWriter& writeLines, std::ostream& out);
