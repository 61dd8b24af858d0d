#include "cli/dat_command.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "cli/argument_parser.h"
#include "cli/output_format.h"
#include "cli/output_text.h"
#include "core/result_records.h"
#include "platform/whole_file.h"

namespace {

constexpr const char* kDatHelp =
    "usage: korvalumetrika dat FILE.DAT [--format text|csv|json]\n"
    "Lists the records of a result file, one measured raster each: ln_r and ln_n as the file\n"
    "holds them (in full precision) and r and n, their exponentials rounded to whole numbers\n"
    "(empty, null in json, where too large for a number).\n"
    "Bytes after the last whole 12-byte record (a record cut short) are reported on standard\n"
    "error, and in json as torn_bytes.\n"
    "  --format text|csv|json  output (default text)\n"
    "Exit codes: 0 done, 1 the file cannot be read, 2 bad usage.\n";

// exp(value) rounded to the nearest whole number, halves away from zero, in full; empty when
// it is too large for a double (a logarithm above about 709, which only a file of another
// origin holds).
std::string RoundedExponential(double value) {
  const double rounded = std::round(std::exp(value));
  if (!std::isfinite(rounded)) return {};
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.0f", rounded);
  return buffer;
}

std::string JsonWhole(const std::string& text) { return text.empty() ? "null" : text; }
std::string TextWhole(const std::string& text) { return text.empty() ? "-" : text; }

std::string Padded(const std::string& text, int width) {
  return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(text.size()))), ' ') + text;
}

// Writes the listing a record at a time, so that a file of millions of records is never held
// as text.
void WriteListing(std::ostream& out, const std::string& path, const DecodedResultFile& file, OutputFormat format) {
  switch (format) {
    case OutputFormat::Text:
      out << Padded("record", 7) << Padded("ln_r", 22) << Padded("ln_n", 22) << Padded("r", 10) << Padded("n", 12) << "\n";
      for (std::size_t k = 0; k < file.records.size(); ++k) {
        const ResultRecord& r = file.records[k];
        out << Padded(std::to_string(k), 7) << Padded(RoundTripText(r.lnR), 22) << Padded(RoundTripText(r.lnN), 22)
            << Padded(TextWhole(RoundedExponential(r.lnR)), 10) << Padded(TextWhole(RoundedExponential(r.lnN)), 12) << "\n";
      }
      return;
    case OutputFormat::Csv:
      out << "ln_r,ln_n,r,n\n";
      for (const ResultRecord& r : file.records)
        out << RoundTripText(r.lnR) << "," << RoundTripText(r.lnN) << "," << RoundedExponential(r.lnR) << ","
            << RoundedExponential(r.lnN) << "\n";
      return;
    case OutputFormat::Json:
      out << "{\"file\": " << JsonString(path) << ", \"records\": [";
      for (std::size_t k = 0; k < file.records.size(); ++k) {
        const ResultRecord& r = file.records[k];
        out << (k == 0 ? "\n" : ",\n") << "  {\"ln_r\": " << JsonNumber(r.lnR) << ", \"ln_n\": " << JsonNumber(r.lnN)
            << ", \"r\": " << JsonWhole(RoundedExponential(r.lnR)) << ", \"n\": " << JsonWhole(RoundedExponential(r.lnN)) << "}";
      }
      out << "],\n \"torn_bytes\": " << file.tornBytes << "}\n";
      return;
  }
}

}  // namespace

int RunDatCommand(const std::vector<std::string>& arguments) {
  OutputFormat format = OutputFormat::Text;
  const std::array<OptionRule, 1> rules = {{
      {"--format", true, [&](const std::string& v) { return ReadOutputFormat(v, &format); }},
  }};
  const ParsedArguments parsed = ParseArguments(arguments, rules);
  if (parsed.outcome == ParseOutcome::Help) {
    std::cout << kDatHelp;
    return kExitDone;
  }
  if (parsed.outcome == ParseOutcome::BadUsage) return ReportBadUsage("dat", parsed.error);
  if (parsed.positionals.size() != 1)
    return ReportBadUsage("dat", parsed.positionals.empty() ? "no FILE.DAT given" : "give one FILE.DAT, not " + std::to_string(parsed.positionals.size()));
  const std::string& path = parsed.positionals.front();

  std::vector<std::uint8_t> bytes;
  if (const std::string problem = ReadWholeFile(path, &bytes); !problem.empty()) {
    std::cerr << "korvalumetrika dat: " << path << ": " << problem << "\n";
    return kExitFailed;
  }
  const DecodedResultFile file = DecodeResultFile(bytes);
  WriteListing(std::cout, path, file, format);
  std::cout.flush();
  if (file.tornBytes > 0)
    std::cerr << "korvalumetrika dat: " << path << ": the last " << file.tornBytes << " byte"
              << (file.tornBytes == 1 ? "" : "s") << " make no whole record (a record cut short); "
              << file.records.size() << " whole record" << (file.records.size() == 1 ? "" : "s") << " listed\n";
  if (!std::cout) {
    std::cerr << "korvalumetrika dat: the records could not be written to standard output\n";
    return kExitFailed;
  }
  return kExitDone;
}
