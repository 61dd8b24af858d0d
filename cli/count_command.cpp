/*
 * Runs the count command from its arguments to its exit code: it reads the options, measures the
 * images on several threads and writes each image's results, warnings and failure. The first
 * callback given to RunInOrder does the measuring and returns an outcome; the second does the
 * writing and gathers the exit code and the image to plot. Results go to standard output, warnings
 * and errors to standard error, so that the results can be redirected by themselves.
 */
#include "cli/count_command.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <thread>

#include "analysis/fit_picture.h"
#include "analysis/multifractal_picture.h"
#include "count/count_append.h"
#include "count/count_image.h"
#include "count/count_source.h"
#include "count/warning_line.h"
#include "cli/count_options.h"
#include "cli/count_pictures.h"
#include "cli/count_output.h"
#include "cli/ordered_jobs.h"
#include "cli/progress_bar.h"
#include "screen/picture_canvas.h"

namespace {

bool DrawPlot(const CountedImage& image, const std::string& path) {
  const PictureCanvas canvas;
  if (image.measureKind == MeasureKind::Multifractal) DrawSpectrumPicture(image.name, image.spectrum);
  else DrawFitPicture(image.name, image.measurement);
  const Outcome<void> written = canvas.Write(path);
  if (written) return true;
  std::cerr << "korvalumetrika count: " << path << ": " << written.reason() << "\n";
  return false;
}

// hardware_concurrency may return 0 when the number is not known, and the count needs at least one
// job.
int DefaultJobs() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

// The exit code of an image's outcome.
int ExitCodeOf(const Outcome<MeasuredImage>& measured) {
  if (!measured) return measured.exitCode();
  // A failure beside counted windows still gives 1, although the results of those windows are
  // written.
  return measured->failure.empty() ? kExitDone : kExitFailed;
}

// An image's windows in the output format; the JSON objects of one image's windows are
// separated as those of the images are.
std::string FormatMeasuredImage(const MeasuredImage& measured, OutputFormat format, const CountLayout& layout) {
  std::string output;
  for (const CountedImage& counted : measured.counted) {
    if (format == OutputFormat::Json && !output.empty()) output += ",\n";
    output += FormatCountedImage(counted, format, layout);
  }
  return output;
}

}  // namespace

int RunCountCommand(const std::vector<std::string>& arguments) {
  const CountCommandLine line = ReadCountCommandLine(arguments, DefaultJobs());
  if (line.outcome == ParseOutcome::Help) {
    std::cout << kCountHelp;
    return kExitDone;
  }
  if (line.outcome == ParseOutcome::BadUsage) return ReportBadUsage("count", line.error);
  const CountOptions& o = line.options;
  const CountRequest& request = o.request;
  // With --append each image is located once, before the count: the result file checked here is the
  // one its records then go to, whatever changes in the folder meanwhile.
  std::vector<Outcome<std::string>> located;
  // `located` runs parallel to request.images and stays empty without --append, so it may be
  // indexed only when request.append is set.
  if (request.append)
    for (const std::string& image : request.images) located.push_back(LocateImage(image));
  if (request.append) {
    if (const std::optional<std::string> shared = SharedResultFile(request.images, located))
      return ReportBadUsage("count", "--append: " + *shared + "; count them in separate runs");
  }

  const CountLayout layout = LayoutOf(request);
  const bool warningLines = ShowsNotes(o.verbose);
  if (o.format == OutputFormat::Csv && o.header) std::cout << CsvHeader(layout);
  if (o.format == OutputFormat::Json) std::cout << "[";
  int exitCode = kExitDone;
  std::size_t written = 0;
  std::optional<CountedImage> plotted;
  ProgressBar progress(request.images.size(), StandardErrorIsTerminal(), std::cerr);
  RunInOrder<Outcome<MeasuredImage>>(
      request.images.size(), o.jobs,
      [&](std::size_t i) {
        const std::string& image = request.images[i];
        const Outcome<std::string> place = request.append ? located[i] : LocateImage(image);
        if (!request.keepSelections) return CountLocatedImageFile(request, image, place);
        return CountLocatedImageFile(request, image, place, [&](const CountSource& source, const MeasuredImage& measured) {
          return MakeCountPictures(o, image, source, measured);
        });
      },
      [&](std::size_t i, Outcome<MeasuredImage>& measured) {
        // Nothing here is locked: `written`, `plotted` and `exitCode` are plain variables, so this
        // callback must not run for two images at once.
        progress.Clear();
        if (measured && warningLines)
          for (const CountedImage& counted : measured->counted)
            if (const std::string line = WarningLine(counted); !line.empty())
              std::cerr << "korvalumetrika count: warning: " << line << "\n";
        if (measured && !measured->counted.empty()) {
          // The first object goes on a new line after the "[" and later ones follow a comma. An
          // image without counted windows writes nothing and so leaves no stray comma; a run
          // without results gives "[]".
          if (o.format == OutputFormat::Json) std::cout << (written == 0 ? "\n" : ",\n");
          std::cout << FormatMeasuredImage(*measured, o.format, layout) << std::flush;
          ++written;
          // Moved only after the text is written; the lines below read just the notes and the
          // failure. The options allow --plot for one image and one window, so front() is the
          // whole result.
          if (!o.plotFile.empty()) plotted = std::move(measured->counted.front());
        }
        if (measured && warningLines)
          for (const std::string& note : measured->notes) std::cerr << "korvalumetrika count: note: " << note << "\n";
        const std::string& failure = measured ? measured->failure : measured.reason();
        if (!failure.empty()) std::cerr << "korvalumetrika count: " << failure << "\n";
        // The codes rise with severity, so images that end in 0, 2 and 1 give 2.
        exitCode = std::max(exitCode, ExitCodeOf(measured));
        progress.Update(i + 1);
      },
      [&](std::size_t delivered) { progress.Update(delivered); });
  progress.Clear();
  if (o.format == OutputFormat::Json) std::cout << "]\n";
  if (plotted && !DrawPlot(*plotted, o.plotFile)) exitCode = std::max(exitCode, kExitFailed);
  std::cout.flush();
  // A failed write leaves the stream in its failed state, so one test after the flush catches
  // earlier failures too.
  if (!std::cout) {
    std::cerr << "korvalumetrika count: the results could not be written to standard output\n";
    exitCode = std::max(exitCode, kExitFailed);
  }
  return exitCode;
}
