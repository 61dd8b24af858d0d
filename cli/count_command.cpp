/*
 * Runs the count command from its arguments to its exit code. Usage errors are settled before
 * anything is printed; then the images are counted as jobs, and their finished texts go to
 * standard output in the order delivered by RunInOrder. Errors and the progress bar go to standard
 * error, which keeps the results clean for a pipe.
 */
#include "cli/count_command.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <thread>

#include "analysis/fit_picture.h"
#include "cli/count_append.h"
#include "cli/count_image.h"
#include "cli/count_options.h"
#include "cli/count_output.h"
#include "cli/ordered_jobs.h"
#include "cli/progress_bar.h"
#include "screen/picture_canvas.h"

namespace {

bool DrawPlot(const CountedImage& image, const std::string& path) {
  // The canvas isn't passed to DrawFitPicture, so it has to be constructed before the drawing and
  // stay alive until Write.
  const PictureCanvas canvas;
  DrawFitPicture(image.name, image.measurement);
  const Outcome<void> written = canvas.Write(path);
  if (written) return true;
  std::cerr << "korvalumetrika count: " << path << ": " << written.reason() << "\n";
  return false;
}

// hardware_concurrency may answer 0 when the number is unknown; the maximum keeps at least one
// job.
int DefaultJobs() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

}  // namespace

int RunCountCommand(const std::vector<std::string>& arguments) {
  const CountCommandLine line = ReadCountCommandLine(arguments, DefaultJobs());
  if (line.outcome == ParseOutcome::Help) {
    std::cout << kCountHelp;
    return kExitDone;
  }
  if (line.outcome == ParseOutcome::BadUsage) return ReportBadUsage("count", line.error);
  const CountOptions& o = line.options;
  if (o.append) {
    if (const std::optional<std::string> shared = SharedResultFile(o.images))
      return ReportBadUsage("count", "--append: " + *shared + "; count them in separate runs");
  }

  const CountLayout layout = LayoutOf(o);
  if (o.format == OutputFormat::Csv && o.header) std::cout << CsvHeader(layout);
  if (o.format == OutputFormat::Json) std::cout << "[";
  int exitCode = kExitDone;
  std::size_t written = 0;
  std::optional<CountedImage> plotted;
  ProgressBar progress(o.images.size(), StandardErrorIsTerminal(), std::cerr);
  // The delivery callback changes `written`, `plotted` and `exitCode` without a lock, so
  // deliveries must not overlap.
  RunInOrder<ImageOutcome>(
      o.images.size(), o.jobs, [&](std::size_t i) { return CountImageFile(o, o.images[i]); },
      [&](std::size_t i, ImageOutcome& outcome) {
        // The bar is taken away before any text is written, since both may appear on the same
        // terminal, and drawn again afterwards.
        progress.Clear();
        if (!outcome.counted.empty()) {
          // The separator goes before an image rather than after it, so a failed image leaves no
          // stray comma; with no results at all the output is "[]".
          if (o.format == OutputFormat::Json) std::cout << (written == 0 ? "\n" : ",\n");
          std::cout << outcome.output << std::flush;
          ++written;
          if (!o.plotFile.empty()) plotted = std::move(outcome.counted.front());
        }
        if (!outcome.error.empty()) std::cerr << "korvalumetrika count: " << outcome.error << "\n";
        // The highest code wins: a later success can't hide an earlier failure.
        exitCode = std::max(exitCode, outcome.exitCode);
        progress.Update(i + 1);
      },
      [&](std::size_t delivered) { progress.Update(delivered); });
  progress.Clear();
  if (o.format == OutputFormat::Json) std::cout << "]\n";
  if (plotted && !DrawPlot(*plotted, o.plotFile)) exitCode = std::max(exitCode, kExitFailed);
  // Output is buffered, so a full disk may show only at the flush; the stream is tested after it.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "korvalumetrika count: the results could not be written to standard output\n";
    exitCode = std::max(exitCode, kExitFailed);
  }
  return exitCode;
}
