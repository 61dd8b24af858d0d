// Arbitrary bytes as a FITS file counted by `korvalumetrika count`, as they are (F.fits) and
// gzip-compressed (G.fits.gz), under a table of requests: grey windows (the frame's extremes
// found first), value windows, absolute values, several windows at once, spread origins, the
// boundary, the features of two nested windows. A request that needs nothing of the image but
// its masks reads a plain or gzipped file a block of rows at a time; with the image used after
// the count it reads it whole. Both readings must end alike: the same refusal, or the same rows,
// byte for byte; nothing written.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/count_options.h"
#include "cli/count_output.h"
#include "count/count_image.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_scratch.h"
#include "fuzz/support/gzip_bytes.h"

// A damaged header may ask for an absurd amount of memory: the request fails as the system's
// allocator would fail it, and the count must refuse the file.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsInStartDirectory(argc, argv);
  return 0;
}

namespace {

// The requests, as count's arguments before the image.
const std::vector<CountRequest>& Requests() {
  static const std::vector<CountRequest> requests = [] {
    const std::vector<std::string> lines[] = {
        {"--window", "0,60", "--rasters", "8,4,2,1"},
        {"--values", "10,1000", "--rasters", "4,1", "--origins", "4"},
        {"--values", "50,", "--abs", "--window", "100,255", "--rasters", "2,1"},
        {"--values", "-1e30,1e30", "--measure", "boundary", "--rasters", "3,1"},
        {"--values", "10,", "--values", "100,", "--features", "--min-area", "1", "--connectivity", "4", "--rasters", "2,1"},
    };
    std::vector<CountRequest> parsed;
    for (std::vector<std::string> arguments : lines) {
      arguments.emplace_back("F.fits");
      const CountCommandLine line = ReadCountCommandLine(arguments, 1);
      Require(line.outcome == ParseOutcome::Run, "the fuzzer's own request is read: " + line.error);
      parsed.push_back(line.options.request);
    }
    return parsed;
  }();
  return requests;
}

// What a count ended in, as text: its refusal, or each window's rows as csv and its failure.
std::string Ending(const Outcome<MeasuredImage>& measured, const CountRequest& request) {
  if (!measured) return "refused: " + measured.reason() + " (" + std::to_string(measured.exitCode()) + ")";
  std::ostringstream text;
  const CountLayout layout = LayoutOf(request);
  for (const CountedImage& image : measured->counted) text << FormatCountedImage(image, OutputFormat::Csv, layout);
  text << "failure: " << measured->failure;
  return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzScratch scratch;
  const ScratchVisit visit(scratch);
  WriteFitsPlainAndGzipped(scratch, std::string_view(reinterpret_cast<const char*>(data), size));

  // A use of the image after the count makes the count hold it whole.
  const SourceUse useAfter = [](const CountSource&, const MeasuredImage&) { return Outcome<void>{}; };
  for (const CountRequest& request : Requests()) {
    Require(CountsInBlocks(request, false) && !CountsInBlocks(request, true), "the request reads in blocks");
    for (const std::string name : {"F.fits", "G.fits.gz"}) {
      const std::string inBlocks = Ending(CountImageFile(request, name), request);
      const std::string whole = Ending(CountImageFile(request, name, useAfter), request);
      Require(inBlocks == whole, name + " counted in blocks as read whole:\n" + inBlocks + "\n---\n" + whole);
    }
  }
  Require(scratch.Entries() == std::vector<std::string>{"F.fits", "G.fits.gz"}, "the count writes nothing");
  return 0;
}
