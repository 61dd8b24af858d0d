#include "core/real6.h"

#include <bit>
#include <cmath>

namespace {

constexpr int kExponentBias = 129;
constexpr int kFractionBits = 39;
constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kFractionBits;
constexpr std::uint64_t kFractionMask = kHiddenBit - 1;
constexpr std::uint8_t kSignBit = 0x80;

Real6 Pack(int exponent, std::uint64_t fraction, bool negative) {
  Real6 bytes{};
  bytes[0] = static_cast<std::uint8_t>(exponent);
  for (int k = 1; k <= 5; ++k) {
    bytes[k] = static_cast<std::uint8_t>(fraction & 0xFF);
    fraction >>= 8;
  }
  if (negative) bytes[5] |= kSignBit;
  return bytes;
}

// Rounds a value in [0, 2^53) to the nearest integer, ties to even, whatever the floating-point
// rounding mode in force.
std::uint64_t RoundToNearestEven(double value) {
  const double whole = std::floor(value);
  const double rest = value - whole;  // exact: both lie far inside the double's precision
  auto result = static_cast<std::uint64_t>(whole);
  if (rest > 0.5 || (rest == 0.5 && (result & 1) != 0)) ++result;
  return result;
}

}  // namespace

Real6 EncodeReal6(double value) {
  if (std::isnan(value) || value == 0) return Real6{};
  const bool negative = std::signbit(value);
  const Real6 largest = Pack(255, kFractionMask, negative);
  if (std::isinf(value)) return largest;

  // |value| = m * 2^binaryExponent with m in [0.5, 1), so the mantissa 2m lies in [1, 2).
  int binaryExponent = 0;
  const double m = std::frexp(std::fabs(value), &binaryExponent);
  std::uint64_t mantissa = RoundToNearestEven(std::ldexp(m, kFractionBits + 1));
  int exponent = binaryExponent - 1 + kExponentBias;
  if (mantissa == 2 * kHiddenBit) {  // rounding carried into the next power of two
    mantissa = kHiddenBit;
    ++exponent;
  }
  if (exponent < 1) return Real6{};
  if (exponent > 255) return largest;
  return Pack(exponent, mantissa & kFractionMask, negative);
}

// Every Real6 value is exactly a double: its 39 fraction bits become the top of the double's 52,
// and its exponents (-128..126) lie well inside the double's range, so the bits are moved across
// without any arithmetic. Result files of millions of records decode at memory speed.
double DecodeReal6(const Real6& bytes) { return DecodeReal6At(bytes.data()); }

double DecodeReal6At(const std::uint8_t* bytes) {
  const int exponent = bytes[0];
  if (exponent == 0) return 0.0;
  const std::uint64_t fraction = std::uint64_t{bytes[1]} | std::uint64_t{bytes[2]} << 8 |
                                 std::uint64_t{bytes[3]} << 16 | std::uint64_t{bytes[4]} << 24 |
                                 std::uint64_t{bytes[5]} << 32;
  constexpr int kDoubleFractionBits = 52;
  constexpr int kDoubleExponentBias = 1023;
  const std::uint64_t sign = (bytes[5] & kSignBit) != 0 ? std::uint64_t{1} << 63 : 0;
  const auto doubleExponent = static_cast<std::uint64_t>(exponent - kExponentBias + kDoubleExponentBias);
  return std::bit_cast<double>(sign | doubleExponent << kDoubleFractionBits |
                               (fraction & kFractionMask) << (kDoubleFractionBits - kFractionBits));
}
