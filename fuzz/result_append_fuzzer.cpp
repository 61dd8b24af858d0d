// Arbitrary bytes as an image's result file, then what appends to it and takes back from it:
// `count --append`'s append by name, the window's V (its append to the open file) and U (its
// take-back, answered with A), with another program's pair appended between V and U or not, as
// the input's first byte says. Whether the file is a result file is judged here again, from the
// rule's own words and a Real6 decoding of this file's own: a file that is plainly one takes
// the pair after its last whole record, a file that is plainly none keeps every byte, and no
// path leaves anything else. U takes back the window's own pair only while it is the file's
// last, and leaves the file then as it was before the V, down to its last whole record.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/measure.h"
#include "analysis/take_back.h"
#include "core/app_state.h"
#include "core/result_append.h"
#include "core/result_file.h"
#include "core/result_records.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_headless.h"
#include "fuzz/support/fuzz_scratch.h"

namespace {

constexpr std::size_t kRecord = 12;

// A record's two reals: byte 0 the exponent (biased by 129; 0 is zero), bytes 1..5 the 39 bits
// of the fraction under the sign, least significant byte first. Answers the value and, in
// `unit`, the value of its fraction's last place.
double Real(const std::uint8_t* bytes, double* unit) {
  if (bytes[0] == 0) {
    *unit = 0;
    return 0;
  }
  std::uint64_t fraction = 0;
  for (int k = 5; k >= 1; --k) fraction = fraction << 8 | bytes[k];
  const bool negative = (fraction >> 39) & 1;
  fraction &= (std::uint64_t{1} << 39) - 1;
  const int exponent = bytes[0] - 129;
  *unit = std::ldexp(1.0, exponent - 39);
  const double value = std::ldexp(1.0 + std::ldexp(static_cast<double>(fraction), -39), exponent);
  return negative ? -value : value;
}

enum class Verdict { Yes, No, Unclear };

// Whether `value` is the logarithm of a whole number 1..most, as a measurement writes it: within
// 8 units of its last place of the logarithm it plainly is, beyond 16 units plainly not; the
// program may decide either way between.
Verdict LogarithmOfWhole(double value, double unit, double most) {
  if (value == 0) return Verdict::Yes;
  if (!(value > 0) || value > std::log(most) + 1) return Verdict::No;
  const double nearest = std::round(std::exp(value));
  Verdict best = Verdict::No;
  for (double whole = std::max(1.0, nearest - 1); whole <= std::min(most, nearest + 1); ++whole) {
    const double gap = std::abs(value - std::log(whole));
    if (gap <= 8 * unit) return Verdict::Yes;
    if (gap <= 16 * unit) best = Verdict::Unclear;
  }
  return best;
}

Verdict Both(Verdict a, Verdict b) {
  if (a == Verdict::No || b == Verdict::No) return Verdict::No;
  return a == Verdict::Yes && b == Verdict::Yes ? Verdict::Yes : Verdict::Unclear;
}

// Empty, or whole pairs of records of whole rasters 1..32768 and whole counts of at least 1
// (and at most the largest image's pixels), perhaps followed by a cut-short record.
Verdict IsResultFile(std::string_view file) {
  const std::size_t records = file.size() / kRecord, tail = file.size() % kRecord;
  if (records % 2 != 0 || (records == 0 && tail != 0)) return Verdict::No;
  Verdict verdict = Verdict::Yes;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
  for (std::size_t r = 0; r < records && verdict != Verdict::No; ++r) {
    double rUnit = 0, nUnit = 0;
    const double lnR = Real(bytes + r * kRecord, &rUnit);
    const double lnN = Real(bytes + r * kRecord + 6, &nUnit);
    verdict = Both(verdict, Both(LogarithmOfWhole(lnR, rUnit, 32768), LogarithmOfWhole(lnN, nUnit, 1 << 27)));
  }
  return verdict;
}

std::string PairBytes(const ResultRecord& first, const ResultRecord& second) {
  const auto pair = EncodeResultPair(first, second);
  return {pair.begin(), pair.end()};
}

std::string WholeRecordsOf(std::string_view file) { return std::string(file.substr(0, file.size() / kRecord * kRecord)); }

const ResultRecord kCountFirst{std::log(32.0), std::log(7.0)}, kCountSecond{std::log(16.0), std::log(20.0)};
const ResultRecord kOtherFirst{std::log(64.0), std::log(3.0)}, kOtherSecond{std::log(2.0), std::log(900.0)};

// count --append by the file's name.
void CheckCountAppend(const FuzzScratch& scratch, std::string_view file, Verdict verdict) {
  scratch.WriteFile("F.DAT", file);
  const auto error = AppendResultPair("F.DAT", kCountFirst, kCountSecond);
  const std::string after = scratch.ReadFile("F.DAT");
  if (error) {
    Require(error->step == ResultAppendError::Step::Refused, "count's append fails only by refusing: " + error->text);
    Require(verdict != Verdict::Yes, "count's append takes a result file");
    Require(after == file, "a refused file keeps every byte");
  } else {
    Require(verdict != Verdict::No, "count's append refuses what is no result file");
    Require(after == WholeRecordsOf(file) + PairBytes(kCountFirst, kCountSecond), "the pair follows the last whole record");
  }
}

// The window: V's append to the open file, perhaps another program's pair, then U answered A.
void CheckWindow(const FuzzScratch& scratch, std::string_view file, Verdict verdict, bool othersPair) {
  scratch.WriteFile("F.DAT", file);
  HeadlessCommandSession session("a");
  AppState& app = App();
  app.imageName = "F";
  app.resultFileName = "F.DAT";
  OpenResultFile(app.resultFileName);
  app.resultFileOpen = true;
  app.raster1 = 8, app.raster2 = 4, app.count1 = 1000, app.count2 = 3000;
  const std::string measurement = PairBytes({std::log(8.0), std::log(1000.0)}, {std::log(4.0), std::log(3000.0)});
  try {
    AppendResults();
    const std::string afterV = scratch.ReadFile("F.DAT");
    const bool appended = afterV != file;
    if (appended) {
      Require(verdict != Verdict::No, "V refuses what is no result file");
      Require(afterV == WholeRecordsOf(file) + measurement, "V's pair follows the last whole record");
    } else {
      Require(verdict != Verdict::Yes, "V takes a result file");
      Require(!HoldsOwnAppendedPair(), "a refused V has nothing to take back");
    }
    std::string expected = appended ? WholeRecordsOf(file) : std::string(file);
    if (othersPair && appended) {
      Require(!AppendResultPair("F.DAT", kOtherFirst, kOtherSecond), "another program appends to the result file");
      expected = afterV + PairBytes(kOtherFirst, kOtherSecond);
    }
    TakeBackMeasurement();
    Require(scratch.ReadFile("F.DAT") == expected,
            othersPair ? "U keeps another program's pair and the window's before it" : "U takes back the window's own pair");
    Require(ResultFilePosition() == ResultRecordCount(), "the result file is left at its end");
    CloseResultFile();
  } catch (const ProgramEnd& end) {
    Require(false, "appending to and taking back from a file of one's own ends nothing: " + end.consoleLines);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsInStartDirectory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const FuzzScratch scratch;
  const ScratchVisit visit(scratch);
  const bool othersPair = (data[0] & 1) != 0;
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Verdict verdict = IsResultFile(file);
  CheckCountAppend(scratch, file, verdict);
  CheckWindow(scratch, file, verdict, othersPair);
  Require(scratch.NothingBesideWork(), "nothing is written outside the working folder");
  return 0;
}
