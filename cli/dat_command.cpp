#include "cli/dat_command.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <new>
#include <string_view>

#include "cli/argument_parser.h"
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

// The listing is built in a buffer of its own and written in large pieces: a file of millions
// of records is never held as text, and each line costs no allocation.
class ListingWriter {
 public:
  explicit ListingWriter(std::ostream& out) : out_(out) { buffer_.reserve(kFlushBytes + 256); }
  ~ListingWriter() { Flush(); }
  ListingWriter(const ListingWriter&) = delete;
  ListingWriter& operator=(const ListingWriter&) = delete;

  void Text(std::string_view text) { buffer_.append(text); }
  // The text right-aligned in `width` characters.
  void Padded(std::string_view text, std::size_t width) {
    if (text.size() < width) buffer_.append(width - text.size(), ' ');
    buffer_.append(text);
  }
  // Ends a line, and writes the buffer out when it is full.
  void EndLine() {
    buffer_ += '\n';
    FlushIfFull();
  }
  void FlushIfFull() {
    if (buffer_.size() >= kFlushBytes) Flush();
  }
  void Flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kFlushBytes = 1 << 16;
  std::ostream& out_;
  std::string buffer_;
};

// Short texts of numbers, formed in place.
class NumberText {
 public:
  std::string_view Whole(std::int64_t value) {
    return {buffer_, static_cast<std::size_t>(std::to_chars(buffer_, buffer_ + sizeof buffer_, value).ptr - buffer_)};
  }
  // The shortest text that reads back as the same double (RoundTripText); every value a Real6
  // holds is finite.
  std::string_view RoundTrip(double value) {
    return {buffer_, static_cast<std::size_t>(std::to_chars(buffer_, buffer_ + sizeof buffer_, value).ptr - buffer_)};
  }
  // exp(value) rounded to the nearest whole number, halves away from zero, in full; empty when
  // it is too large for a double (a logarithm above about 709, which only a file of another
  // origin holds).
  std::string_view RoundedExponential(double value) {
    const double rounded = std::round(std::exp(value));
    if (!std::isfinite(rounded)) return {};
    if (rounded < 0x1p62) return Whole(static_cast<std::int64_t>(rounded));
    const int length = std::snprintf(buffer_, sizeof buffer_, "%.0f", rounded);
    return {buffer_, static_cast<std::size_t>(length)};
  }

 private:
  char buffer_[320];  // the %.0f of the largest double has 309 digits
};

// A whole number of the listing where it may be missing: "-" in text, null in json.
std::string_view OrMissing(std::string_view text, std::string_view missing) { return text.empty() ? missing : text; }

void WriteText(ListingWriter& out, ResultFileInput& input) {
  NumberText number;
  out.Padded("record", 7);
  out.Padded("ln_r", 22);
  out.Padded("ln_n", 22);
  out.Padded("r", 10);
  out.Padded("n", 12);
  out.EndLine();
  std::int64_t k = 0;
  ScanSurveyed(input, -1, [&](std::span<const ResultRecord> block) {
    for (const ResultRecord& r : block) {
      out.Padded(number.Whole(k++), 7);
      out.Padded(number.RoundTrip(r.lnR), 22);
      out.Padded(number.RoundTrip(r.lnN), 22);
      out.Padded(OrMissing(number.RoundedExponential(r.lnR), "-"), 10);
      out.Padded(OrMissing(number.RoundedExponential(r.lnN), "-"), 12);
      out.EndLine();
    }
  });
}

void WriteCsv(ListingWriter& out, ResultFileInput& input) {
  NumberText number;
  out.Text("ln_r,ln_n,r,n");
  out.EndLine();
  ScanSurveyed(input, -1, [&](std::span<const ResultRecord> block) {
    for (const ResultRecord& r : block) {
      out.Text(number.RoundTrip(r.lnR));
      out.Text(",");
      out.Text(number.RoundTrip(r.lnN));
      out.Text(",");
      out.Text(number.RoundedExponential(r.lnR));
      out.Text(",");
      out.Text(number.RoundedExponential(r.lnN));
      out.EndLine();
    }
  });
}

void WriteJson(ListingWriter& out, const std::string& path, ResultFileInput& input) {
  NumberText number;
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
          out.Text(number.Whole(k));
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
      out.Text("  {\"ln_r\": ");
      out.Text(number.RoundTrip(r.lnR));
      out.Text(", \"ln_n\": ");
      out.Text(number.RoundTrip(r.lnN));
      out.Text(", \"r\": ");
      out.Text(OrMissing(number.RoundedExponential(r.lnR), "null"));
      out.Text(", \"n\": ");
      out.Text(OrMissing(number.RoundedExponential(r.lnN), "null"));
      out.Text("}");
      out.FlushIfFull();
    }
  });
  out.Text("],\n \"torn_bytes\": ");
  out.Text(number.Whole(static_cast<std::int64_t>(input.tornBytes)));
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
    ListingWriter out(std::cout);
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
