// Arbitrary bytes, any length, as the result file of the current image, then the listing (L,
// paged down and up, left with Esc) and the graph (G, ended by a key) over it. Both only read
// the file and leave it at its end; the listing leaves its band cleared and the rest of the
// screen as it was, the graph puts back exactly what it covered.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/graph.h"
#include "analysis/listing.h"
#include "core/app_state.h"
#include "core/result_file.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_headless.h"
#include "fuzz/support/fuzz_scratch.h"
#include "fuzz/support/screen_check.h"
#include "platform/video_memory.h"

namespace {

constexpr const char* kKeys = "{PgDn}{PgDn}{PgUp}{PgDn}{PgUp}{PgUp}{Esc}{Enter}";

// The band the listing uses, and the message line, which it clears after each message.
constexpr ScreenRect kBand{0, 380, 639, 470};
constexpr ScreenRect kMessageLine{445, 355, 639, 370};

// A busy screen, so that a part not put back shows; the message line is clear, as a message
// leaves it.
const video::Page& Pattern() {
  static const video::Page pattern = [] {
    video::Page page;
    for (int y = 0; y < video::kHeight; ++y)
      for (int x = 0; x < video::kWidth; ++x) {
        const bool messageLine = x >= kMessageLine.x1 && kMessageLine.y1 <= y && y <= kMessageLine.y2;
        page[y * video::kWidth + x] = messageLine ? 0 : static_cast<std::uint8_t>((x / 3 + y / 2) % 16);
      }
    return page;
  }();
  return pattern;
}

void CheckFileLeftAtEnd(const FuzzScratch& scratch, std::string_view original) {
  Require(ResultFilePosition() == ResultRecordCount(), "the result file is left at its end");
  Require(scratch.ReadFile("F.DAT") == original, "the result file is only read");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsInStartDirectory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzScratch scratch;
  const ScratchVisit visit(scratch);
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  scratch.WriteFile("F.DAT", file);

  HeadlessCommandSession session(kKeys);
  App().imageName = "F";
  App().resultFileName = "F.DAT";
  OpenResultFile(App().resultFileName);
  App().resultFileOpen = true;
  const bool hadRecords = ResultRecordCount() > 0;
  video::Vram().pages[0] = Pattern();
  try {
    const video::Page beforeListing = video::Vram().pages[0];
    ShowListing();
    if (hadRecords) Require(Blank(kBand), "the listing clears its band");
    Require(hadRecords ? SameOutside(beforeListing, {kBand}) : SameOutside(beforeListing, {}),
            "the listing leaves the rest of the screen");
    CheckFileLeftAtEnd(scratch, file);

    const video::Page beforeGraph = video::Vram().pages[0];
    ShowGraph();
    Require(SameOutside(beforeGraph, {}), "the graph puts back what it covered");
    CheckFileLeftAtEnd(scratch, file);
  } catch (const ProgramEnd& end) {
    Require(false, "a readable result file ends nothing: " + end.consoleLines);
  }
  return 0;
}
