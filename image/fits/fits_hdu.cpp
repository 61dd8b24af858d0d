/*
 * Turns a checked header into the structure of its HDU: its kind, its axes, the size of its data
 * unit and whether it holds an image. ReadFitsHdu takes the mandatory keywords by card position,
 * each found from the count of axes before it, and looks up the optional ones by name. Callers
 * find the next header by the size computed here, so a negative or overflowing count is refused
 * instead of stored. ImageAxes, HoldsImage and Description then work from the filled structure
 * alone, without the header.
 */
#include "image/fits/fits_hdu.h"

#include <algorithm>

namespace {

// The mandatory keyword expected as card `index` (from 0), read as an integer.
Outcome<std::int64_t> MandatoryInteger(const CheckedFitsHeader& header, std::size_t index, const std::string& keyword) {
  // The bound is tested first, so a header that stops early is refused like one with its cards out
  // of order. Messages count cards from 1: NAXIS2 is expected at index 4 and reported as card 5.
  if (index >= header.CardCount() || CardKeyword(header.Card(index)) != keyword)
    return Failure{"no " + keyword + " as card " + std::to_string(index + 1) + ", where the FITS standard puts it"};
  const std::optional<std::string_view> value = CardValue(header.Card(index));
  const std::optional<std::int64_t> number = value ? FitsInteger(*value) : std::nullopt;
  if (!number) return Failure{keyword + " = " + std::string(value.value_or("")) + " is no whole number"};
  return *number;
}

// The optional keyword read as an integer: absent, a number, or no number (a refusal).
Outcome<std::optional<std::int64_t>> OptionalInteger(const CheckedFitsHeader& header, const std::string& keyword) {
  const std::optional<std::string_view> value = HeaderValue(header, keyword);
  // An absent keyword is a success with an empty optional, which lets the caller apply its own
  // default. Only a value that is present but not a whole number is a failure.
  if (!value) return std::optional<std::int64_t>();
  const std::optional<std::int64_t> number = FitsInteger(*value);
  if (!number) return Failure{keyword + " = " + std::string(*value) + " is no whole number"};
  return std::optional<std::int64_t>(number);
}

// The builtins return true on overflow, hence the negation. They store the wrapped result even
// then, so a caller must give up on false and not use the value.
bool Multiply(std::int64_t* product, std::int64_t factor) { return !__builtin_mul_overflow(*product, factor, product); }
bool Add(std::int64_t* sum, std::int64_t term) { return !__builtin_add_overflow(*sum, term, sum); }

// An unknown extension name is not refused: its mandatory keywords still give its size, so the
// walk through the file can step over it.
FitsHduKind KindOfExtension(const std::string& name) {
  if (name == "IMAGE" || name == "IUEIMAGE") return FitsHduKind::Image;
  if (name == "BINTABLE" || name == "A3DTABLE") return FitsHduKind::BinaryTable;
  if (name == "TABLE") return FitsHduKind::AsciiTable;
  return FitsHduKind::OtherExtension;
}

// The axes of the tile-compressed image a binary table holds, when ZNAXIS and ZNAXISn say them.
std::vector<std::int64_t> CompressedAxes(const CheckedFitsHeader& header) {
  constexpr std::int64_t kMostCompressedAxes = 6;  // what CFITSIO decompresses
  const std::optional<std::string_view> count = HeaderValue(header, "ZNAXIS");
  const std::optional<std::int64_t> axes = count ? FitsInteger(*count) : std::nullopt;
  // An empty list stands for axes that could not be read. HoldsImage answers true for it, so such
  // an HDU can still be chosen.
  if (!axes || *axes < 1 || *axes > kMostCompressedAxes) return {};
  std::vector<std::int64_t> sizes;
  for (std::int64_t axis = 1; axis <= *axes; ++axis) {
    const std::optional<std::string_view> value = HeaderValue(header, "ZNAXIS" + std::to_string(axis));
    const std::optional<std::int64_t> size = value ? FitsInteger(*value) : std::nullopt;
    // One missing or negative size drops the whole list, so no caller sees a part of the axes. A
    // size of 0 is kept here and turned down by HoldsImage.
    if (!size || *size < 0) return {};
    sizes.push_back(*size);
  }
  return sizes;
}

}  // namespace

