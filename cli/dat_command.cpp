/*
 * Lists the records of one result file on standard output as text, CSV or JSON. RunDatCommand
 * reads the arguments and passes path and format to ListResultFile, which opens the input, has one
 * of three writers stream the records, and then reports on standard error what was odd about the
 * file. Each writer hands WriteRecordLines a scan over the input and a lambda that formats one
 * record, so no writer gathers the records itself. Because lines go out while the file is being
 * read, a failure can still turn up after part of the listing is written.
 */
#include "cli/dat_command.h"

#include <array>
#include <cstdio>
#include <iostream>
#include <new>
#include <string_view>
#include <vector>

#include "cli/argument_parser.h"
#include "cli/listing_output.h"
#include "cli/output_format.h"
#include "cli/output_text.h"
#include "cli/result_file_input.h"
#include "core/result_records.h"

namespace {

constexpr const char* kDatHelp =
    "usage: korvalumetrika dat FILE.DAT [--format text|csv|json]\n"
    "Lists the records of a result file, one measured raster each: ln_r and ln_n as the file\n"
    "holds them (in full precision) and r and n, their exponentials rounded to whole numbers\n"
    "(empty, null in json, where too large for a number).\n"
    "A NAME without a dot stands for that image's result file (SUN for SUN.DAT).\n"
    "Only a regular file is read. A file none of whose pairs of records holds the logarithms of\n"
    "a raster (1..32768) and a count is not a result file and is refused; records of a result\n"
    "file that hold no such logarithms are named on standard error, and in json as\n"
    "implausible_records. Bytes after the last whole 12-byte record (a record cut short) are\n"
    "reported on standard error, and in json as torn_bytes.\n"
    "  --format text|csv|json  output (default text)\n"
    "Exit codes: 0 done, 1 the file cannot be read or is not a result file, 2 bad usage.\n";

// A whole number of the listing where it may be missing: "-" in text, null in json.
std::string_view OrMissing(std::string_view text, std::string_view missing) { return text.empty() ? missing : text; }

// The heading and the rows use the same five widths, 7, 22, 22, 10 and 12, and must be changed
// together.
void WriteText(std::ostream& out, ResultFileInput& input) {
  TextPiece heading;
  heading.Padded("record", 7).Padded("ln_r", 22).Padded("ln_n", 22).Padded("r", 10).Padded("n", 12).Append('\n');
  out << heading.View();
  const auto lines = [](TextPiece& text, const ResultRecord& r, std::int64_t number, RecordTexts& texts) {
    const ValueTexts lnR = texts.rasters.Of(r.lnR);
    const ValueTexts lnN = texts.counts.Of(r.lnN);
    text.Padded(texts.counts.Whole(number), 7).Padded(lnR.roundTrip, 22).Padded(lnN.roundTrip, 22);
    text.Padded(OrMissing(lnR.whole, "-"), 10).Padded(OrMissing(lnN.whole, "-"), 12).Append('\n');
  };
  WriteRecordLines([&](const ResultRecordBlockVisitor& visit) { ScanSurveyed(input, -1, visit); }, lines, out);
}

// A whole number too large to show leaves its field empty, so a row without n ends in a comma and
// still has four fields.
void WriteCsv(std::ostream& out, ResultFileInput& input) {
  out << "ln_r,ln_n,r,n\n";
  const auto lines = [](TextPiece& text, const ResultRecord& r, std::int64_t, RecordTexts& texts) {
    const ValueTexts lnR = texts.rasters.Of(r.lnR);
    const ValueTexts lnN = texts.counts.Of(r.lnN);
    text.Append(lnR.roundTrip).Append(',').Append(lnN.roundTrip).Append(',');
    text.Append(lnR.whole).Append(',').Append(lnN.whole).Append('\n');
  };
  WriteRecordLines([&](const ResultRecordBlockVisitor& visit) { ScanSurveyed(input, -1, visit); }, lines, out);
}

// The implausible record numbers come before the records, so they have to be known before the main
// pass. They come from the survey when it kept them all, otherwise from an extra pass with the
// same scan.
void WriteJson(std::ostream& out, const std::string& path, ResultFileInput& input) {
  out << "{\"file\": " << JsonString(path) << ", \"implausible_records\": [";
  const RecordBlockScan scan = [&](const ResultRecordBlockVisitor& visit) { ScanSurveyed(input, -1, visit); };
  const std::vector<std::int64_t>& kept = input.survey.FirstImplausible();
  // Equal sizes mean that the survey's list is complete. This also covers a file without
  // implausible records: both are 0 and the array stays empty.
  if (input.survey.ImplausibleRecords() == static_cast<std::int64_t>(kept.size())) {
    // The survey kept them all: no second pass over the file.
    for (std::size_t k = 0; k < kept.size(); ++k) out << (k > 0 ? ", " : "") << kept[k];
  } else {
    // The first number is written by itself so that each later one can bring its own leading
    // comma: 4, 9 and 12 come out as "4" then ", 9" then ", 12". This branch needs the survey to
    // have kept at least one number.
    const std::int64_t first = kept.front();
    out << first;
    // The others, each after its separator, come from a pass of their own, so that no list of
    // them is held.
    const auto others = [first](TextPiece& text, const ResultRecord& r, std::int64_t number, RecordTexts& texts) {
      // The first number was written above, so the pass has to skip it or it would appear twice.
      if (number != first && !IsPlausibleRecord(r)) text.Append(", ").Append(texts.counts.Whole(number));
    };
    WriteRecordLines(scan, others, out);
  }
  out << "],\n \"records\": [";
  const auto lines = [](TextPiece& text, const ResultRecord& r, std::int64_t number, RecordTexts& texts) {
    const ValueTexts lnR = texts.rasters.Of(r.lnR);
    const ValueTexts lnN = texts.counts.Of(r.lnN);
    // Record 0 opens the array without a comma, so the separators are right only while the
    // numbering starts at 0 and the pass begins with the first record.
    text.Append(number == 0 ? "\n" : ",\n").Append("  {\"ln_r\": ").Append(lnR.roundTrip);
    text.Append(", \"ln_n\": ").Append(lnN.roundTrip);
    text.Append(", \"r\": ").Append(OrMissing(lnR.whole, "null"));
    text.Append(", \"n\": ").Append(OrMissing(lnN.whole, "null")).Append('}');
  };
  WriteRecordLines(scan, lines, out);
  out << "],\n \"torn_bytes\": " << input.tornBytes << "}\n";
}

// Returns the exit code so that a caller can report and leave in one statement.
int Fail(const std::string& what) {
  std::cerr << "korvalumetrika dat: " << what << "\n";
  return kExitFailed;
}

int ListResultFile(const std::string& path, OutputFormat format) {
  Outcome<ResultFileInput> input = OpenResultFileInput(path);
  if (!input) return Fail(input.reason());
  switch (format) {
    case OutputFormat::Text: WriteText(std::cout, *input); break;
    case OutputFormat::Csv: WriteCsv(std::cout, *input); break;
    case OutputFormat::Json: WriteJson(std::cout, path, *input); break;
  }
  // Flushed before the checks, so that the listing goes out ahead of the messages and a failed
  // write already shows in the stream's state when it is tested at the end.
  std::cout.flush();
  // Looked at only after the writer has run, as a failure may be recorded while records are read.
  // The output may then be incomplete, and the exit code says so.
  if (input->failure) return Fail(*input->failure);
  // Implausible records and torn bytes are only reported: neither changes the exit code.
  if (const std::string implausible = ImplausibleRecordsText(input->survey); !implausible.empty())
    std::cerr << "korvalumetrika dat: " << path << ": " << implausible << "\n";
  const std::size_t torn = input->tornBytes;
  const std::int64_t records = input->survey.Records();
  // A file of 26 bytes, for example, holds two whole records of 12 bytes and leaves 2 torn bytes.
  if (torn > 0)
    std::cerr << "korvalumetrika dat: " << path << ": the last " << torn << " byte" << (torn == 1 ? "" : "s")
              << " make no whole record (a record cut short); " << records << " whole record"
              << (records == 1 ? "" : "s") << " listed\n";
  if (!std::cout) return Fail("the records could not be written to standard output");
  return kExitDone;
}

}  // namespace

// Arguments are checked in full before a file is opened, so bad usage gives exit code 2 whether or
// not the file exists.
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
  // Covers the whole listing. Lines already written stay written, and the exit code marks the
  // listing as failed.
  try {
    return ListResultFile(ResultFileOfArgument(parsed.positionals.front()), format);
  } catch (const std::bad_alloc&) {
    // Written without building a text, which might need the memory that is missing.
    std::fputs("korvalumetrika dat: not enough memory to list the file\n", stderr);
    return kExitFailed;
  }
}
