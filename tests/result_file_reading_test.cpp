// How dat and plot tell a result file from any other file, and what they refuse to read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/real6.h"
#include "cli/result_file_input.h"
#include "core/result_records.h"
#include "tests/support/binary_run.h"
#include "tests/support/harness.h"
#include "tests/support/result_file_bytes.h"

namespace {

namespace fs = std::filesystem;

ResultRecord Measured(double raster, double count) { return {std::log(raster), std::log(count)}; }

// `value` moved by `units` units of the last place of a Real6 (39 fraction bits) near it.
double Real6Units(double value, int units) { return value + std::ldexp(units, std::ilogb(value) - 39); }

TEST(PlausibleRecordTest, OnlyLogarithmsOfARasterAndACountAsARealSixHoldsThem) {
  struct Case {
    int line;
    ResultRecord record;
    bool plausible;
  };
  const double ln1000 = std::log(1000.0);
  const Case cases[] = {
      {__LINE__, Measured(8, 1000), true},
      {__LINE__, {0, 0}, true},                       // raster 1, count 1: the record of zeros
      {__LINE__, Measured(1, 7), true},
      {__LINE__, Measured(32768, 1), true},           // the largest raster
      {__LINE__, Measured(32769, 1), false},
      {__LINE__, Measured(2, 134217728), true},       // the largest count, 2^27
      {__LINE__, Measured(2, 134217729), false},
      {__LINE__, {std::log(8.0), Real6Units(ln1000, 6)}, true},   // the old program's rounding
      {__LINE__, {std::log(8.0), Real6Units(ln1000, -6)}, true},
      {__LINE__, {std::log(8.0), Real6Units(ln1000, 40)}, false},  // no count's logarithm
      {__LINE__, {std::log(8.0), ln1000 + 1e-6}, false},
      {__LINE__, {std::log(8.0), 2.5}, false},
      {__LINE__, {std::log(8.0), -std::log(3.0)}, false},          // a count below 1
      {__LINE__, {std::ldexp(1.0, -46), std::log(5.0)}, false},    // near 0, but not 0
      {__LINE__, {std::log(2.5), std::log(5.0)}, false},
      {__LINE__, {1e38, 2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Through the file's form, as dat reads it.
    const ResultRecordBytes bytes = EncodeResultRecord(c.record);
    EXPECT_EQ(IsPlausibleRecord(DecodeResultRecord(bytes.data())), c.plausible);
  }
}

TEST(ResultFileSurveyTest, AResultFileHoldsAPairOfPlausibleRecordsThatAreNotBothZeros) {
  const ResultRecord good = Measured(8, 1000), zero{0, 0}, bad{2.5, 3.5};
  struct Case {
    int line;
    std::vector<ResultRecord> records;
    bool measurement;
    std::vector<std::int64_t> implausible;
  };
  const Case cases[] = {
      {__LINE__, {good, Measured(4, 3000)}, true, {}},
      {__LINE__, {zero, zero, zero, zero}, false, {}},           // a file of zeros
      {__LINE__, {zero, Measured(2, 3)}, true, {}},              // raster 1 with one box
      {__LINE__, {bad, good, good, bad}, false, {0, 3}},         // no pair is whole
      {__LINE__, {bad, bad, good, good, bad}, true, {0, 1, 4}},
      {__LINE__, {bad, bad, good}, true, {0, 1}},                // a last record alone
      {__LINE__, {bad, bad, zero}, false, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Whole, and in blocks that split pairs, as a scan of a large file hands them over.
    ResultFileSurvey whole, split;
    whole.Add(c.records);
    for (std::size_t k = 0; k < c.records.size(); ++k) split.Add(std::span(&c.records[k], 1));
    for (const ResultFileSurvey* survey : {&whole, &split}) {
      EXPECT_EQ(survey->HoldsAMeasurement(), c.measurement);
      EXPECT_EQ(survey->Records(), static_cast<std::int64_t>(c.records.size()));
      EXPECT_EQ(survey->FirstImplausible(), c.implausible);
      EXPECT_EQ(survey->ImplausibleRecords(), static_cast<std::int64_t>(c.implausible.size()));
    }
  }
}

TEST(ResultFileSurveyTest, KeepsTheFirstNumbersAndCountsTheRest) {
  std::vector<ResultRecord> records(25, ResultRecord{2.5, 3.5});
  ResultFileSurvey survey;
  survey.Add(records);
  EXPECT_EQ(survey.ImplausibleRecords(), 25);
  EXPECT_EQ(survey.FirstImplausible(), (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

class ResultFileCommandsTest : public ::testing::Test {
 protected:
  std::string Folder() const { return scratch_.Path(); }
  ScratchDirectory scratch_;
};

// The first 2880-byte block of a FITS file of 8-bit zeros, and its data block: a file of text
// records and then records of zeros.
std::string FitsOfZeros() {
  std::string header;
  for (const char* card : {"SIMPLE  =                    T", "BITPIX  =                    8", "NAXIS   =                    2",
                           "NAXIS1  =                   48", "NAXIS2  =                   60", "END"}) {
    std::string line = card;
    line.resize(80, ' ');
    header += line;
  }
  header.resize(2880, ' ');
  return header + std::string(2880, '\0');
}

std::string RandomBytes(std::size_t size) {
  std::mt19937 generator(20240611);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

TEST_F(ResultFileCommandsTest, WhatIsNoResultFileOrNoRegularFileIsRefusedAndNothingIsWritten) {
  scratch_.WriteFile("zeros.fits", FitsOfZeros());
  scratch_.WriteFile("noise.bin", RandomBytes(120000));
  scratch_.WriteFile("ZEROS.DAT", std::string(240, '\0'));
  fs::create_directory(fs::path(Folder()) / "FOLDER.DAT");
  ASSERT_EQ(::mkfifo((fs::path(Folder()) / "PIPE.DAT").c_str(), 0600), 0);
  // A picture the program wrote itself.
  scratch_.WriteFile("GOOD.DAT", ResultFileBytes({Measured(8, 1000), Measured(4, 3000)}));
  ASSERT_EQ(RunBinary(Folder(), {"plot", "GOOD.DAT", "-o", "graph.png"}).exitCode, 0);

  const std::string notResult = ": not a result file (no pair of its ";
  struct Case {
    int line;
    std::string file;
    std::string error;  // what standard error begins with, after "korvalumetrika COMMAND: FILE"
  };
  const Case cases[] = {
      {__LINE__, "graph.png", notResult},
      {__LINE__, "zeros.fits", notResult + "480 records"},
      {__LINE__, "noise.bin", notResult + "10000 records"},
      {__LINE__, "ZEROS.DAT", notResult + "20 records"},
      // Refused at once, without waiting for a writer or reading without end.
      {__LINE__, "PIPE.DAT", ": a named pipe, not a regular file\n"},
      {__LINE__, "/dev/zero", ": a device, not a regular file\n"},
      {__LINE__, "FOLDER.DAT", ": Is a directory\n"},
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"dat", c.file}, {"dat", c.file, "--format", "json"}, {"plot", c.file, "-o", "out.png"}}) {
      SCOPED_TRACE(::testing::Message() << c.line << " " << arguments.front() << " " << arguments.back());
      const BinaryRun run = RunBinary(Folder(), arguments);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err.rfind("korvalumetrika " + arguments.front() + ": " + c.file + c.error, 0), 0u) << run.err;
      EXPECT_FALSE(scratch_.Exists("out.png"));
    }
  }
}

TEST_F(ResultFileCommandsTest, DamagedRecordsOfAResultFileAreNamedByNumber) {
  std::vector<ResultRecord> records = {Measured(16, 40), Measured(8, 160), Measured(8, 160), Measured(4, 600)};
  records[2].lnN = 5.5;  // the pair 2, 3 damaged in its first record
  scratch_.WriteFile("SUN.DAT", ResultFileBytes(records));
  const std::string named =
      "SUN.DAT: 1 record holds no plausible measurement (ln R the logarithm of a raster 1..32768, ln N that of a count): 2";

  const BinaryRun text = RunBinary(Folder(), {"dat", "SUN.DAT"});
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_EQ(text.err, "korvalumetrika dat: " + named + "\n");
  EXPECT_NE(text.out.find("\n      2     2.079441541678534                   5.5"), std::string::npos) << text.out;

  const BinaryRun json = RunBinary(Folder(), {"dat", "SUN.DAT", "--format", "json"});
  EXPECT_EQ(json.exitCode, 0);
  const fs::path document = fs::path(Folder()) / "sun.json";
  std::ofstream(document) << json.out;
  const std::string check = "/usr/bin/python3 -c 'import json,sys; d = json.load(open(sys.argv[1])); "
                            "assert d[\"implausible_records\"] == [2], d; assert len(d[\"records\"]) == 4; "
                            "assert d[\"records\"][3][\"n\"] == 600' " + document.string();
  EXPECT_EQ(std::system(check.c_str()), 0) << json.out;

  const BinaryRun plot = RunBinary(Folder(), {"plot", "SUN.DAT", "-o", "sun.png"});
  EXPECT_EQ(plot.exitCode, 0);
  EXPECT_EQ(plot.err, "korvalumetrika plot: " + named + "; they are drawn as G draws them\n");
  EXPECT_TRUE(scratch_.Exists("sun.png"));
}

// The reals of damaged records in all their digits are longer than the text listing's columns:
// each column then widens, and every line still splits into the record's number and the four
// values the CSV listing gives.
TEST_F(ResultFileCommandsTest, TheTextListingKeepsItsColumnsApartForValuesOfEveryLength) {
  const std::vector<ResultRecord> records = {Measured(16, 40), Measured(8, 160), {-2.6936224711691286e-08, -6.559553957997857e-09},
                                             {-2.9387358770557188e-39, 1.7014118346046923e+38}};
  scratch_.WriteFile("SUN.DAT", ResultFileBytes(records));
  const BinaryRun text = RunBinary(Folder(), {"dat", "SUN.DAT"});
  const BinaryRun csv = RunBinary(Folder(), {"dat", "SUN.DAT", "--format", "csv"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  std::istringstream textLines(text.out), csvLines(csv.out);
  std::string textLine, csvLine;
  std::getline(textLines, textLine);
  std::getline(csvLines, csvLine);
  for (std::size_t number = 0; number < records.size(); ++number) {
    ASSERT_TRUE(std::getline(textLines, textLine));
    ASSERT_TRUE(std::getline(csvLines, csvLine));
    std::istringstream fields(textLine);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word == "-" ? "" : word);
    std::vector<std::string> expected = {std::to_string(number)};
    std::istringstream cells(csvLine);
    for (std::string cell; std::getline(cells, cell, ',');) expected.push_back(cell);
    if (csvLine.back() == ',') expected.push_back("");
    EXPECT_EQ(words, expected) << textLine;
  }
}

// Records written by an encoder of the 6-byte real of its own (Python's, rounding the fraction
// to the nearest), for every raster of powers of two and counts across their whole range: all
// of them are measurements, none is reported.
TEST_F(ResultFileCommandsTest, RecordsOfAnIndependentEncoderAreAllPlausible) {
  const fs::path file = fs::path(Folder()) / "PY.DAT";
  const std::string script =
      "import math, sys\n"
      "def real6(v):\n"
      "    if v == 0: return bytes(6)\n"
      "    m, e = math.frexp(v)\n"
      "    f = round((2 * m - 1) * 2**39)\n"
      "    if f == 2**39: f, e = 0, e + 1\n"
      "    return bytes([e - 1 + 129]) + f.to_bytes(5, 'little')\n"
      "out = bytearray()\n"
      "for k in range(16):\n"
      "    for count in [1, 2, 3, 999, 1000, 65535, 65536, 10**6 + 1, 2**27 - 1, 2**27]:\n"
      "        out += real6(math.log(2**k)) + real6(math.log(count))\n"
      "out += real6(math.log(32768)) + real6(math.log(7))\n"
      "open(sys.argv[1], 'wb').write(out)\n";
  const fs::path program = fs::path(Folder()) / "encode.py";
  std::ofstream(program) << script;
  ASSERT_EQ(std::system(("/usr/bin/python3 " + program.string() + " " + file.string()).c_str()), 0);
  const BinaryRun run = RunBinary(Folder(), {"dat", "PY.DAT", "--format", "csv"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find(",32768,7\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(",16384,134217728\n"), std::string::npos) << run.out;
}

}  // namespace

// A file cut after the survey fails the later pass with its reason, and ends nothing: the commands
// report it as any other failure of the file.
TEST(ResultFileInputTest, AFileCutAfterTheSurveyFailsTheLaterPassWithoutEndingAnything) {
  const fs::path file = fs::temp_directory_path() / ("korva-cut-" + std::to_string(::getpid()) + ".DAT");
  {
    std::ofstream out(file, std::ios::binary);
    out << ResultFileBytes({Measured(8, 40), Measured(4, 150), Measured(2, 500), Measured(1, 1600)});
  }
  Outcome<ResultFileInput> input = OpenResultFileInput(file.string());
  ASSERT_TRUE(input) << input.reason();
  EXPECT_EQ(input->survey.Records(), 4);
  fs::resize_file(file, 12);
  std::int64_t seen = 0;
  const std::int64_t delivered = ScanSurveyed(*input, -1, [&](std::span<const ResultRecord> block) {
    seen += static_cast<std::int64_t>(block.size());
  });
  EXPECT_EQ(delivered, seen);
  EXPECT_EQ(delivered, 0) << "the one block of four records is not whole";
  ASSERT_TRUE(input->failure.has_value());
  EXPECT_EQ(*input->failure, file.string() + ": the file ended before its last record was read");
  fs::remove(file);
}
