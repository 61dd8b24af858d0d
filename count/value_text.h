#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/fits/fits_file.h"
#include "image/grey_mapping.h"

// The text forms of values, as the command line and the Python keywords give them. Each reader
// returns what is wrong with the text, or the empty text when it is accepted and its values are
// stored.

// A comma list of exactly `count` whole decimal numbers (no sign unless `low` is negative), each
// in low..high.
std::string ReadWholeNumbers(std::string_view text, std::size_t count, std::int64_t low, std::int64_t high,
                             std::vector<std::int64_t>* numbers);

// A comma list of exactly `count` finite decimal numbers ("1e3" and "-0.5" included).
std::string ReadRealNumbers(std::string_view text, std::size_t count, std::vector<double>* numbers);

// One whole decimal number in low..high.
std::string ReadWholeNumber(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t* number);

// LO,HI of --levels or --stretch (`kind`), checked by the grey mapping's own rule. The two
// options exclude each other; a second one of the same kind replaces the first.
std::string ReadGreyMapping(std::string_view text, GreyMapping::Kind kind, GreyMapping* mapping);

// The HDU of --hdu: a whole number from 0 (the primary HDU), or any other text an EXTNAME.
std::string ReadHduChoice(const std::string& text, FitsHduChoice* choice);
