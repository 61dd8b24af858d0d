#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/fits/fits_file.h"
#include "image/grey_mapping.h"
#include "platform/outcome.h"

// The text forms of values, as the command line and the Python keywords give them. Each reader
// stores the values of a text it accepts, and fails with what is wrong with it.

// A comma list of exactly `count` whole decimal numbers (no sign unless `low` is negative), each
// in low..high.
Outcome<void> ReadWholeNumbers(std::string_view text, std::size_t count, std::int64_t low, std::int64_t high,
                               std::vector<std::int64_t>* numbers);

// A comma list of exactly `count` finite decimal numbers ("1e3" and "-0.5" included).
Outcome<void> ReadRealNumbers(std::string_view text, std::size_t count, std::vector<double>* numbers);

// One whole decimal number in low..high.
Outcome<void> ReadWholeNumber(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t* number);

// LO,HI of --levels or --stretch (`kind`), checked by the grey mapping's own rule. The two
// options exclude each other; a second one of the same kind replaces the first.
Outcome<void> ReadGreyMapping(std::string_view text, GreyMapping::Kind kind, GreyMapping* mapping);

// The HDU of --hdu: a whole number from 0 (the primary HDU), or any other text an EXTNAME.
Outcome<void> ReadHduChoice(const std::string& text, FitsHduChoice* choice);
