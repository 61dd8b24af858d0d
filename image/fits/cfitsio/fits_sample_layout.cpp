#include "image/fits/cfitsio/fits_sample_layout.h"

#include <cstring>

std::string FitsKindOf(int equivalentType) {
  switch (equivalentType) {
    case BYTE_IMG: return "8-bit";
    case SBYTE_IMG: return "8-bit signed";
    case SHORT_IMG: return "16-bit";
    case USHORT_IMG: return "16-bit unsigned";
    case LONG_IMG: return "32-bit integer";
    case ULONG_IMG: return "32-bit unsigned";
    case LONGLONG_IMG: return "64-bit integer";
    case FLOAT_IMG: return "32-bit float";
    case DOUBLE_IMG: return "64-bit float";
  }
  return "FITS";
}

FitsSampleLayout FitsLayoutOf(fitsfile* file, int storedType, int equivalentType, bool compressed) {
  const double scale = FitsKeyValue<double>(file, TDOUBLE, "BSCALE").value_or(1);
  const double zero = FitsKeyValue<double>(file, TDOUBLE, "BZERO").value_or(0);
  const std::optional<LONGLONG> blank = storedType > 0 ? FitsKeyValue<LONGLONG>(file, TLONGLONG, "BLANK") : std::nullopt;
  FitsSampleLayout layout;
  // Integers that stay integers under BSCALE and BZERO: read scaled by CFITSIO, the blank
  // value scaled with them.
  const auto folded = [&](SampleType type, int datatype) {
    layout.type = type;
    layout.datatype = datatype;
    if (blank) layout.blank = static_cast<std::int64_t>(static_cast<double>(*blank) * scale + zero);
    return layout;
  };
  const auto real = [&](SampleType type, int datatype) {
    layout.type = type;
    layout.datatype = datatype;
    // CFITSIO's test for undefined reals would turn a plain image's infinities into NaN; the
    // undefined pixels of a compressed or an integer image are only known through it.
    layout.nullsAsNaN = compressed || storedType > 0;
    return layout;
  };
  switch (equivalentType) {
    case BYTE_IMG: return folded(SampleType::U8, TBYTE);
    case SBYTE_IMG:
    case SHORT_IMG: return folded(SampleType::I16, TSHORT);
    case USHORT_IMG: return folded(SampleType::U16, TUSHORT);
    case LONG_IMG: return folded(SampleType::I32, TINT);
    case ULONG_IMG:
    case LONGLONG_IMG: return real(SampleType::F64, TDOUBLE);
  }
  // Real values: stored reals, or integers with a scale that makes them reals, which are kept
  // as they are stored when the plane can hold them so.
  if (storedType > 0 && storedType <= LONG_IMG && !compressed) {
    layout.stored = true;
    layout.scale = scale;
    layout.zero = zero;
    if (blank) layout.blank = *blank;
    layout.type = storedType == BYTE_IMG ? SampleType::U8 : storedType == SHORT_IMG ? SampleType::I16 : SampleType::I32;
    layout.datatype = storedType == BYTE_IMG ? TBYTE : storedType == SHORT_IMG ? TSHORT : TINT;
    return layout;
  }
  if (storedType == FLOAT_IMG && scale == 1 && zero == 0) return real(SampleType::F32, TFLOAT);
  return real(SampleType::F64, TDOUBLE);
}

std::string FitsHeaderCards(fitsfile* file) {
  int status = 0, cards = 0;
  char* text = nullptr;
  if (fits_convert_hdr2str(file, 0, nullptr, 0, &text, &cards, &status) != 0) {
    fits_clear_errmsg();
    return {};
  }
  std::string header(text);
  fits_free_memory(text, &status);
  return header;
}

void ReverseRows(std::byte* rows, std::size_t rowBytes, int count, std::byte* spare) {
  for (int top = 0, bottom = count - 1; top < bottom; ++top, --bottom) {
    std::byte* upper = rows + static_cast<std::size_t>(top) * rowBytes;
    std::byte* lower = rows + static_cast<std::size_t>(bottom) * rowBytes;
    std::memcpy(spare, upper, rowBytes);
    std::memcpy(upper, lower, rowBytes);
    std::memcpy(lower, spare, rowBytes);
  }
}
