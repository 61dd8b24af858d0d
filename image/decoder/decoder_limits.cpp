#include "image/decoder/decoder_limits.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "image/decoder/decoded_plane_format.h"

namespace {

// Beside any picture: the program, its libraries, the threads' stacks and the allocator's arenas.
constexpr rlim_t kBaseMemory = rlim_t{1} << 30;
// Seconds of processor time beside any picture, and per million pixels of one (all threads
// together).
constexpr rlim_t kBaseSeconds = 10;
constexpr rlim_t kSecondsPerMegapixel = 4;

struct Limits {
  rlim_t callerMemory = RLIM_INFINITY;  // the address space the caller's own limit leaves
  rlim_t memory = RLIM_INFINITY;        // this process's limit now
  bool decoding = false;
};
Limits limits;

// Sets the limit; a final one cannot be raised again, a first one (the soft limit alone) can.
void Limit(int resource, rlim_t value, bool final) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0) return;
  limit.rlim_cur = std::min(value, limit.rlim_max);
  if (final) limit.rlim_max = limit.rlim_cur;
  ::setrlimit(resource, &limit);
}

void SetMemory(rlim_t wanted, bool final) {
  limits.memory = std::min(wanted, limits.callerMemory);
  Limit(RLIMIT_AS, limits.memory, final);
}

rlim_t Clamp(std::int64_t value) { return value < 0 ? 0 : static_cast<rlim_t>(value); }

// Writes the line and ends at once: no handler, no destructor and no library runs any more.
[[noreturn]] void End(int code, const char* text) {
  const char* parts[] = {text, "\n"};
  for (const char* part : parts) {
    const ssize_t ignored = ::write(STDERR_FILENO, part, std::strlen(part));
    (void)ignored;
  }
  ::_exit(code);
}

}  // namespace

void StartLimits() {
  rlimit caller{};
  if (::getrlimit(RLIMIT_AS, &caller) == 0) limits.callerMemory = caller.rlim_cur;
  Limit(RLIMIT_CORE, 0, true);
  SetMemory(kBaseMemory, false);
  Limit(RLIMIT_CPU, kBaseSeconds, false);
  Limit(RLIMIT_FSIZE, 0, false);
}

void SetDecodingLimits(std::int64_t pixels, std::int64_t memoryBytes, std::int64_t outputBytes) {
  limits.decoding = true;
  SetMemory(kBaseMemory + Clamp(memoryBytes), true);
  Limit(RLIMIT_CPU, kBaseSeconds + kSecondsPerMegapixel * (Clamp(pixels) >> 20), true);
  Limit(RLIMIT_FSIZE, Clamp(outputBytes), true);
}

bool DecodingLimitsSet() { return limits.decoding; }

void EndOutOfMemory() {
  if (limits.memory >= limits.callerMemory) End(kDecoderOutOfMemory, kDecoderOutOfMemoryText);
  End(kDecoderRefused, "decoding it takes more memory than a picture of its size may");
}

void EndRefused(const std::string& reason) { End(kDecoderRefused, reason.substr(0, reason.find('\n')).c_str()); }
