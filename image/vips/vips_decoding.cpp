#include "image/vips/vips_decoding.h"
#include "image/vips/jpeg2000_layout.h"

#include <vips/vips8>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>

#include "image/image_limits.h"
#include "image/luminance.h"

namespace {

// The libvips loaders the import lets read a file: the formats it promises, and no other that
// the library happens to know.
constexpr std::string_view kAllowedLoaders[] = {
    "VipsForeignLoadJp2kFile", "VipsForeignLoadTiffFile", "VipsForeignLoadPngFile",
    "VipsForeignLoadJpegFile", "VipsForeignLoadPpmFile",  "VipsForeignLoadWebpFile",
};

// What libvips' warnings, on any of its threads, said in the current read (a decoder's process
// reads one file; the tests read one at a time). Some failures come only as warnings: libpng's
// complaint about a header it refuses ("Image height exceeds user limit in IHDR") is one, and
// the error that follows it has no text of its own. And a tile that its loader failed to decode
// on one of libvips' threads is only a warning of its tile cache ("error in tile 128 x 896")
// when another thread asked for the same tile: that thread's region is then left as it was,
// and the picture would come back whole but for it.
struct ReadWarnings {
  std::mutex lock;
  std::string first;
  bool tileFailed = false;
};
ReadWarnings warnings;

// Keeps libvips' warnings for the reason of a failure instead of printing them: the program
// says what went wrong in its own message.
void KeepWarning(const gchar* /*domain*/, GLogLevelFlags /*level*/, const gchar* message, gpointer /*data*/) {
  if (message == nullptr) return;
  const std::lock_guard<std::mutex> held(warnings.lock);
  if (warnings.first.empty()) warnings.first = message;
  if (std::string_view(message).starts_with("error in tile")) warnings.tileFailed = true;
}

std::string FirstWarning() {
  const std::lock_guard<std::mutex> held(warnings.lock);
  return warnings.first;
}

// Why the read fails though libvips answered a picture: a tile failed to decode.
std::string SwallowedFailure() {
  {
    const std::lock_guard<std::mutex> held(warnings.lock);
    if (!warnings.tileFailed) return {};
  }
  std::string reason = vips_error_buffer();
  vips_error_clear();
  if (reason.find_first_not_of(" \n") == std::string::npos) reason = FirstWarning();
  return reason;
}

// The sink of the current read, for GLib's fatal errors on any of libvips' threads: the decoder's
// process reads one file.
std::atomic<PlaneSink*> currentSink{nullptr};

// GLib ends the process with a fatal error where an allocation fails (g_malloc, a thread it
// cannot start): that is memory running out, which the sink reports as such.
void EndOnFatalAllocation(const gchar* /*domain*/, GLogLevelFlags /*level*/, const gchar* message, gpointer /*data*/) {
  const std::string_view text = message != nullptr ? message : "";
  PlaneSink* sink = currentSink;
  if (sink != nullptr && (text.find("allocate") != std::string_view::npos || text.find("creating thread") != std::string_view::npos))
    sink->OutOfMemory();
}

// libvips' error text says that memory ran out: its own allocator's, or a loader's library's.
bool SaysOutOfMemory(std::string_view reason) {
  for (std::string_view said : {"out of memory", "Out of memory", "Not enough memory", "not enough memory",
                                "Cannot allocate memory", "failed to allocate", "unable to create thread", "Error creating thread"})
    if (reason.find(said) != std::string_view::npos) return true;
  return false;
}

// The folder this module was loaded from.
std::string ModuleFolder() {
  Dl_info self{};
  if (::dladdr(reinterpret_cast<const void*>(&ModuleFolder), &self) == 0 || self.dli_fname == nullptr) return ".";
  return std::filesystem::path(self.dli_fname).parent_path().string();
}

void StartVips() {
  static std::once_flag started;
  std::call_once(started, [] {
    // libvips loads every plugin module of its library folder when it starts (HEIF, JPEG XL,
    // PDF, OpenSlide, ImageMagick and their libraries, some 20 ms), for loaders the import
    // never lets read a file. It looks for them under VIPSHOME, which is set to this module's
    // own folder: it holds no plugins, and it is the folder this code was trusted from anyway.
    ::setenv("VIPSHOME", ModuleFolder().c_str(), 1);
    VIPS_INIT("korvalumetrika");
    g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, KeepWarning, nullptr);
    constexpr auto kFatal = static_cast<GLogLevelFlags>(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL);
    for (const char* domain : {"GLib", "GLib-GObject", "GLib-GIO", "VIPS"}) g_log_set_handler(domain, kFatal, EndOnFatalAllocation, nullptr);
    // Each file is read once; a cache would also answer a rewritten file with its old pixels.
    vips_cache_set_max(0);
  });
}

