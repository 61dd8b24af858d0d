/*
 * Walks a FITS file from header to header and picks the one HDU that a choice names. FindFitsHdu
 * gathers a header's raw blocks, has its cards checked and turned into a structure, and uses the
 * data size in that structure to step over the data unit to the next header. The walk goes on
 * after the choice is met, so that later headers are checked and their images counted too. Reads
 * are made by offset, so the descriptor's own position neither matters nor moves.
 */
#include "image/fits/fits_file.h"

#include <cerrno>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace {

// A longer header is taken as a damaged one (36 cards a block: over 360,000 keywords).
constexpr std::int64_t kLargestHeaderBlocks = 10000;

// A single pread may give less than was asked for, so this loops until `size` bytes are in. A
// count below `size` therefore means the end of the file, and -1 an error whose errno is left for
// the caller.
std::int64_t ReadAt(int fd, char* data, std::int64_t size, std::int64_t offset) {
  std::int64_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, data + done, static_cast<std::size_t>(size - done), offset + done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += got;
  }
  return done;
}

bool BlockHoldsEnd(const char* block) {
  // Only card starts are looked at, so the word END inside a value or comment does not count. The
  // five blanks compared with it keep out longer keywords that begin with END.
  for (std::size_t card = 0; card < kFitsBlock; card += kFitsCard)
    if (std::string_view(block + card, 8) == "END     ") return true;
  return false;
}

enum class RawHeader { Complete, Absent, Unended, Unreadable };

// The header that starts at `offset`: whole blocks up to the one with the END card.
RawHeader ReadHeaderBlocks(int fd, std::int64_t offset, std::string* header) {
  char block[kFitsBlock];
  for (std::int64_t blocks = 0; blocks < kLargestHeaderBlocks; ++blocks) {
    const std::int64_t got = ReadAt(fd, block, kFitsBlock, offset + blocks * static_cast<std::int64_t>(kFitsBlock));
    if (got < 0) return RawHeader::Unreadable;
    if (got == 0 && blocks == 0) return RawHeader::Absent;
    header->append(block, static_cast<std::size_t>(got));
    // The part of a block is appended before this return, so the caller can still check the cards
    // that are there.
    if (got < static_cast<std::int64_t>(kFitsBlock)) return RawHeader::Unended;
    if (BlockHoldsEnd(block)) return RawHeader::Complete;
  }
  return RawHeader::Unended;
}

}  // namespace

bool FitsHduChoice::Picks(int hduNumber, const FitsHdu& hdu) const {
  // A number goes before a name when both are set. An HDU without an EXTNAME is never picked by
  // name.
  if (number) return *number == hduNumber;
  if (!name.empty()) return !hdu.extname.empty() && ::strcasecmp(name.c_str(), hdu.extname.c_str()) == 0;
  return hdu.HoldsImage();
}

Outcome<FitsHduChoice> ParseFitsHduChoice(const std::string& text) {
  if (text.empty()) return Failure{"needs a number from 0 or an EXTNAME"};
  FitsHduChoice choice;
  if (text.find_first_not_of("0123456789") == std::string::npos) {
    // Six digits at most keep std::stoi within an int. Leading zeros count as digits too, so
    // "0000001" is refused.
    if (text.size() > 6) return Failure{"no FITS file holds so many HDUs"};
    choice.number = std::stoi(text);
  } else {
    choice.name = text;
  }
  return choice;
}

std::string FitsHduName(int number, const std::string& extname) {
  return "HDU " + std::to_string(number) + (extname.empty() ? "" : " (" + extname + ")");
}

Outcome<ChosenFitsHdu> FindFitsHdu(int fd, std::int64_t fileSize, const FitsHduChoice& choice) {
  std::optional<ChosenFitsHdu> chosen;
  int imageHdus = 0;
  std::int64_t offset = 0;
  for (int number = 0; offset < fileSize; ++number) {
    std::string raw;
    const RawHeader read = ReadHeaderBlocks(fd, offset, &raw);
    // errno is still that of the failed pread, as ReadHeaderBlocks returns at once on an error.
    if (read == RawHeader::Unreadable) return Failure{"not a readable FITS file: " + std::string(std::strerror(errno))};
    if (read == RawHeader::Absent) break;
    // What follows the last HDU is no header of an extension.
    if (number > 0 && raw.compare(0, 8, "XTENSION") != 0) break;
    // A file whose first header CFITSIO could not open is no FITS file to it.
    const bool unreadable = number == 0 && (read == RawHeader::Unended || raw.compare(0, 6, "SIMPLE") != 0);
    const std::string where = std::string(unreadable ? "not a readable FITS file: " : "damaged FITS file: ") +
                              FitsHduName(number, "") + ": ";
    const Outcome<CheckedFitsHeader> header = CheckFitsHeaderCards(raw);
    if (!header) return Failure{where + header.reason()};
    const Outcome<FitsHdu> hdu = ReadFitsHdu(*header, number == 0);
    if (!hdu) return Failure{where + hdu.reason()};
    // The tables of a tile-compressed image are judged by the CFITSIO reader's own checks of
    // them, which also find their unended headers and heaps that run past the end of the file.
    if (read == RawHeader::Unended && !(hdu->tileCompressed && !chosen && choice.Picks(number, *hdu)))
      return Failure{where + "a header without its END card"};
    // A complete header is whole blocks, so the data unit starts on a block boundary: after a
    // first header of one block, at byte 2880.
    const std::int64_t dataOffset = offset + static_cast<std::int64_t>(raw.size());
    if (hdu->HoldsImage()) ++imageHdus;
    if (!chosen && choice.Picks(number, *hdu)) {
      // The size is subtracted from the file's rather than added to the offset, so the sum cannot
      // overflow. It is the size without padding: 100 data bytes at 2880 are accepted in a file of
      // 2980 bytes.
      if (!hdu->tileCompressed && dataOffset > fileSize - hdu->dataBytes)
        return Failure{"damaged FITS file: " + FitsHduName(number, hdu->extname) + ": its data unit runs past the end of the file"};
      chosen = ChosenFitsHdu{number, *header, *hdu, dataOffset, 0};
    }
    // Without an END card the start of the data unit is unknown, and so is that of a next header.
    if (read == RawHeader::Unended) break;
    // An HDU that was not chosen may be cut short without refusing the file; the walk just ends
    // there.
    if (hdu->PaddedDataBytes() > fileSize - dataOffset) break;
    offset = dataOffset + hdu->PaddedDataBytes();
  }
  if (!chosen) {
    if (choice.number) return Failure{"--hdu " + std::to_string(*choice.number) + ": the file has no HDU of that number"};
    if (!choice.name.empty()) return Failure{"--hdu " + choice.name + ": the file has no HDU of that EXTNAME"};
    return Failure{"the FITS file holds no image of two axes"};
  }
  // Only a choice by number or name can get here with a table or an empty image, since the default
  // choice asks for HoldsImage itself.
  if (!chosen->hdu.HoldsImage())
    return Failure{FitsHduName(chosen->number, chosen->hdu.extname) + " is " + chosen->hdu.Description() +
                   ", not an image of two axes or more"};
  chosen->imageHdus = imageHdus;
  return *chosen;
}
