/*
 * Draws one input file as a PNG, by one of two routes chosen from the ending of its name. A result
 * file is surveyed first and then scanned again, block by block, while the graph is drawn; a csv
 * is read whole, parsed into a table of curves and drawn from that. Both routes put notes about
 * left-out or odd data on standard error and go on, and both write the picture last, so a failed
 * read leaves no new picture.
 */
#include "cli/plot_command.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <cstdio>
#include <iostream>
#include <new>
#include <optional>

#include "analysis/graph.h"
#include "analysis/selection_palette.h"
#include "analysis/series_picture.h"
#include "analysis/series_table.h"
#include "cli/argument_parser.h"
#include "cli/result_file_input.h"
#include "platform/whole_file.h"
#include "screen/picture_canvas.h"

namespace {

constexpr const char* kPlotHelp =
    "usage: korvalumetrika plot FILE.DAT -o FILE.png\n"
    "       korvalumetrika plot SERIES.csv -o FILE.png [--time COLUMN]\n"
    "Draws the result file as the window program's graph (G) shows it: every record a point\n"
    "of ln N against ln R, the least-squares line, its equation and s; written as a 640 x 480\n"
    "PNG in the program's greys, black outside the graph.\n"
    "A NAME without a dot stands for that image's result file (SUN for SUN.DAT).\n"
    "A file whose name ends in .csv is a csv of korvalumetrika count over many images: D of\n"
    "each image against its time, with d_se as error bars, one curve per window (at most 4),\n"
    "mu of the region's centre on a second axis, as a 1200 x 800 PNG.\n"
    "  -o, --output FILE.png  the picture to write\n"
    "  --time COLUMN        the csv's column of the times (default date_obs): dates as FITS\n"
    "                       headers write them (2014-03-29T23:59:59.81), or numbers\n"
    "Only a regular file that is a result file is read (see korvalumetrika dat --help); the\n"
    "picture is written to a temporary file beside FILE.png and renamed over it when complete.\n"
    "Exit codes: 0 done, 1 the file cannot be read, is not a result file or holds no record, or\n"
    "the picture cannot be written, 2 bad usage.\n";

// Returns the exit code along with printing the reason, so that a caller can end with `return
// Fail(...)`.
int Fail(const std::string& what) {
  std::cerr << "korvalumetrika plot: " << what << "\n";
  return kExitFailed;
}

// Opening already reads the whole file once for its survey, so an empty or foreign file is refused
// before anything is drawn.
int DrawResultFile(const std::string& path, const std::string& output) {
  Outcome<ResultFileInput> input = OpenResultFileInput(path);
  if (!input) return Fail(input.reason());
  if (input->tornBytes > 0)
    std::cerr << "korvalumetrika plot: " << path << ": the last " << input->tornBytes
              << " bytes make no whole record and are left out, as the graph leaves them out\n";
  // The survey counts whole records only: a file of 7 bytes has torn bytes but no record, and ends
  // here after the note above.
  if (input->survey.Records() == 0) return Fail(path + ": holds no record, so there is no graph");
  if (const std::string implausible = ImplausibleRecordsText(input->survey); !implausible.empty())
    std::cerr << "korvalumetrika plot: " << path << ": " << implausible << "; they are drawn as G draws them\n";

  // The canvas is not handed to DrawGraph, so it has to exist before the drawing starts and stay
  // alive until Write.
  const PictureCanvas canvas;
  DrawGraph([&](std::int64_t limit, const ResultRecordBlockVisitor& visit) { return ScanSurveyed(*input, limit, visit); });
  // The scan callback can answer only a number of records, so a read error during drawing is left
  // in `input->failure`. It has to be looked at before Write, or a graph of part of the records
  // would be saved as complete.
  if (input->failure) return Fail(*input->failure);
  if (const Outcome<void> written = canvas.Write(output); !written) return Fail(output + ": " + written.reason());
  return kExitDone;
}

// Goes by the last four characters in either case, so SERIES.CSV counts too; the file itself is
// not opened.
bool IsSeriesFile(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  // The character passes through unsigned char because tolower is undefined for the negative
  // values a plain char can have.
  std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
  return end == ".csv";
}

// Unlike a result file, the table is held in memory as a whole, so the size of the csv bounds what
// can be drawn.
int DrawSeriesFile(const std::string& path, const std::string& timeColumn, const std::string& output) {
  std::error_code error;
  // The kind of file is tested before reading, so that a folder or a pipe is named as such; the
  // error code makes a failed test answer false instead of throwing.
  if (!std::filesystem::is_regular_file(path, error))
    return Fail(path + ": " + (std::filesystem::exists(path, error) ? "not a regular file" : "no such file"));
  std::vector<std::uint8_t> bytes;
  if (const std::string problem = ReadWholeFile(path, &bytes); !problem.empty()) return Fail(path + ": " + problem);
  // The view points into `bytes`, which therefore has to outlive the parsing; it lives until the
  // function returns.
  const Outcome<SeriesTable> table =
      ReadSeriesTable(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), timeColumn);
  if (!table) return Fail(path + ": " + table.reason());
  if (table->skipped > 0)
    std::cerr << "korvalumetrika plot: " << path << ": " << table->skipped
              << " rows of images without a " << timeColumn << " or a D are left out\n";
  // Curves beyond the limit are named one by one and the exit code stays 0: with a limit of 4 and
  // 6 curves, those at indices 4 and 5 are reported. With fewer curves the loop does not run.
  for (std::size_t c = kMostColouredWindows; c < table->curves.size(); ++c)
    std::cerr << "korvalumetrika plot: " << path << ": the window " << table->curves[c].window << " is left out: the picture shows "
              << kMostColouredWindows << " windows at most\n";
  if (const Outcome<void> written = DrawSeriesPicture(*table).Write(output); !written)
    return Fail(output + ": " + written.reason());
  return kExitDone;
}

}  // namespace