// A reason on one line.
std::string OneLine(std::string reason) {
  if (reason.empty()) reason = "libvips could not decode it and gave no reason";
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  return reason;
}

// libvips' error text of this thread, on one line; its first warning when the error has no
// text, or a reason of ours when neither says anything.
std::string VipsReason(const vips::VError& failure) {
  std::string reason = failure.what();
  vips_error_clear();
  if (reason.find_first_not_of(" \n") == std::string::npos) reason = FirstWarning();
  return OneLine(std::move(reason));
}

std::string PictureKindText(VipsBandFormat format, bool colour) {
  std::string kind;
  switch (format) {
    case VIPS_FORMAT_UCHAR: kind = "8-bit"; break;
    case VIPS_FORMAT_CHAR: kind = "8-bit signed"; break;
    case VIPS_FORMAT_USHORT: kind = "16-bit"; break;
    case VIPS_FORMAT_SHORT: kind = "16-bit signed"; break;
    case VIPS_FORMAT_UINT: kind = "32-bit"; break;
    case VIPS_FORMAT_INT: kind = "32-bit signed"; break;
    case VIPS_FORMAT_FLOAT: kind = "32-bit float"; break;
    case VIPS_FORMAT_DOUBLE: kind = "64-bit float"; break;
    default: kind = "complex"; break;
  }
  return kind + (colour ? " colour" : " grey");
}

// The plane of a picture held in memory as `bands` interleaved samples of type T a pixel, at the
// type that holds them: band 0 alone as Sample, or the luminance of bands 0..2 (rounded for
// 8-bit data, else as a 64-bit real).
template <typename Sample, typename T>
void TakeSamples(const T* data, int bands, PlaneFacts& facts, PlaneSink& sink) {
  const bool colour = bands >= 3;
  constexpr bool kEightBit = std::is_same_v<T, std::uint8_t>;
  facts.type = colour && !kEightBit ? SampleType::F64
               : std::is_same_v<Sample, std::uint8_t>  ? SampleType::U8
               : std::is_same_v<Sample, std::int16_t>  ? SampleType::I16
               : std::is_same_v<Sample, std::uint16_t> ? SampleType::U16
               : std::is_same_v<Sample, std::int32_t>  ? SampleType::I32
               : std::is_same_v<Sample, float>         ? SampleType::F32
                                                       : SampleType::F64;
  const std::size_t count = static_cast<std::size_t>(facts.width) * static_cast<std::size_t>(facts.height);
  std::byte* samples = sink.Samples(facts);
  if (colour) {
    using Luma = std::conditional_t<kEightBit, std::uint8_t, double>;
    auto* out = reinterpret_cast<Luma*>(samples);
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = LuminanceOf<Luma>(data + i * static_cast<std::size_t>(bands));
    }
  } else {
    auto* out = reinterpret_cast<Sample*>(samples);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<Sample>(data[i * static_cast<std::size_t>(bands)]);
  }
}

// The plane's type of one band of libvips' `format` that it keeps as it is, or nothing.
std::optional<SampleType> SampleTypeOf(VipsBandFormat format) {
  switch (format) {
    case VIPS_FORMAT_UCHAR: return SampleType::U8;
    case VIPS_FORMAT_USHORT: return SampleType::U16;
    case VIPS_FORMAT_SHORT: return SampleType::I16;
    case VIPS_FORMAT_INT: return SampleType::I32;
    case VIPS_FORMAT_FLOAT: return SampleType::F32;
    case VIPS_FORMAT_DOUBLE: return SampleType::F64;
    default: return std::nullopt;
  }
}

// TakeSamples of the picture's `bands` samples of `format` a pixel at `data`; false for a
// format of no plane.
bool TakeAllSamples(VipsBandFormat format, const void* data, int bands, PlaneFacts& facts, PlaneSink& sink) {
  switch (format) {
    case VIPS_FORMAT_UCHAR: TakeSamples<std::uint8_t>(static_cast<const std::uint8_t*>(data), bands, facts, sink); return true;
    case VIPS_FORMAT_CHAR: TakeSamples<std::int16_t>(static_cast<const std::int8_t*>(data), bands, facts, sink); return true;
    case VIPS_FORMAT_USHORT: TakeSamples<std::uint16_t>(static_cast<const std::uint16_t*>(data), bands, facts, sink); return true;
    case VIPS_FORMAT_SHORT: TakeSamples<std::int16_t>(static_cast<const std::int16_t*>(data), bands, facts, sink); return true;
    case VIPS_FORMAT_UINT: TakeSamples<double>(static_cast<const std::uint32_t*>(data), bands, facts, sink); return true;
    case VIPS_FORMAT_INT: TakeSamples<std::int32_t>(static_cast<const std::int32_t*>(data), bands, facts, sink); return true;
    case VIPS_FORMAT_FLOAT: TakeSamples<float>(static_cast<const float*>(data), bands, facts, sink); return true;
    case VIPS_FORMAT_DOUBLE: TakeSamples<double>(static_cast<const double*>(data), bands, facts, sink); return true;
    default: return false;
  }
}

