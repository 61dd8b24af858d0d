#include "cli/plot_command.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <span>

#include "analysis/graph.h"
#include "cli/argument_parser.h"
#include "core/result_records.h"
#include "platform/whole_file.h"
#include "screen/picture_canvas.h"

namespace {

constexpr const char* kPlotHelp =
    "usage: korvalumetrika plot FILE.DAT -o FILE.png\n"
    "Draws the result file as the window program's graph (G) shows it: every record a point\n"
    "of ln N against ln R, the least-squares line, its equation and s; written as a 640 x 480\n"
    "PNG in the program's greys, black outside the graph.\n"
    "  -o, --output FILE.png  the picture to write\n"
    "Exit codes: 0 done, 1 the file cannot be read, holds no record or the picture cannot be\n"
    "written, 2 bad usage.\n";

int Fail(const std::string& what) {
  std::cerr << "korvalumetrika plot: " << what << "\n";
  return kExitFailed;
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
  const std::string& path = parsed.positionals.front();

  std::vector<std::uint8_t> bytes;
  if (const std::string problem = ReadWholeFile(path, &bytes); !problem.empty()) return Fail(path + ": " + problem);
  const DecodedResultFile file = DecodeResultFile(bytes);
  if (file.tornBytes > 0)
    std::cerr << "korvalumetrika plot: " << path << ": the last " << file.tornBytes
              << " bytes make no whole record and are left out, as the graph leaves them out\n";
  if (file.records.empty()) return Fail(path + ": holds no record, so there is no graph");

  const GraphRecordScan scan = [&](std::int64_t limit, const ResultRecordBlockVisitor& visit) {
    const auto all = static_cast<std::int64_t>(file.records.size());
    const std::int64_t wanted = limit < 0 ? all : std::min(limit, all);
    visit(std::span<const ResultRecord>(file.records.data(), static_cast<std::size_t>(wanted)));
    return wanted;
  };
  StartPictureCanvas();
  DrawGraph(scan);
  std::string error;
  if (!WritePicture(output, &error)) return Fail(output + ": " + error);
  return kExitDone;
}
