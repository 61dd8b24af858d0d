#include "cli/count_command.h"

#include <iostream>
#include <optional>
#include <thread>

#include "analysis/fit_picture.h"
#include "cli/count_image.h"
#include "cli/count_options.h"
#include "cli/count_output.h"
#include "cli/ordered_jobs.h"
#include "cli/progress_bar.h"
#include "screen/picture_canvas.h"

namespace {

bool DrawPlot(const CountedImage& image, const std::string& path) {
  StartPictureCanvas();
  DrawFitPicture(image.name, image.measurement);
  std::string error;
  if (WritePicture(path, &error)) return true;
  std::cerr << "korvalumetrika count: " << path << ": " << error << "\n";
  return false;
}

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

  if (o.format == OutputFormat::Csv && o.header) std::cout << CsvHeader(o.origins != OriginMode::Seed);
  if (o.format == OutputFormat::Json) std::cout << "[";
  bool failed = false;
  std::size_t written = 0;
  std::optional<CountedImage> plotted;
  ProgressBar progress(o.images.size(), StandardErrorIsTerminal(), std::cerr);
  RunInOrder<ImageOutcome>(
      o.images.size(), o.jobs, [&](std::size_t i) { return CountImageFile(o, o.images[i]); },
      [&](std::size_t i, ImageOutcome& outcome) {
        progress.Clear();
        if (outcome.counted) {
          if (o.format == OutputFormat::Json) std::cout << (written == 0 ? "\n" : ",\n");
          std::cout << outcome.output << std::flush;
          ++written;
          if (!o.plotFile.empty()) plotted = std::move(outcome.counted);
        }
        if (!outcome.error.empty()) {
          std::cerr << "korvalumetrika count: " << outcome.error << "\n";
          failed = true;
        }
        progress.Update(i + 1);
      },
      [&](std::size_t delivered) { progress.Update(delivered); });
  progress.Clear();
  if (o.format == OutputFormat::Json) std::cout << "]\n";
  if (plotted && !DrawPlot(*plotted, o.plotFile)) failed = true;
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "korvalumetrika count: the results could not be written to standard output\n";
    failed = true;
  }
  return failed ? kExitFailed : kExitDone;
}