struct GFree {
  void operator()(void* memory) const { g_free(memory); }
};

}  // namespace

Outcome<PlaneFacts> DecodeWithVips(const std::string& path, PlaneSink& sink) {
  StartVips();
  {
    const std::lock_guard<std::mutex> held(warnings.lock);
    warnings.first.clear();
    warnings.tileFailed = false;
  }
  currentSink = &sink;
  // libvips takes a name's trailing "[...]" for load options and reads the file named before
  // it: the loader is looked for with an empty pair of brackets added, which makes the whole
  // name the file's, and is then called with the name as it is.
  const char* loader = vips_foreign_find_load((path + "[]").c_str());
  if (loader == nullptr || std::find(std::begin(kAllowedLoaders), std::end(kAllowedLoaders), loader) == std::end(kAllowedLoaders)) {
    // The search's complaint is not passed on. libvips keeps one error text for all threads, so
    // it is cleared on this refusal only, not after every search.
    vips_error_clear();
    return Failure{"not an image of a kind the import reads (FITS, JPEG 2000, TIFF, PNG, JPEG, PGM/PPM, WebP)"};
  }
  if (std::string_view(loader) == "VipsForeignLoadJp2kFile")
    if (const std::string problem = Jpeg2000LayoutProblem(path); !problem.empty()) return Failure{"cannot be read: " + problem};
  try {
    vips::VImage picture;
    const char* operation = vips_nickname_find(g_type_from_name(loader));
    vips::VImage::call(operation, vips::VImage::option()
                                      ->set("filename", path.c_str())
                                      ->set("access", VIPS_ACCESS_SEQUENTIAL)
                                      ->set("fail_on", VIPS_FAIL_ON_ERROR)
                                      ->set("out", &picture));
    if (!ImportSizeFits(picture.width(), picture.height()))
      return Failure{"the image of " + std::to_string(picture.width()) + " x " + std::to_string(picture.height()) +
                     " pixels is too large"};
    // What decoding takes at most: the loader's own buffers (a JPEG 2000 decoder holds 32-bit
    // samples of every band), the decoded picture and the plane.
    const std::int64_t pixels = static_cast<std::int64_t>(picture.width()) * picture.height();
    const std::int64_t bandBytes = std::max<std::int64_t>(4, static_cast<std::int64_t>(vips_format_sizeof(picture.format())));
    sink.Expect(pixels, pixels * (picture.bands() * 2 * bandBytes + 8));
    if (picture.interpretation() == VIPS_INTERPRETATION_CMYK) picture = picture.colourspace(VIPS_INTERPRETATION_sRGB);
    if (picture.has_alpha()) picture = picture.extract_band(0, vips::VImage::option()->set("n", picture.bands() - 1));
    const VipsBandFormat format = picture.format();
    if (vips_band_format_iscomplex(format)) return Failure{"complex-valued pixels cannot be shown as grey"};
    PlaneFacts facts;
    facts.width = picture.width();
    facts.height = picture.height();
    facts.kind = PictureKindText(format, picture.bands() >= 3);
    if (const std::optional<SampleType> type = SampleTypeOf(format); type && picture.bands() == 1) {
      // One band at a type the plane keeps: libvips writes it straight into the sink's memory.
      facts.type = *type;
      std::byte* samples = sink.Samples(facts);
      VipsImage* target = vips_image_new_from_memory(samples, facts.SampleBytes(), facts.width, facts.height, 1, format);
      const int written = target == nullptr ? -1 : vips_image_write(picture.get_image(), target);
      if (target != nullptr) g_object_unref(target);
      if (written != 0) throw vips::VError();
    } else {
      std::size_t size = 0;
      const std::unique_ptr<void, GFree> memory(picture.write_to_memory(&size));
      if (const std::string failed = SwallowedFailure(); !failed.empty()) {
        if (SaysOutOfMemory(failed)) throw std::bad_alloc();
        return Failure{"cannot be read: " + OneLine(failed)};
      }
      if (!TakeAllSamples(format, memory.get(), picture.bands(), facts, sink)) return Failure{"pixels of an unknown kind"};
    }
    if (const std::string failed = SwallowedFailure(); !failed.empty()) {
      if (SaysOutOfMemory(failed)) throw std::bad_alloc();
      return Failure{"cannot be read: " + OneLine(failed)};
    }
    return facts;
  } catch (const vips::VError& failure) {
    const std::string reason = VipsReason(failure);
    if (SaysOutOfMemory(reason)) throw std::bad_alloc();
    return Failure{"cannot be read: " + reason};
  }
}
