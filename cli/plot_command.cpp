#include "cli/plot_command.h"

#include <array>
#include <cstdio>
#include <iostream>
#include <new>
#include <optional>

#include "analysis/graph.h"
#include "cli/argument_parser.h"
#include "cli/result_file_input.h"
#include "platform/program_end.h"
#include "screen/picture_canvas.h"

namespace {

constexpr const char* kPlotHelp =
    "usage: korvalumetrika plot FILE.DAT -o FILE.png\n"
    "Draws the result file as the window program's graph (G) shows it: every record a point\n"
    "of ln N against ln R, the least-squares line, its equation and s; written as a 640 x 480\n"
    "PNG in the program's greys, black outside the graph.\n"
    "A NAME without a dot stands for that image's result file (SUN for SUN.DAT).\n"
    "  -o, --output FILE.png  the picture to write\n"
    "Only a regular file that is a result file is read (see korvalumetrika dat --help); the\n"
    "picture is written to a temporary file beside FILE.png and renamed over it when complete.\n"
    "Exit codes: 0 done, 1 the file cannot be read, is not a result file or holds no record, or\n"
    "the picture cannot be written, 2 bad usage.\n";

int Fail(const std::string& what) {
  std::cerr << "korvalumetrika plot: " << what << "\n";
  return kExitFailed;
}

int DrawResultFile(const std::string& path, const std::string& output) {
  Outcome<ResultFileInput> input = OpenResultFileInput(path);
  if (!input) return Fail(input.reason());
  if (input->tornBytes > 0)
    std::cerr << "korvalumetrika plot: " << path << ": the last " << input->tornBytes
              << " bytes make no whole record and are left out, as the graph leaves them out\n";
  if (input->survey.Records() == 0) return Fail(path + ": holds no record, so there is no graph");
  if (const std::string implausible = ImplausibleRecordsText(input->survey); !implausible.empty())
    std::cerr << "korvalumetrika plot: " << path << ": " << implausible << "; they are drawn as G draws them\n";

  const PictureCanvas canvas;
  DrawGraph([&](std::int64_t limit, const ResultRecordBlockVisitor& visit) { return ScanSurveyed(*input, limit, visit); });
  if (const Outcome<void> written = canvas.Write(output); !written) return Fail(output + ": " + written.reason());
  return kExitDone;
}

}  // namespace

int RunPlotCommand(const std::vector<std::string>& arguments) {
  std::string output;
  const auto setOutput = [&](const std::string& v) {
    output = v;
    return v.empty() ? std::string("needs a file name") : std::string();
  };
  const std::array<OptionRule, 2> rules = {{{"-o", true, setOutput}, {"--output", true, setOutput}}};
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
  try {
    return DrawResultFile(ResultFileOfArgument(parsed.positionals.front()), output);
  } catch (const ProgramEnd& failedRead) {
    return Fail(ReadFailureText(failedRead.consoleLines));
  } catch (const std::bad_alloc&) {
    // Written without building a text, which might need the memory that is missing.
    std::fputs("korvalumetrika plot: not enough memory to draw the file\n", stderr);
    return kExitFailed;
  }
}