const std::vector<std::int64_t>& FitsHdu::ImageAxes() const {
  // Static, because the method returns a reference and needs an empty list that outlives the call.
  // The other two lists belong to the HDU, and the reference to them is valid only as long as it
  // is.
  static const std::vector<std::int64_t> kNone;
  // This must come before the test of the kind: a tile-compressed image is a binary table by kind
  // and would otherwise have no axes.
  if (tileCompressed) return compressedAxes;
  if (randomGroups || (kind != FitsHduKind::Primary && kind != FitsHduKind::Image)) return kNone;
  return axes;
}

bool FitsHdu::HoldsImage() const {
  // A tile-compressed image whose axes cannot be read is refused by the reader of its tiles.
  if (tileCompressed && compressedAxes.empty()) return true;
  const std::vector<std::int64_t>& sizes = ImageAxes();
  // One axis of 0 makes the image empty: 100 x 100 x 0 holds no pixel, though it has three axes.
  return sizes.size() >= 2 && std::all_of(sizes.begin(), sizes.end(), [](std::int64_t size) { return size > 0; });
}

std::string FitsHdu::Description() const {
  if (tileCompressed) return "a tile-compressed image of " + std::to_string(compressedAxes.size()) + " axes";
  switch (kind) {
    case FitsHduKind::BinaryTable: return "a binary table";
    case FitsHduKind::AsciiTable: return "an ASCII table";
    case FitsHduKind::OtherExtension: return "an extension of another kind than an image";
    case FitsHduKind::Primary:
    case FitsHduKind::Image: break;
  }
  if (randomGroups) return "random groups";
  if (axes.empty()) return kind == FitsHduKind::Primary ? "an empty primary HDU (NAXIS = 0)" : "an empty image (NAXIS = 0)";
  // Tables and random groups have returned by now and sizes are never negative, so two axes or
  // more without an image mean that one of them is 0.
  if (!HoldsImage() && axes.size() >= 2) return "an image with an axis of no pixels";
  return "an image of " + std::to_string(axes.size()) + (axes.size() == 1 ? " axis" : " axes");
}

