#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The names the import makes from the stems of image files (an archive frame's
// "hmi.Ic_45s.2014.01.01_00_01_30_TAI.continuum"), at most 16 characters, so that the image's
// result file NAME.DAT keeps its extension within the window's 20-character file names.

inline constexpr std::size_t kImportedNameLength = 16;

// The stem in capitals when that is a valid image name of at most 16 characters. Otherwise a
// name that ends in six letters and digits of the stem's hash (StemHash) and begins:
// - where the stem holds a date and a time (TimeInStem), with the stem's first run of two or
//   more letters outside them (its first 3, in capitals), '_' and the time: "HMI_000130" and the hash, so that
//   the time lies within the 12 characters the S command lists;
// - otherwise with the stem's first 9 bytes in capitals, every one a name cannot hold turned
//   into '_', then '_' and the hash.
// The same stem gives the same name on every machine, so parallel imports of a series agree.
std::string ImportedNameOfStem(std::string_view stem);

// Six characters of 0-9A-Z: the FNV-1a 64-bit hash of the stem's bytes (offset basis
// 0xCBF29CE484222325, prime 0x100000001B3) modulo 36^6, written in base 36, most significant
// digit first. Two distinct stems of a folder of n frames share a hash with a probability of at
// most n (n - 1) / 2 / 36^6: for n = 1000, 499500 / 2176782336 = 2.3e-4, under 1e-3. (Five
// digits would give 8.3e-3.)
std::string StemHash(std::string_view stem);

// The time of day a stem's date and time give, as digits "HHMMSS" (or "HHMM" when the stem gives
// no seconds): a date YYYY MM DD (year 1900..2099, month 01..12, day 01..31, each part apart from
// the next by one of - _ . or nothing, the same between both) not after a digit, then one or two
// of - _ . T t and a blank, then HH MM and optionally SS (00..23, 00..59, 00..60, apart by one
// of - _ . : or nothing). Nothing when the stem holds no such date and time. `at` and `length`
// receive where the date and time lie in the stem.
struct StemTime {
  std::string digits;
  std::size_t at = 0, length = 0;
};
std::optional<StemTime> TimeInStem(std::string_view stem);
