#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/fits/fits_cards.h"
#include "image/fits/fits_hdu.h"
#include "platform/outcome.h"

// The HDUs of a FITS file, every header read and checked (fits_cards.h, fits_hdu.h) before a
// byte of any data unit is read, and the one HDU that the import reads chosen among them.

// Which HDU to read: by its number, 0 being the primary HDU (as astropy numbers them), or by
// its EXTNAME (letter case aside, the first of that name); neither: the first HDU that holds
// an image of two axes or more.
struct FitsHduChoice {
  std::optional<int> number;
  std::string name;

  bool Given() const { return number.has_value() || !name.empty(); }
  // Whether HDU `number` of that structure is the one chosen.
  bool Picks(int hduNumber, const FitsHdu& hdu) const;
};

// Parses the text of --hdu and of Python's hdu=: a whole number from 0 is a number, any other
// text an EXTNAME.
Outcome<FitsHduChoice> ParseFitsHduChoice(const std::string& text);

struct ChosenFitsHdu {
  int number = 0;  // from 0, the primary HDU
  CheckedFitsHeader header;
  FitsHdu hdu;
  std::int64_t dataOffset = 0;  // where its data unit starts in the file
  int imageHdus = 0;            // how many HDUs of the file hold an image of two axes or more
};

// Reads the headers of the FITS file open at `fd` (`fileSize` bytes) one HDU after another, up
// to the end of the file or to what is no extension's header (the standard lets other records
// follow the last HDU), and answers the HDU chosen. A header that breaks the standard, one that
// does not end, a data unit of the chosen HDU that runs past the end of the file, or a choice
// that names no HDU of an image refuses the file with the reason ("HDU 2: NAXIS = 1000 is not
// 0 to 999").
Outcome<ChosenFitsHdu> FindFitsHdu(int fd, std::int64_t fileSize, const FitsHduChoice& choice);

// "HDU 1 (MASK)", or "HDU 0" for an HDU without an EXTNAME.
std::string FitsHduName(int number, const std::string& extname);
