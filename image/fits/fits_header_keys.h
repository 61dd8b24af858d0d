#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "image/fits/fits_cards.h"

// The keyword values of a checked FITS header (fits_cards.h: only its cards written again reach
// the parser), parsed by WCSLIB's fitshdr: quoted strings with doubled quotes
// and the long-string CONTINUE convention, integers and reals. The first occurrence of a
// keyword counts; records that do not parse are left out.
class FitsHeaderKeys {
 public:
  explicit FitsHeaderKeys(const CheckedFitsHeader& header);

  // A keyword's number (an integer or a real); empty when absent or not a number.
  std::optional<double> Number(std::string_view keyword) const;
  // A keyword's string as written (without its quotes and trailing blanks), or its number as
  // written ("6173.0", "171"); empty when absent, blank or of another type.
  std::optional<std::string> Text(std::string_view keyword) const;

 private:
  struct WrittenValue {
    double value = 0;
    std::string written;
  };
  std::map<std::string, std::variant<WrittenValue, std::string>, std::less<>> values_;
};
