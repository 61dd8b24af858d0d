// The decoder, korva-decode: a process of its own that runs a foreign decoder on one file for
// the reading process (image/decoding/decoder_process.h), under limits of its own.
//
// Usage: korva-decode MODE [ARGUMENTS] < FILE > OUTPUT, OUTPUT being a file in memory. Exit
// code 0 with the plane in OUTPUT (image/decoder/decoded_plane_format.h); kDecoderRefused with one
// line saying why on standard error when the file is refused or its decoder fails;
// kDecoderOutOfMemory when the memory that the caller's own limit leaves runs out; anything else
// (a signal) is a crash.
#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <new>
#include <string>

#include "image/decoder/decoder_limits.h"
#include "image/decoder/decoder_modes.h"
#include "image/decoder/decoded_plane_format.h"
#include "image/decoder/plane_output.h"

namespace {

constexpr DecoderMode kModes[] = {
    {"image", 0, "", DecodeImageMode},
    {"tiles", 2, " HDU THREADS", DecodeTilesMode},
};

std::string Usage() {
  std::string usage = "usage:";
  for (const DecoderMode& mode : kModes) usage += std::string(" ") + kDecoderName + " " + mode.name + mode.usage + " < FILE > OUTPUT;";
  usage.pop_back();
  return usage;
}

}  // namespace

int main(int argc, char** argv) {
  StartLimits();
  WatchAllocations();
  // Output beyond the limit is a failing write, not a signal.
  std::signal(SIGXFSZ, SIG_IGN);
  // Each thread's own arena of the allocator reserves 64 MiB of address space; two do here.
  mallopt(M_ARENA_MAX, 2);
  const DecoderMode* mode = nullptr;
  for (const DecoderMode& candidate : kModes)
    if (argc >= 2 && std::strcmp(argv[1], candidate.name) == 0 && argc == 2 + candidate.argumentCount) mode = &candidate;
  if (mode == nullptr) EndRefused(Usage());
  PlaneOutput output(STDOUT_FILENO);
  try {
    const Outcome<PlaneFacts> facts = mode->decode(argv + 2, output);
    if (!facts) EndRefused(facts.reason());
    if (!output.Finish(*facts)) EndRefused("the decoded picture cannot be written");
  } catch (const std::bad_alloc&) {
    EndOutOfMemory();
  }
  return 0;
}
