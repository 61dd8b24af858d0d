#include "cli/dat_command.h"

#include <array>
#include <cstdio>
#include <iostream>
#include <new>
#include <string_view>

#include "cli/argument_parser.h"
#include "cli/listing_output.h"
#include "cli/output_format.h"
#include "cli/output_text.h"
#include "cli/result_file_input.h"
#include "core/result_records.h"
#include "platform/program_end.h"

namespace {

constexpr const char* kDatHelp =
    "usage: korvalumetrika dat FILE.DAT [--format text|csv|json]\n"
    "Lists the records of a result file, one measured raster each: ln_r and ln_n as the file\n"
    "holds them (in full precision) and r and n, their exponentials rounded to whole numbers\n"
    "(empty, null in json, where too large for a number).\n"
    "Only a regular file is read. A file none of whose pairs of records holds the logarithms of\n"
    "a raster (1..32768) and a count is not a result file and is refused; records of a result\n"
    "file that hold no such logarithms are named on standard error, and in json as\n"
    "implausible_records. Bytes after the last whole 12-byte record (a record cut short) are\n"
    "reported on standard error, and in json as torn_bytes.\n"
    "  --format text|csv|json  output (default text)\n"
    "Exit codes: 0 done, 1 the file cannot be read or is not a result file, 2 bad usage.\n";

// A whole number of the listing where it may be missing: "-" in text, null in json.
std::string_view OrMissing(std::string_view text, std::string_view missing) { return text.empty() ? missing : text; }

void WriteText(ListingOutput& out, ResultFileInput& input) {
  // One cache a column, so that the texts of a record's two values stand side by side.
  ValueTextCache rasters, counts;
  out.Padded("record", 7);
  out.Padded("ln_r", 22);
  out.Padded("ln_n", 22);
  out.Padded("r", 10);
  out.Padded("n", 12);
  out.EndLine();
  std::int64_t k = 0;
  ScanSurveyed(input, -1, [&](std::span<const ResultRecord> block) {
    for (const ResultRecord& r : block) {
      const ValueTexts lnR = rasters.Of(r.lnR);
      const ValueTexts lnN = counts.Of(r.lnN);
      out.Padded(counts.Whole(k++), 7);
      out.Padded(lnR.roundTrip, 22);
      out.Padded(lnN.roundTrip, 22);
      out.Padded(OrMissing(lnR.whole, "-"), 10);
      out.Padded(OrMissing(lnN.whole, "-"), 12);
      out.EndLine();
    }
  });
}

void WriteCsv(ListingOutput& out, ResultFileInput& input) {
  ValueTextCache rasters, counts;
  out.Text("ln_r,ln_n,r,n");
  out.EndLine();
  ScanSurveyed(input, -1, [&](std::span<const ResultRecord> block) {
    for (const ResultRecord& r : block) {
      const ValueTexts lnR = rasters.Of(r.lnR);
      const ValueTexts lnN = counts.Of(r.lnN);
      out.Text(lnR.roundTrip);
      out.Text(",");
      out.Text(lnN.roundTrip);
      out.Text(",");
      out.Text(lnR.whole);
      out.Text(",");
      out.Text(lnN.whole);
      out.EndLine();
    }
  });
}

void WriteJson(ListingOutput& out, const std::string& path, ResultFileInput& input) {
  ValueTextCache rasters, counts;
  out.Text("{\"file\": ");
  out.Text(JsonString(path));
  out.Text(", \"implausible_records\": [");
  if (input.survey.ImplausibleRecords() > 0) {
    // Their numbers come from a pass of their own, so that no list of them is held.
    std::int64_t k = 0, listed = 0;
    ScanSurveyed(input, -1, [&](std::span<const ResultRecord> block) {
      for (const ResultRecord& r : block) {
        if (!IsPlausibleRecord(r)) {
          out.Text(listed++ == 0 ? "" : ", ");
          out.Text(counts.Whole(k));
          out.FlushIfFull();
        }
        ++k;
      }
    });
  }
  out.Text("],\n \"records\": [");
  bool first = true;
  ScanSurveyed(input, -1, [&](std::span<const ResultRecord> block) {
    for (const ResultRecord& r : block) {
      out.Text(first ? "\n" : ",\n");
      first = false;
      const ValueTexts lnR = rasters.Of(r.lnR);
      const ValueTexts lnN = counts.Of(r.lnN);
      out.Text("  {\"ln_r\": ");
      out.Text(lnR.roundTrip);
      out.Text(", \"ln_n\": ");
      out.Text(lnN.roundTrip);
      out.Text(", \"r\": ");
      out.Text(OrMissing(lnR.whole, "null"));
      out.Text(", \"n\": ");
      out.Text(OrMissing(lnN.whole, "null"));
      out.Text("}");
      out.FlushIfFull();
    }
  });
  out.Text("],\n \"torn_bytes\": ");
  out.Text(counts.Whole(static_cast<std::int64_t>(input.tornBytes)));
  out.Text("}");
  out.EndLine();
}

int Fail(const std::string& what) {
  std::cerr << "korvalumetrika dat: " << what << "\n";
  return kExitFailed;
}

int ListResultFile(const std::string& path, OutputFormat format) {
  std::string problem;
  std::optional<ResultFileInput> input = OpenResultFileInput(path, &problem);
  if (!input) return Fail(problem);
  {
    ListingOutput out(std::cout);
    switch (format) {
      case OutputFormat::Text: WriteText(out, *input); break;
      case OutputFormat::Csv: WriteCsv(out, *input); break;
      case OutputFormat::Json: WriteJson(out, path, *input); break;
    }
  }
  std::cout.flush();
  if (const std::string implausible = ImplausibleRecordsText(input->survey); !implausible.empty())
    std::cerr << "korvalumetrika dat: " << path << ": " << implausible << "\n";
  const std::size_t torn = input->tornBytes;
  const std::int64_t records = input->survey.Records();
  if (torn > 0)
    std::cerr << "korvalumetrika dat: " << path << ": the last " << torn << " byte" << (torn == 1 ? "" : "s")
              << " make no whole record (a record cut short); " << records << " whole record"
              << (records == 1 ? "" : "s") << " listed\n";
  if (!std::cout) return Fail("the records could not be written to standard output");
  return kExitDone;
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
  try {
    return ListResultFile(parsed.positionals.front(), format);
  } catch (const ProgramEnd& failedRead) {
    return Fail(ReadFailureText(failedRead.consoleLines));
  } catch (const std::bad_alloc&) {
    // Written without building a text, which might need the memory that is missing.
    std::fputs("korvalumetrika dat: not enough memory to list the file\n", stderr);
    return kExitFailed;
  }
}