// Usage is settled completely before any file is touched, so a bad command line ends with its own
// exit code whatever the state of the files.
int RunPlotCommand(const std::vector<std::string>& arguments) {
  std::string output;
  const auto setOutput = [&](const std::string& v) {
    output = v;
    return v.empty() ? Outcome<void>(Failure{"needs a file name"}) : Outcome<void>();
  };
  // Stays empty when --time is not given, which tells an explicit column from the default: only an
  // explicit one is refused for a result file. The default date_obs is filled in at the call
  // below.
  std::optional<std::string> timeColumn;
  const auto setTime = [&](const std::string& v) {
    timeColumn = v;
    return v.empty() ? Outcome<void>(Failure{"needs a column name"}) : Outcome<void>();
  };
  const std::array<OptionRule, 3> rules = {
      {{"-o", true, setOutput}, {"--output", true, setOutput}, {"--time", true, setTime}}};
  const ParsedArguments parsed = ParseArguments(arguments, rules);
  if (parsed.outcome == ParseOutcome::Help) {
    std::cout << kPlotHelp;
    return kExitDone;
  }
  if (parsed.outcome == ParseOutcome::BadUsage) return ReportBadUsage("plot", parsed.error);
  if (parsed.positionals.size() != 1)
    return ReportBadUsage("plot", parsed.positionals.empty() ? "no FILE.DAT given"
                                                             : "give one FILE.DAT, not " + std::to_string(parsed.positionals.size()));
  if (output.empty()) return ReportBadUsage("plot", "no picture to write: give -o FILE.png");
  const std::string& file = parsed.positionals.front();
  // Decided on the argument as typed, before a bare name is resolved: SUN has no .csv ending and
  // so goes the way of result files.
  const bool series = IsSeriesFile(file);
  if (timeColumn && !series) return ReportBadUsage("plot", "--time chooses the time column of a SERIES.csv, not of " + file);
  try {
    if (series) return DrawSeriesFile(file, timeColumn.value_or("date_obs"), output);
    return DrawResultFile(ResultFileOfArgument(file), output);
  } catch (const std::bad_alloc&) {
    // Written without building a text, which might need the memory that is missing.
    std::fputs("korvalumetrika plot: not enough memory to draw the file\n", stderr);
    return kExitFailed;
  }
}