Outcome<FitsHdu> ReadFitsHdu(const CheckedFitsHeader& header, bool primary) {
  FitsHdu hdu;
  const std::string first = primary ? "SIMPLE" : "XTENSION";
  if (header.CardCount() == 0 || CardKeyword(header.Card(0)) != first)
    return Failure{"the header does not start with " + first};
  const std::optional<std::string_view> firstValue = CardValue(header.Card(0));
  if (primary) {
    // This asks whether the value parses as a logical, not which one it is: F passes as T does.
    if (!firstValue || !FitsLogical(*firstValue)) return Failure{"SIMPLE is no logical value"};
  } else {
    const std::optional<std::string> name = firstValue ? FitsString(*firstValue) : std::nullopt;
    if (!name) return Failure{"XTENSION names no extension"};
    hdu.kind = KindOfExtension(*name);
  }
  const Outcome<std::int64_t> bitpix = MandatoryInteger(header, 1, "BITPIX");
  if (!bitpix) return Failure{bitpix.reason()};
  static constexpr std::int64_t kBitpix[] = {8, 16, 32, 64, -32, -64};
  if (std::find(std::begin(kBitpix), std::end(kBitpix), *bitpix) == std::end(kBitpix))
    return Failure{"BITPIX = " + std::to_string(*bitpix) + " is no FITS pixel type (8, 16, 32, 64, -32 or -64)"};
  hdu.bitpix = static_cast<int>(*bitpix);
  const Outcome<std::int64_t> naxis = MandatoryInteger(header, 2, "NAXIS");
  if (!naxis) return Failure{naxis.reason()};
  // This range bounds the loop below and keeps the card indexes made from NAXIS small and
  // positive.
  if (*naxis < 0 || *naxis > kMostStandardFitsAxes)
    return Failure{"NAXIS = " + std::to_string(*naxis) + " is not 0 to " + std::to_string(kMostStandardFitsAxes)};
  for (std::int64_t axis = 1; axis <= *naxis; ++axis) {
    const std::string keyword = "NAXIS" + std::to_string(axis);
    // Cards 0 to 2 are SIMPLE or XTENSION, BITPIX and NAXIS, so NAXIS1 is at index 3.
    const Outcome<std::int64_t> size = MandatoryInteger(header, static_cast<std::size_t>(2 + axis), keyword);
    if (!size) return Failure{size.reason()};
    if (*size < 0) return Failure{keyword + " = " + std::to_string(*size) + " is below 0"};
    hdu.axes.push_back(*size);
  }
  // The card after the last axis: with NAXIS = 2, PCOUNT is expected at index 5 and GCOUNT at 6.
  const std::size_t next = static_cast<std::size_t>(3 + *naxis);
  if (!primary) {
    const Outcome<std::int64_t> pcount = MandatoryInteger(header, next, "PCOUNT");
    if (!pcount) return Failure{pcount.reason()};
    const Outcome<std::int64_t> gcount = MandatoryInteger(header, next + 1, "GCOUNT");
    if (!gcount) return Failure{gcount.reason()};
    hdu.pcount = *pcount;
    hdu.gcount = *gcount;
    if (hdu.kind == FitsHduKind::Image && (hdu.pcount != 0 || hdu.gcount != 1))
      return Failure{"an IMAGE extension with PCOUNT = " + std::to_string(hdu.pcount) + " and GCOUNT = " +
                     std::to_string(hdu.gcount) + " (the FITS standard requires 0 and 1)"};
    if (hdu.pcount < 0 || hdu.gcount < 0)
      return Failure{"PCOUNT = " + std::to_string(hdu.pcount) + " and GCOUNT = " + std::to_string(hdu.gcount) +
                     " (neither may be below 0)"};
  } else {
    const std::optional<std::string_view> groups = HeaderValue(header, "GROUPS");
    // GROUPS = T counts only together with a first axis of 0; without that the HDU is read as a
    // plain primary array.
    hdu.randomGroups = !hdu.axes.empty() && hdu.axes[0] == 0 && groups && FitsLogical(*groups).value_or(false);
    if (hdu.randomGroups) {
      const Outcome<std::optional<std::int64_t>> pcount = OptionalInteger(header, "PCOUNT");
      if (!pcount) return Failure{pcount.reason()};
      const Outcome<std::optional<std::int64_t>> gcount = OptionalInteger(header, "GCOUNT");
      if (!gcount) return Failure{gcount.reason()};
      // The defaults amount to one group without parameters, the same values the structure starts
      // with.
      hdu.pcount = pcount->value_or(0);
      hdu.gcount = gcount->value_or(1);
      if (hdu.pcount < 0 || hdu.gcount < 0) return Failure{"random groups with a PCOUNT or GCOUNT below 0"};
    }
  }
  // The data unit: |BITPIX| / 8 x GCOUNT x (PCOUNT + NAXIS1 x ... x NAXISn), the first axis
  // left out of random groups; none when NAXIS is 0.
  std::int64_t elements = hdu.axes.empty() ? 0 : 1;
  // The first axis of random groups is 0 and would make the whole product 0, so it is skipped.
  for (std::size_t axis = hdu.randomGroups ? 1 : 0; axis < hdu.axes.size(); ++axis)
    if (!Multiply(&elements, hdu.axes[axis])) return Failure{"a data unit larger than can be counted"};
  std::int64_t bytes = elements;
  // For a plain primary HDU PCOUNT and GCOUNT are not read, and the product of the axes is the
  // whole count. A table with NAXIS1 = 24, NAXIS2 = 10, PCOUNT = 500 and GCOUNT = 1 has 240 + 500
  // = 740 elements.
  if (!primary || hdu.randomGroups) {
    if (!Add(&bytes, hdu.pcount) || !Multiply(&bytes, hdu.gcount)) return Failure{"a data unit larger than can be counted"};
    // With NAXIS = 0 there is no data unit, even when PCOUNT is above 0.
    if (hdu.axes.empty()) bytes = 0;
  }
  // One block is added only to prove that there is room for it, and is taken off again below.
  // PaddedDataBytes can then round up without overflow: a 16-bit image of 100 x 50 has 10000
  // bytes, padded to 4 blocks or 11520.
  if (!Multiply(&bytes, std::abs(hdu.bitpix) / 8) || !Add(&bytes, static_cast<std::int64_t>(kFitsBlock)))
    return Failure{"a data unit larger than can be counted"};
  hdu.dataBytes = bytes - static_cast<std::int64_t>(kFitsBlock);
  // An EXTNAME that is no string does not refuse the file; the HDU just stays unnamed and cannot
  // be chosen by name.
  if (const std::optional<std::string_view> name = HeaderValue(header, "EXTNAME")) hdu.extname = FitsString(*name).value_or("");
  if (hdu.kind == FitsHduKind::BinaryTable) {
    const std::optional<std::string_view> zimage = HeaderValue(header, "ZIMAGE");
    // ZIMAGE is looked at in binary tables only, so tileCompressed implies that kind.
    hdu.tileCompressed = zimage && FitsLogical(*zimage).value_or(false);
    if (hdu.tileCompressed) hdu.compressedAxes = CompressedAxes(header);
  }
  return hdu;
}
