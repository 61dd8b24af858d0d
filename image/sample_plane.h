#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/sample_view.h"

// The samples of a one-band picture as a reader delivers them: at the source's own type, row 0
// at the top (a FITS image turned so that its first row is the bottom row), rows packed one
// after the other in the machine's byte order. The physical value of a stored sample s is
// zero + scale * s. A pixel is undefined when its sample is NaN (real types) or equals `blank`
// (integer types, when the source names a blank value); readers keep every other marking of a
// missing pixel in one of these two forms.
struct SamplePlane {
  SampleType type = SampleType::U8;
  int width = 0;
  int height = 0;
  std::vector<std::byte> samples;  // width * height samples of `type`
  double scale = 1;
  double zero = 0;
  std::optional<std::int64_t> blank;
  std::string kind;    // what the samples are, for the description: "16-bit", "32-bit float", ...
  std::string header;  // FITS: every card of the HDU read, 80 characters each; empty for other formats
  // The source counts its rows from the bottom (FITS): row 0 here is its last row.
  bool rowsFromBottom = false;
  // FITS: the HDU read, numbered from 0 (the primary HDU), and its EXTNAME, where the file had
  // HDUs to choose from (an image after the primary HDU, or one of several); -1 and empty else.
  int hdu = -1;
  std::string hduName;
  // What the reader left unread or out, one line each, for a note to the user: the other images
  // of the file, the other planes of a cube, header cards left out.
  std::vector<std::string> notes;

  // A plane of width x height samples of the type, all 0.
  static SamplePlane Zeroed(SampleType type, int width, int height, std::string kind);

  std::size_t SampleCount() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }

  // The samples as an array of T, T being the C++ type of `type`.
  template <typename T>
  T* As() {
    return reinterpret_cast<T*>(samples.data());
  }
  template <typename T>
  const T* As() const {
    return reinterpret_cast<const T*>(samples.data());
  }

  SampleView View() const;
};

inline SamplePlane SamplePlane::Zeroed(SampleType type, int width, int height, std::string kind) {
  SamplePlane plane;
  plane.type = type;
  plane.width = width;
  plane.height = height;
  plane.samples.resize(plane.SampleCount() * static_cast<std::size_t>(SampleBytes(type)));
  plane.kind = std::move(kind);
  return plane;
}

inline SampleView SamplePlane::View() const {
  SampleView view;
  view.data = samples.data();
  view.type = type;
  view.width = width;
  view.height = height;
  view.columnStride = SampleBytes(type);
  view.rowStride = static_cast<std::ptrdiff_t>(width) * SampleBytes(type);
  view.scale = scale;
  view.zero = zero;
  view.blank = blank;
  return view;
}

// Calls `visit` with a null pointer of the C++ type of the sample type (std::uint8_t for U8, ...),
// so that a template can be chosen by the type held at run time.
template <typename Visit>
decltype(auto) WithSampleType(SampleType type, Visit&& visit) {
  switch (type) {
    case SampleType::U8: return visit(static_cast<std::uint8_t*>(nullptr));
    case SampleType::I16: return visit(static_cast<std::int16_t*>(nullptr));
    case SampleType::U16: return visit(static_cast<std::uint16_t*>(nullptr));
    case SampleType::I32: return visit(static_cast<std::int32_t*>(nullptr));
    case SampleType::F32: return visit(static_cast<float*>(nullptr));
    case SampleType::F64: break;
  }
  return visit(static_cast<double*>(nullptr));
}
