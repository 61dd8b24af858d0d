#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/sample_view.h"
#include "platform/huge_pages.h"

// The bytes of a plane's samples: memory of its own (a large block mapped from the system,
// advised for huge pages, its pages given zeroed by the kernel), or a mapping it takes over (the
// decoder's output, image/decoding/decoder_process.h), released when it goes.
class SampleMemory {
 public:
  SampleMemory() = default;
  ~SampleMemory() { Release(); }
  SampleMemory(const SampleMemory& other) { CopyFrom(other); }
  SampleMemory& operator=(const SampleMemory& other) {
    if (this != &other) {
      Release();
      CopyFrom(other);
    }
    return *this;
  }
  SampleMemory(SampleMemory&& other) noexcept { Take(other); }
  SampleMemory& operator=(SampleMemory&& other) noexcept {
    if (this != &other) {
      Release();
      Take(other);
    }
    return *this;
  }

  // The `size` bytes of the mapping at `mapping` (from mmap, `size` long), unmapped when this goes.
  static SampleMemory Mapped(void* mapping, std::size_t size) {
    SampleMemory bytes;
    bytes.data_ = static_cast<std::byte*>(mapping);
    bytes.size_ = bytes.capacity_ = size;
    bytes.mapped_ = true;
    return bytes;
  }

  // Resizes to `size` bytes: those kept stay as they were, new ones are 0. Throws std::bad_alloc
  // when the memory cannot be had.
  void resize(std::size_t size);

  std::byte* data() { return data_; }
  const std::byte* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::byte& operator[](std::size_t index) { return data_[index]; }
  const std::byte& operator[](std::size_t index) const { return data_[index]; }
  friend bool operator==(const SampleMemory& a, const SampleMemory& b) {
    return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_) == 0);
  }

 private:
  void Release();
  void CopyFrom(const SampleMemory& other) {
    resize(other.size_);
    if (size_ > 0) std::memcpy(data_, other.data_, size_);
  }
  void Take(SampleMemory& other) {
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }

  std::byte* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;  // the bytes allocated (or mapped)
  bool mapped_ = false;       // released by munmap, else by free
};

inline void SampleMemory::Release() {
  if (data_ != nullptr) {
    if (mapped_) ::munmap(data_, capacity_);
    else std::free(data_);
  }
  data_ = nullptr;
  size_ = capacity_ = 0;
  mapped_ = false;
}

inline void SampleMemory::resize(std::size_t size) {
  if (size <= capacity_) {
    if (size > size_) std::memset(data_ + size_, 0, size - size_);
    size_ = size;
    return;
  }
  // Blocks of a few huge pages or more are mapped, in huge pages where the kernel gives them: the
  // samples of a large frame are written once, and in pages of 4 KiB their page faults cost as
  // much as the reading. The kernel gives the pages zeroed.
  constexpr std::size_t kMappedFrom = std::size_t{4} << 20;
  SampleMemory grown;
  if (size >= kMappedFrom) {
    void* mapping = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    AdviseHugePages(mapping, size);
    grown = Mapped(mapping, size);
  } else {
    grown.data_ = static_cast<std::byte*>(std::calloc(size, 1));
    if (grown.data_ == nullptr) throw std::bad_alloc();
    grown.size_ = grown.capacity_ = size;
  }
  if (size_ > 0) std::memcpy(grown.data_, data_, size_);
  *this = std::move(grown);
}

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
  SampleMemory samples;  // width * height samples of `type`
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
