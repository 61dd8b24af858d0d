#pragma once

#include <array>
#include <cstdint>

// The 6-byte real of the result file: byte 0 the exponent e (bias 129, 0 means the value 0),
// bytes 1..5 a little-endian 40-bit field whose top bit is the sign and whose other 39 bits are
// the fraction f; the value is (-1)^s * (1 + f / 2^39) * 2^(e - 129).
using Real6 = std::array<std::uint8_t, 6>;

// Rounds to the nearest 39-bit fraction. Zero, magnitudes below 2^-128 and NaN become six zero
// bytes; magnitudes too large for the format, infinities included, become the largest value of
// their sign.
Real6 EncodeReal6(double value);

// Every byte pattern has a value; nothing here is undefined.
double DecodeReal6(const Real6& bytes);
// The same for the six bytes at `bytes`, read where they lie (in a file's buffer, say).
double DecodeReal6At(const std::uint8_t* bytes);
